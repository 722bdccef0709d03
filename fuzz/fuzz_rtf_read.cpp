// The RTF reader into the document the views show. Property: the reader's visible text (what
// search gets) is exactly what the document shows, except that a picture shown as an image
// is U+FFFC in the document and nothing in the visible text (an undecodable picture is
// "[picture]" in both, or "[picture W×H]" beyond the document's pixel budget). The images shown
// stay within that budget.
#include <QByteArray>
#include <QTextDocument>

#include "fuzzqt.h"
#include "platform/rtf/rtf.h"
#include "platform/rtf/rtfparser.h"

using namespace corvada;
using namespace corvada::fuzz;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    startGuiApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    QTextDocument doc;
    const RtfReadResult result = readRtf(bytes, &doc);
    FUZZ_CHECK(result.wasRtf == bytes.startsWith("{\\rtf"), "wasRtf does not match the header");

    QString shown = doc.toPlainText();
    const qsizetype objects = shown.count(QChar(0xFFFC));
    if (result.wasRtf) {
        // The reader turns U+FFFC in text into U+FFFD, so every one left is a picture.
        shown.remove(QChar(0xFFFC));
        const qint64 pixels = shownImagePixels(doc);
        FUZZ_CHECK((objects == 0) == (pixels == 0), "object characters and images disagree");
        FUZZ_CHECK(pixels <= rtf::Limits{}.maxPicturePixels,
                   "images of " + std::to_string(pixels) + " pixels shown");
    }
    const QString visible = rtfVisibleText(bytes);
    FUZZ_CHECK(shown == visible, "shown (A) and visible text (B) differ: " +
                                     firstDifference(shown, visible));
    return 0;
}
