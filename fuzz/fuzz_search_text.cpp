// The search over drafts and downloaded posts: every word a document shows is found by a
// search for it. The document goes through the real search (a file in a folder, searched
// with letter case kept); the words come from the document the views show.
#include <QByteArray>
#include <QRegularExpression>
#include <QTextDocument>

#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>

#include "drafts/documentsearch.h"
#include "fuzzqt.h"
#include "platform/rtf/rtf.h"

using namespace corvada;
using namespace corvada::fuzz;

namespace {

std::string folder;

void removeFolder() {
    ::unlink((folder + "/document.rtf").c_str());
    ::rmdir(folder.c_str());
}

// Words that survive the UTF-8 form a search text is typed in (no lone surrogates).
QStringList searchableWords(const QString& shown) {
    QStringList words;
    for (const QString& word : shown.split(QRegularExpression(QStringLiteral("\\s+")),
                                           Qt::SkipEmptyParts)) {
        if (QString::fromStdString(word.toStdString()) == word) words << word;
    }
    return words;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    startGuiApplication();
    char pattern[] = "/tmp/corvada-fuzz-search-XXXXXX";
    if (::mkdtemp(pattern) == nullptr) std::abort();
    folder = pattern;
    std::atexit(removeFolder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    QTextDocument doc;
    (void)readRtf(bytes, &doc);
    QString shown = doc.toPlainText();
    shown.replace(QChar(0xFFFC), u' ');  // a picture is no text
    const QStringList words = searchableWords(shown);
    if (words.isEmpty()) return 0;
    {
        std::ofstream out(folder + "/document.rtf", std::ios::binary | std::ios::trunc);
        out.write(bytes.constData(), bytes.size());
    }
    // A few words from different places: the first, the longest and the last.
    QString longest = words.front();
    for (const QString& w : words)
        if (w.size() > longest.size()) longest = w;
    for (const QString& word : {words.front(), longest, words.back()}) {
        const auto found =
            searchDocuments(folder, word.toStdString(), TextSearchOptions{true, false});
        FUZZ_CHECK(found.size() == 1, "the shown word \"" + show(word) +
                                          "\" is not found; the document shows: " +
                                          show(shown.left(200)));
    }
    return 0;
}
