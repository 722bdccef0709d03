#include "drafts/documentsearch.h"

#include <tuple>

#include <QByteArray>

#include "platform/rtf/rtf.h"

namespace corvada {

std::vector<std::string> searchDocuments(const std::string& folder, const std::string& text,
                                         TextSearchOptions options) {
    const TextMatcher matcher(text, options);
    // Only documents that did not match raw are decoded: most searches stop at the bytes. The
    // text decoded is the reader's own, so what a member finds is what the post shows.
    return searchRtfFiles(folder, matcher, [](std::string_view bytes, const TextMatcher& m) {
        const QByteArray view =
            QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size()));
        return m.matchesText(rtfVisibleText(view));
    });
}

DocumentMatch findInDocument(std::string_view bytes, const TextMatcher& matcher) {
    const QByteArray view = QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size()));
    DocumentMatch found{rtfVisibleText(view)};
    if (const auto at = matcher.findInText(found.text)) {
        std::tie(found.at, found.length) = *at;
        return found;
    }
    // RTF is ASCII with everything else escaped: read as Latin-1, a letter is a byte, as the
    // search of the bytes counts them.
    found.text = QString::fromLatin1(view);
    if (const auto at = matcher.findInText(found.text)) std::tie(found.at, found.length) = *at;
    return found;
}

}  // namespace corvada
