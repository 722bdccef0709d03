// The RTF writer and reader: any document read, written and read again shows the same text,
// character by character, with the same character formats (weight, slant, lines, raised or
// lowered, size, font, colours, link) and paragraph alignment; writing it again gives the
// same bytes.
#include <QByteArray>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>

#include <vector>

#include "fuzzqt.h"
#include "platform/rtf/rtf.h"

using namespace corvada;
using namespace corvada::fuzz;

namespace {

// A comparable snapshot of how one character looks; the defaulted == compares every field, so any
// single difference fails the check.
struct CharLook {
    bool bold, italic, underline, strike, image;
    int vertical;
    // Twice the point size, rounded, so 10.5 pt gives 21 and sizes that differ only by
    // floating-point noise compare equal.
    long halfPoints;
    QString family, href;
    int foreground, background;  // RGB, or -1 for none
    bool operator==(const CharLook&) const = default;
};

std::string describe(const CharLook& l) {
    return "bold " + std::to_string(l.bold) + " italic " + std::to_string(l.italic) +
           " underline " + std::to_string(l.underline) + " strike " + std::to_string(l.strike) +
           " image " + std::to_string(l.image) + " vertical " + std::to_string(l.vertical) +
           " halfPoints " + std::to_string(l.halfPoints) + " font \"" + show(l.family) +
           "\" href \"" + show(l.href) + "\" fg " + std::to_string(l.foreground) + " bg " +
           std::to_string(l.background);
}

// Drops the alpha byte and keeps 24-bit RGB; NoBrush gives -1, so an unset colour never equals
// black, which is 0.
int rgbOf(const QBrush& brush) {
    return brush.style() == Qt::NoBrush ? -1 : static_cast<int>(brush.color().rgb() & 0xFFFFFF);
}

// A run without a font or size shows the document's default font.
CharLook lookOf(const QTextCharFormat& f, const QFont& defaultFont) {
    const QString defaultFamily = defaultFont.family();
    // A point size of zero or less means the run sets none, so the default font's size stands in.
    const double points = f.fontPointSize() > 0 ? f.fontPointSize() : defaultFont.pointSizeF();
    const QStringList families = f.fontFamilies().toStringList();
    // A weight above QFont::Medium counts as bold, so Medium itself and lighter weights read as
    // not bold.
    return {f.fontWeight() > QFont::Medium, f.fontItalic(), f.fontUnderline(), f.fontStrikeOut(),
            f.isImageFormat(), static_cast<int>(f.verticalAlignment()),
            std::lround(points * 2),
            families.isEmpty() || families.front().isEmpty() ? defaultFamily : families.front(),
            f.isAnchor() ? f.anchorHref() : QString(), rgbOf(f.foreground()),
            rgbOf(f.background())};
}

struct Shown {
    QString text;                 // block texts joined with "\n"
    std::vector<CharLook> looks;  // one per character of text ("\n" has the block's end look)
    std::vector<int> alignments;  // one per block
};

// Builds parallel per-character text and looks for one document, so two documents can be compared
// index by index.
Shown shownOf(const QTextDocument& doc) {
    Shown s;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        if (b != doc.begin()) {
            s.text += u'\n';
            // Each block separator gets an empty look in both documents alike, so separators
            // always compare equal.
            s.looks.push_back(CharLook{});
        }
        // Only the horizontal bits of the alignment are kept; vertical flags do not take part in
        // the comparison.
        s.alignments.push_back(static_cast<int>(b.blockFormat().alignment() & Qt::AlignHorizontal_Mask));
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const CharLook look = lookOf(fragment.charFormat(), doc.defaultFont());
            s.text += fragment.text();
            // Adds one copy of the fragment's look per UTF-16 unit, keeping looks the same length
            // as text.
            s.looks.insert(s.looks.end(), static_cast<std::size_t>(fragment.length()), look);
        }
    }
    return s;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    startGuiApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    QTextDocument first;
    (void)readRtf(bytes, &first);
    const QByteArray written = writeRtf(first);
    QTextDocument second;
    const RtfReadResult again = readRtf(written, &second);
    FUZZ_CHECK(again.wasRtf && again.warning.isEmpty(),
               "the written document does not read cleanly: " + show(again.warning));

    const Shown a = shownOf(first);
    const Shown b = shownOf(second);
    FUZZ_CHECK(a.text == b.text, "text read (A) and text after the round trip (B) differ: " +
                                     firstDifference(a.text, b.text));
    // Indexing b by a's size relies on equal texts, since looks hold exactly one entry per
    // character of text.
    for (std::size_t i = 0; i < a.looks.size(); ++i)
        FUZZ_CHECK(a.looks[i] == b.looks[i], "format of character " + std::to_string(i) +
                                                 " differs:\n  A: " + describe(a.looks[i]) +
                                                 "\n  B: " + describe(b.looks[i]));
    FUZZ_CHECK(a.alignments == b.alignments, "paragraph alignments differ");

    // Writing must reach a fixed point: the document read back must produce the very bytes it was
    // read from.
    const QByteArray rewritten = writeRtf(second);
    FUZZ_CHECK(rewritten == written, "writing the read-back document gives other bytes:\n  A: " +
                                         printable(written.toStdString()) + "\n  B: " +
                                         printable(rewritten.toStdString()));
    return 0;
}
