// Writing documents as RTF and reading them back.
#include "platform/rtf/rtf.h"
#include "rtf_test_util.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextFragment>
#include <QTextImageFormat>
#include <QTextList>
#include <QUrl>

#include <functional>

#include <gtest/gtest.h>

using namespace corvada;

namespace {

// Everything the round trip must keep, one line per run, so that a mismatch shows where it is.
QStringList describe(const QTextDocument& doc)
{
    // Each block gives one line with its format, then one indented line per fragment, so a
    // mismatch points at a single run.
    QStringList lines;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        const QTextBlockFormat bf = b.blockFormat();
        lines << QStringLiteral("paragraph align=%1 left=%2 right=%3 first=%4 before=%5 after=%6 line=%7/%8 dir=%9")
                     .arg(int(bf.alignment() & Qt::AlignHorizontal_Mask))
                     .arg(bf.leftMargin())
                     .arg(bf.rightMargin())
                     .arg(bf.textIndent())
                     .arg(bf.topMargin())
                     .arg(bf.bottomMargin())
                     .arg(bf.lineHeight())
                     .arg(bf.lineHeightType())
                     .arg(int(bf.layoutDirection()));
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            // A run with no size or family of its own is described with the document's default
            // font, so unset and explicit default values compare equal.
            const QTextCharFormat f = it.fragment().charFormat();  // sizes and fonts as shown
            QString line = QStringLiteral("  [%1] bold=%2 italic=%3 underline=%4 strike=%5 size=%6 family=%7")
                               .arg(it.fragment().text())
                               .arg(f.fontWeight() == QFont::Bold)
                               .arg(f.fontItalic())
                               .arg(f.fontUnderline())
                               .arg(f.fontStrikeOut())
                               .arg(f.fontPointSize() > 0 ? f.fontPointSize() : doc.defaultFont().pointSizeF())
                               .arg(f.fontFamilies().toStringList().isEmpty()
                                        ? doc.defaultFont().family()
                                        : f.fontFamilies().toStringList().join(u','));
            if (f.foreground().style() != Qt::NoBrush) line += " fg=" + f.foreground().color().name();
            if (f.background().style() != Qt::NoBrush) line += " bg=" + f.background().color().name();
            if (f.isAnchor()) line += " href=" + f.anchorHref();
            if (f.isImageFormat()) {
                const QTextImageFormat img = f.toImageFormat();
                // The image is fetched by its resource name. The bottom-right pixel's colour
                // catches images that come back blank or in the wrong colour.
                const QImage image = doc.resource(QTextDocument::ImageResource, QUrl(img.name())).value<QImage>();
                line += QStringLiteral(" image=%1x%2 shown=%3x%4 pixel=%5")
                            .arg(image.width())
                            .arg(image.height())
                            .arg(img.width())
                            .arg(img.height())
                            .arg(image.pixelColor(image.width() - 1, image.height() - 1).name());
            }
            lines << line;
        }
    }
    return lines;
}

// Runs as the reader gives them back: a size and a font on every run, links blue and underlined.
QTextCharFormat run(bool bold = false, bool italic = false, bool underline = false)
{
    // Gives every run an explicit weight, 12 pt and Calibri, so the built document matches what
    // reading gives back.
    QTextCharFormat f;
    f.setFontWeight(bold ? QFont::Bold : QFont::Normal);
    f.setFontItalic(italic);
    f.setFontUnderline(underline);
    f.setFontPointSize(12);
    f.setFontFamilies({"Calibri"});
    return f;
}

QTextCharFormat link(const QString& href, QTextCharFormat f = run())
{
    // Sets blue and underline on top of the given base run, so a bold base becomes a bold link.
    f.setAnchor(true);
    f.setAnchorHref(href);
    f.setFontUnderline(true);
    f.setForeground(QColor(0, 0, 255));
    return f;
}

void addImage(QTextDocument& doc, QTextCursor& c, const QImage& image, QSizeF shown, QTextCharFormat base = run())
{
    // The counter is shared by every call, so resource names stay unique across all cases,
    // including images that were read back.
    static int n = 0;
    const QString name = QStringLiteral("test-image-%1").arg(++n);
    doc.addResource(QTextDocument::ImageResource, QUrl(name), image);
    QTextImageFormat f;
    f.merge(base);
    f.setName(name);
    f.setWidth(shown.width());
    f.setHeight(shown.height());
    c.insertImage(f);
}

// A named builder that fills an empty document through its cursor.
struct Case {
    const char* name;
    std::function<void(QTextDocument&, QTextCursor&)> build;
};

const Case kCases[] = {
    {"text with characters RTF must escape",
     [](QTextDocument&, QTextCursor& c) {
         // Backslash, braces, tab, non-ASCII letters, a character outside the BMP (written as two
         // surrogates), a no-break space and U+2028 all need escapes or control words.
         c.insertText(QStringLiteral("back\\slash {braces} tab\there caf\u00E9 \u0416 \u65E5 \U0001F600 nb\u00A0sp"
                                     " line\u2028break"), run());
         c.insertBlock();
         c.insertText("second paragraph", run());
     }},
    {"character formatting",
     [](QTextDocument&, QTextCursor& c) {
         c.insertText("bold ", run(true));
         c.insertText("italic ", run(false, true));
         c.insertText("underline ", run(false, false, true));
         QTextCharFormat f = run(true, true, true);
         f.setFontStrikeOut(true);
         c.insertText("all ", f);
         f = run();
         f.setFontPointSize(23.5);
         f.setForeground(QColor(200, 10, 30));
         f.setBackground(QColor(255, 255, 0));
         f.setFontFamilies({"DejaVu Serif"});
         c.insertText("big red", f);
         f.setFontPointSize(8);
         f.setForeground(QColor(0, 128, 0));
         c.insertText(" small green", f);
     }},
    {"font names with blanks, hyphens and breaks of their own",
     [](QTextDocument&, QTextCursor& c) {
         // Font names holding a tab, no-break space, no-break hyphen, line separator or é must
         // survive the font table; each run shows the name's first three characters.
         for (const QString& family : {u"Tab\tFace"_qs, u"No\u00A0Break"_qs, u"Hard\u2011Hyphen"_qs,
                                       u"Line\u2028Break"_qs, u"Caf\u00E9 Sans"_qs}) {
             QTextCharFormat f = run();
             f.setFontFamilies({family});
             c.insertText(family.left(3), f);
         }
     }},
    {"paragraph alignment and indents",
     [](QTextDocument&, QTextCursor& c) {
         const struct {
             Qt::Alignment align;
             double left, right, first;
             Qt::LayoutDirection direction;
         } paras[] = {{Qt::AlignHCenter, 0, 0, 0, Qt::LayoutDirectionAuto},
                      {Qt::AlignRight | Qt::AlignAbsolute, 48, 24, -24, Qt::RightToLeft},
                      {Qt::AlignJustify, 96, 0, 12, Qt::LeftToRight}};
         bool first = true;
         for (const auto& p : paras) {
             if (!first) c.insertBlock();
             first = false;
             QTextBlockFormat bf;
             bf.setAlignment(p.align);
             bf.setLeftMargin(p.left);
             bf.setRightMargin(p.right);
             bf.setTextIndent(p.first);
             bf.setLayoutDirection(p.direction);
             c.setBlockFormat(bf);
             c.insertText("paragraph", run());
         }
         // A trailing empty paragraph must be written so that it comes back, even though a closing
         // \par on its own adds none.
         c.insertBlock(QTextBlockFormat());  // an empty last paragraph stays
     }},
    {"paragraph spacing before, after and between lines",
     [](QTextDocument&, QTextCursor& c) {
         const struct {
             double before, after, line;
             int type;
         } paras[] = {{0, 200 / 15.0, 115, QTextBlockFormat::ProportionalHeight},
                      {16, 8, 24, QTextBlockFormat::MinimumHeight},
                      {0, 0, 20, QTextBlockFormat::FixedHeight}};
         bool first = true;
         for (const auto& p : paras) {
             if (!first) c.insertBlock();
             first = false;
             QTextBlockFormat bf;
             bf.setTopMargin(p.before);
             bf.setBottomMargin(p.after);
             bf.setLineHeight(p.line, p.type);
             c.setBlockFormat(bf);
             c.insertText("spaced", run());
         }
     }},
    {"a link address holding a tab", [](QTextDocument&, QTextCursor& c) {
         // The tab inside the link address must be escaped in the field instruction.
         c.insertText("tabbed", link("https://a.example/x\ty"));
     }},
    {"runs without a size of their own show at the document's default size",
     [](QTextDocument& doc, QTextCursor& c) {
         QFont small = doc.defaultFont();
         // Five points above the desktop default, bumped to 13 if that lands on RTF's 12 pt: a
         // desktop default of 7 pt would give 12, then 13. This way the default size must be
         // written out explicitly.
         small.setPointSize(small.pointSize() + 5);  // not RTF's 12 pt, whatever the desktop's size
         if (small.pointSize() == 12) small.setPointSize(13);
         doc.setDefaultFont(small);
         c.insertText("plain text", QTextCharFormat());
     }},
    {"links",
     [](QTextDocument&, QTextCursor& c) {
         c.insertText("https://start.example/", link("https://start.example/"));
         c.insertText(" then ", run());
         // The address holds a quote, backslash, braces and é, all of which the field instruction
         // must escape. The two runs with the same address are written in one field.
         c.insertText("a ", link("https://x.example/a?b=\"q\"&c=\\{}\u00E9"));
         c.insertText("bold part", link("https://x.example/a?b=\"q\"&c=\\{}\u00E9", run(true)));
         c.insertText(" and ", run());
         c.insertText("another", link("mailto:someone@example.org"));
     }},
    {"images",
     [](QTextDocument& doc, QTextCursor& c) {
         c.insertText("png ", run());
         addImage(doc, c, test::sampleImage(5, 4, Qt::blue), {50, 40});
         c.insertText(" from jpeg ", run());
         // The image is decoded from JPEG bytes first, so the document holds pixels that already
         // passed through JPEG.
         const QImage jpeg = QImage::fromData(test::encoded(test::sampleImage(6, 6, Qt::white), "JPEG"));
         addImage(doc, c, jpeg, {6, 6});
         c.insertText(" linked ", run());
         // An image whose format is a link, so it lies inside a hyperlink field.
         addImage(doc, c, test::sampleImage(2, 2, Qt::red), {20, 20}, link("https://img.example/"));
     }},
    {"empty document", [](QTextDocument&, QTextCursor&) {}},
};

// Every paragraph and run feature the writer knows, except pictures (whose PNG bytes are the
// image library's), in a document whose default font is named so that it is the same anywhere.
void buildSettled(QTextDocument& doc)
{
    // A named default font makes \f0 Calibri and \fs22 (11 pt × 2) appear on runs that set
    // neither.
    doc.setDefaultFont(QFont(QStringLiteral("Calibri"), 11));
    QTextCursor c(&doc);
    QTextBlockFormat centred;
    centred.setAlignment(Qt::AlignHCenter);
    centred.setLayoutDirection(Qt::RightToLeft);
    c.setBlockFormat(centred);
    // U+0001 is not written; it is absent from the expected output, which ends at "ctl}". U+2011
    // becomes \_ and U+2028 becomes \line.
    c.insertText(QStringLiteral("back\\slash {braces} tab\there caf\u00E9 \u0416 \u65E5 \U0001F600 nb\u00A0sp "
                                "hard\u2011hyphen line\u2028break ctl\u0001"));

    QTextBlockFormat spaced;
    spaced.setAlignment(Qt::AlignJustify);
    spaced.setLayoutDirection(Qt::LeftToRight);
    spaced.setLeftMargin(48);
    spaced.setTextIndent(-24);
    spaced.setRightMargin(24);
    spaced.setTopMargin(16);
    spaced.setBottomMargin(8);
    // 48, -24, 24, 16 and 8 px become \li720, \fi-360, \ri360, \sb240 and \sa120 (×15 twips), and
    // 115 % becomes \sl276\slmult1.
    spaced.setLineHeight(115, QTextBlockFormat::ProportionalHeight);
    c.insertBlock(spaced);
    QTextCharFormat f;
    f.setFontWeight(QFont::Bold);
    c.insertText(QStringLiteral("bold "), f);
    f = QTextCharFormat();
    f.setFontItalic(true);
    f.setFontUnderline(true);
    f.setFontStrikeOut(true);
    c.insertText(QStringLiteral("marked "), f);
    f = QTextCharFormat();
    f.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
    c.insertText(QStringLiteral("up"), f);
    f.setVerticalAlignment(QTextCharFormat::AlignSubScript);
    c.insertText(QStringLiteral("down"), f);
    f = QTextCharFormat();
    f.setFontFamilies({QStringLiteral("DejaVu Serif")});
    // 23.5 pt is written as \fs47, and the two colours take colour-table entries 1 and 2.
    f.setFontPointSize(23.5);
    f.setForeground(QColor(200, 10, 30));
    f.setBackground(QColor(255, 255, 0));
    c.insertText(QStringLiteral(" big red"), f);
    f.setFontFamilies({QStringLiteral("Caf\u00E9\tSans;")});
    f.setForeground(QColor(0, 0, 255));
    c.insertText(QStringLiteral(" named"), f);

    QTextBlockFormat right;
    right.setAlignment(Qt::AlignRight | Qt::AlignAbsolute);
    // A fixed 20 px line becomes \sl-300\slmult0: 20 × 15 = 300, negated for an exact height.
    right.setLineHeight(20, QTextBlockFormat::FixedHeight);
    c.insertBlock(right);
    QTextCharFormat link;
    link.setAnchor(true);
    link.setAnchorHref(QStringLiteral("https://x.example/a?b=\"q\"&c=\\{}\u00E9\tz"));
    link.setFontUnderline(true);
    link.setForeground(QColor(0, 0, 255));
    c.insertText(QStringLiteral("a link"), link);
    // Two adjacent runs with one address share a single field, each keeping its own formatting
    // inside \fldrslt.
    QTextCharFormat boldLink = link;
    boldLink.setFontWeight(QFont::Bold);
    c.insertText(QStringLiteral(" going on"), boldLink);
    c.insertText(QStringLiteral(" between "), QTextCharFormat());
    // The mail link's blue reuses colour entry 3, already added by " named".
    link.setAnchorHref(QStringLiteral("mailto:someone@example.org"));
    c.insertText(QStringLiteral("mail"), link);

    QTextBlockFormat plain;
    c.insertBlock(plain, QTextCharFormat());
    c.insertText(QStringLiteral("bullet one"));
    QTextListFormat bullets;
    bullets.setStyle(QTextListFormat::ListDisc);
    // A disc list at indent 1 is written with \li720\fi-360 and a U+2022 \pntext label.
    bullets.setIndent(1);
    c.createList(bullets);
    c.insertBlock();
    c.insertText(QStringLiteral("bullet two"));
    c.insertBlock(plain);
    c.insertText(QStringLiteral("deeper"));
    bullets.setStyle(QTextListFormat::ListSquare);
    bullets.setIndent(3);
    // At indent 3 the square list gets \ilvl2\li1440 but is still written with the U+2022 bullet.
    c.createList(bullets);
    c.insertBlock(plain);
    c.insertText(QStringLiteral("first"));
    QTextListFormat numbers;
    numbers.setStyle(QTextListFormat::ListDecimal);
    numbers.setIndent(1);
    // A decimal list is written with \pndec and numbered \pntext labels "1." to "3.".
    c.createList(numbers);
    for (const char* item : {"second", "third"}) {
        c.insertBlock();
        c.insertText(QString::fromLatin1(item));
    }

    QTextBlockFormat indented;
    indented.setIndent(1);
    // Block indent 1 becomes \li600 (40 px), and a 24 px minimum line becomes \sl360\slmult0.
    indented.setLineHeight(24, QTextBlockFormat::MinimumHeight);
    c.insertBlock(indented);
    c.insertText(QStringLiteral("indented"));
    // A final empty plain paragraph, written as "\pard \par".
    c.insertBlock(plain);
}

// What buildSettled is written as: a draft saved again is the file it was, and the programs that
// read ours (the post views, AbiWord, WordPad-class editors) get the forms they were checked with.
const char kSettled[] =
    "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fnil\\fcharset0 Calibri;}{\\f1\\fnil\\fcharset0 DejaVu Serif;}{\\f2\\fnil\\fcharset0 Caf\\u233?\\u9?Sans;}}\r\n"
    "{\\colortbl ;\\red200\\green10\\blue30;\\red255\\green255\\blue0;\\red0\\green0\\blue255;}\r\n"
    "\\viewkind4\\uc1 \r\n"
    "\\pard\\qc\\rtlpar {\\f0\\fs22 back\\\\slash \\{braces\\} tab\\tab here caf\\u233? \\u1046? \\u26085? \\u-10179?\\u-8704? nb\\~sp hard\\_hyphen line\\line break ctl}\\par\r\n"
    "\\pard\\qj\\ltrpar\\li720\\fi-360\\ri360\\sb240\\sa120\\sl276\\slmult1 {\\b\\f0\\fs22 bold }{\\i\\ul\\strike\\f0\\fs22 marked }{\\super\\f0\\fs22 up}{\\sub\\f0\\fs22 down}{\\f1\\fs47\\cf1\\highlight2  big red}{\\f2\\fs47\\cf3\\highlight2  named}\\par\r\n"
    "\\pard\\qr\\sl-300\\slmult0 {\\field{\\*\\fldinst{HYPERLINK \"https://x.example/a?b=\\\\\"q\\\\\"&c=\\\\\\\\\\{\\}\\u233?\\u9?z\"}}{\\fldrslt{{\\ul\\f0\\fs22\\cf3 a link}{\\b\\ul\\f0\\fs22\\cf3  going on}}}}{\\f0\\fs22  between }{\\field{\\*\\fldinst{HYPERLINK \"mailto:someone@example.org\"}}{\\fldrslt{{\\ul\\f0\\fs22\\cf3 mail}}}}\\par\r\n"
    "\\pard{\\pntext\\f0 \\u8226?\\tab}{\\*\\pn\\pnlvlblt\\pnf0\\pnindent0{\\pntxtb\\u8226?}}\\li720\\fi-360 {\\f0\\fs22 bullet one}\\par\r\n"
    "\\pard{\\pntext\\f0 \\u8226?\\tab}{\\*\\pn\\pnlvlblt\\pnf0\\pnindent0{\\pntxtb\\u8226?}}\\li720\\fi-360 {\\f0\\fs22 bullet two}\\par\r\n"
    "\\pard{\\pntext\\f0 \\u8226?\\tab}{\\*\\pn\\pnlvlblt\\pnf0\\pnindent0{\\pntxtb\\u8226?}}\\ilvl2\\li1440\\fi-360 {\\f0\\fs22 deeper}\\par\r\n"
    "\\pard{\\pntext\\f0 1.\\tab}{\\*\\pn\\pnlvlbody\\pnf0\\pnindent0\\pnstart1\\pndec{\\pntxta.}}\\li720\\fi-360 {\\f0\\fs22 first}\\par\r\n"
    "\\pard{\\pntext\\f0 2.\\tab}{\\*\\pn\\pnlvlbody\\pnf0\\pnindent0\\pnstart1\\pndec{\\pntxta.}}\\li720\\fi-360 {\\f0\\fs22 second}\\par\r\n"
    "\\pard{\\pntext\\f0 3.\\tab}{\\*\\pn\\pnlvlbody\\pnf0\\pnindent0\\pnstart1\\pndec{\\pntxta.}}\\li720\\fi-360 {\\f0\\fs22 third}\\par\r\n"
    "\\pard\\li600\\sl360\\slmult0 {\\f0\\fs22 indented}\\par\r\n"
    "\\pard \\par\r\n"
    "}";

}  // namespace

TEST(RtfWriter, ReaderGetsBackWhatWasWritten)
{
    for (const Case& c : kCases) {
        QTextDocument original;
        QTextCursor cursor(&original);
        c.build(original, cursor);
        const QByteArray rtf = writeRtf(original);

        QTextDocument back;
        const RtfReadResult r = readRtf(rtf, &back);
        EXPECT_TRUE(r.wasRtf) << c.name;
        EXPECT_TRUE(r.warning.isEmpty()) << c.name << ": " << r.warning.toStdString();
        // The described read-back document must match the original, block by block and run by run.
        EXPECT_EQ(describe(back).join(u'\n').toStdString(), describe(original).join(u'\n').toStdString()) << c.name;
        // Writing what was read must give the same bytes, so saving an unchanged draft does not
        // alter it.
        EXPECT_EQ(writeRtf(back), rtf) << c.name;  // writing what was read changes nothing
        // Visible text leaves out pictures, so the U+FFFC object characters are removed before
        // comparing.
        EXPECT_EQ(rtfVisibleText(rtf), back.toPlainText().remove(QChar::ObjectReplacementCharacter)) << c.name;
    }
}

TEST(RtfWriter, OutputIsPlainAsciiRtfThatOtherEditorsRead)
{
    QTextDocument doc;
    QTextCursor c(&doc);
    c.insertText(QStringLiteral("caf\u00E9 \u0416 \U0001F600 {x}"), run());
    c.insertText("site", link("https://s.example/"));
    QTextCharFormat colored = run();
    colored.setForeground(QColor(255, 0, 0));
    c.insertText("red", colored);
    const QByteArray rtf = writeRtf(doc);

    EXPECT_TRUE(rtf.startsWith("{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fnil\\fcharset0 ")) << rtf.toStdString();
    EXPECT_TRUE(rtf.endsWith("}"));
    EXPECT_TRUE(rtf.contains("\\uc1"));
    for (const char ch : rtf) ASSERT_LT(static_cast<unsigned char>(ch), 0x80u) << rtf.toStdString();
    // Non-ASCII as signed 16-bit \uN with a "?" fallback, surrogates one by one.
    EXPECT_TRUE(rtf.contains("caf\\u233?"));
    // U+1F600 is written as two signed surrogates: 55357 - 65536 = -10179 and 56832 - 65536 =
    // -8704.
    EXPECT_TRUE(rtf.contains("\\u-10179?\\u-8704?"));
    EXPECT_TRUE(rtf.contains("\\{x\\}"));
    EXPECT_TRUE(rtf.contains("{\\field{\\*\\fldinst{HYPERLINK \"https://s.example/\"}}{\\fldrslt{"));
    // Colours are numbered in order of first use: the link's blue comes before the later red.
    EXPECT_TRUE(rtf.contains("{\\colortbl ;\\red0\\green0\\blue255;\\red255\\green0\\blue0;}"));
}

TEST(RtfWriter, WritesEachFeatureInItsSettledForm)
{
    QTextDocument doc;
    buildSettled(doc);
    // The whole output is compared byte for byte with kSettled.
    EXPECT_EQ(writeRtf(doc).toStdString(), kSettled);
}
