#include "drafts/documentsearch.h"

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

}  // namespace corvada
