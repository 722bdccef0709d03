// Reading RTF into a document: the documents the program itself shows, formatting, code pages,
// Unicode, links, pictures and plain text.
#include "platform/rtf/rtf.h"
#include "platform/rtf/rtfdocumentsink.h"
#include "platform/rtf/rtfparser.h"
#include "rtf_test_util.h"
#include "support/datalimit.h"


#include <QTextBlock>
#include <QTextImageFormat>
#include <QUrl>

#include <gtest/gtest.h>

#include <zlib.h>

using namespace corvada;
using corvada::test::formatAt;
using corvada::test::formatOf;
using corvada::test::readDoc;

namespace {

// Used twice in the placeholder, as the unquoted HYPERLINK target and as the visible field result,
// so the test can find the link text by searching for the same string.
const QByteArray kSite = "https://www.corvada.example/download/";

// The welcome placeholder written at start-up when the real one is missing.
QByteArray placeholderDocument()
{
    return "{\\rtf1\\ansi\\ansicpg1252\\deff0\\nouicompat\\deflang1033{\\fonttbl{\\f0\\fnil\\fcharset0 Calibri;}}\n"
           "{\\colortbl ;\\red0\\green0\\blue255;}\n"
           "{\\*\\generator Riched20 10.0.19041}\\viewkind4\\uc1\n"
           "\\pard\\sa200\\sl276\\slmult1\\f0\\fs22\\lang9 This installation was only partial. This is just a "
           "placeholder. Get the correct download from {{\\field{\\*\\fldinst{HYPERLINK " +
           kSite + " }}{\\fldrslt{" + kSite + "\\ul0\\cf0}}}}\\f0\\fs22  \\par\n}";
}

// The bytes after the final brace ("};") are deliberate: the closing brace must end the document.
// "mode  to" keeps two spaces, which the reader must not collapse.
QByteArray draftsTipDocument()
{
    return "{\\rtf1\\ansi\\ansicpg1252\\deff0\\nouicompat\\deflang1033{\\fonttbl{\\f0\\fnil\\fcharset0 Calibri;}}\n"
           "{\\*\\generator Riched20 10.0.19041}\\viewkind4\\uc1\n"
           "\\pard\\sa200\\sl276\\slmult1\\b\\f0\\fs22\\lang9 TIP: \\line\\b0\\i This section has two modes. You are "
           "now viewing the \"Drafts\". Click on the label above the list box (It says \"\\b Drafts\\b0 \" to begin "
           "with) on the left, to shift from \"Drafts\" mode  to \"Posts\" mode. The label is then renamed to \"\\b "
           "Posts\\b0 \". It is a toggle switch!\\line\\b\\i0\\line\\b0\\i You can post to the forum ONLY in the "
           "\"Posts\" mode. And create/edit your drafts ONLY in the \"Drafts\" mode\\par\n};";
}

// Ends without \par, unlike the drafts tip, so a last paragraph with no closing mark must still be
// shown.
QByteArray scratchTipDocument()
{
    return "{\\rtf1\\ansi\\ansicpg1252\\deff0\\nouicompat\\deflang1033{\\fonttbl{\\f0\\fnil\\fcharset0 Calibri;}}\n"
           "{\\*\\generator Riched20 10.0.19041}\\viewkind4\\uc1\n"
           "\\pard\\sa200\\sl276\\slmult1\\b\\f0\\fs22\\lang9 TIP: \\line\\b0\\i This tab is currently focused only "
           "on yourself. i.e. It is not showcasing any forum. So the only activity you can do now is to create/edit "
           "notes for yourself. If you want to work on a forum, you would need to go to the \"Forums\" tab and "
           "double-click on a forum name. No forums? Then go to the \"Create/Join\" tab and either create or join a "
           "forum!\n};";
}

// Only the text, joined by toPlainText, which turns paragraph and line separators into "\n".
QString plain(const QByteArray& rtf) { return readDoc(rtf)->toPlainText(); }

// Wraps a fragment in a minimal header: \deff0 names a font, but no font table is given.
QByteArray rtfBody(const QByteArray& body) { return "{\\rtf1\\ansi\\deff0 " + body + "}"; }

}  // namespace

TEST(RtfReader, PlaceholderShowsItsTextAndALinkToTheSite)
{
    const auto doc = readDoc(placeholderDocument());
    const QString site = QString::fromLatin1(kSite);
    EXPECT_EQ(doc->toPlainText(), "This installation was only partial. This is just a placeholder. Get the correct "
                                  "download from " + site + " ");
    // The closing \par ends the only paragraph and adds no empty one.
    EXPECT_EQ(doc->blockCount(), 1);

    const QString raw = doc->toRawText();
    // indexOf finds the visible copy because the field instruction holding the same address is not
    // shown text.
    const int linkStart = static_cast<int>(raw.indexOf(site));
    // Walks every position but the last. Each position must be a link exactly when it lies inside
    // the site's text, and all must be 11 pt Calibri.
    for (int i = 0; i < raw.size() - 1; ++i) {
        const QTextCharFormat f = formatAt(*doc, i);
        const bool inLink = i >= linkStart && i < linkStart + site.size();
        ASSERT_EQ(f.isAnchor(), inLink) << "position " << i;
        EXPECT_DOUBLE_EQ(f.fontPointSize(), 11.0);
        EXPECT_EQ(f.fontFamilies().toStringList(), QStringList{"Calibri"});
        if (inLink) {
            EXPECT_EQ(f.anchorHref(), site);
            EXPECT_TRUE(f.fontUnderline());
            EXPECT_EQ(f.foreground().color(), QColor(0, 0, 255));
        }
    }
}

TEST(RtfReader, TipsShowBoldTipLineBreakAndItalicText)
{
    for (const QByteArray& rtf : {draftsTipDocument(), scratchTipDocument()}) {
        const auto doc = readDoc(rtf);
        const QString raw = doc->toRawText();
        // \line becomes U+2028, a line break inside the paragraph, so the whole tip stays one
        // block.
        ASSERT_TRUE(raw.startsWith(QStringLiteral("TIP: \u2028"))) << raw.toStdString();
        EXPECT_EQ(doc->blockCount(), 1);
        EXPECT_FALSE(raw.contains(u';'));  // what follows the closing brace is not part of the document
        const QTextCharFormat tip = formatAt(*doc, 0);
        EXPECT_EQ(tip.fontWeight(), QFont::Bold);
        EXPECT_FALSE(tip.fontItalic());
        // Position 7 is inside the first body word: "TIP: " takes 0 to 4 and U+2028 takes 5.
        const QTextCharFormat body = formatAt(*doc, 7);
        EXPECT_TRUE(body.fontItalic());
        EXPECT_EQ(body.fontWeight(), QFont::Normal);
    }
    const auto drafts = readDoc(draftsTipDocument());
    const QString text = drafts->toPlainText();
    EXPECT_TRUE(text.contains("\"Drafts\" mode  to \"Posts\" mode"));
    // The two \line words between the toggle sentence and the last sentence become U+2028 each;
    // toPlainText writes both as "\n".
    EXPECT_TRUE(text.endsWith("It is a toggle switch!\n\nYou can post to the forum ONLY in the \"Posts\" mode. And "
                              "create/edit your drafts ONLY in the \"Drafts\" mode"));
    // The longer search text picks the bold "Drafts" inside the quotes, not the earlier
    // plain-italic ones.
    const QTextCharFormat quoted = formatOf(*drafts, "Drafts\" to begin");
    EXPECT_EQ(quoted.fontWeight(), QFont::Bold);
    EXPECT_TRUE(quoted.fontItalic());
    EXPECT_EQ(formatOf(*drafts, "\" to begin").fontWeight(), QFont::Normal);
}

TEST(RtfReader, CharacterFormatting)
{
    // Each toggle is followed by a lowercase run ("n", "Auto", "NoHi") that shows the switch-off
    // word worked. \plain ends the run of \b\i, and \nosupersub ends \super.
    const auto doc = readDoc(
        "{\\rtf1\\ansi{\\colortbl;\\red255\\green0\\blue0;\\red0\\green128\\blue0;}"
        "\\b B\\b0 n\\i I\\i0 n\\ul U\\ulnone n\\uldb D\\ul0 n\\strike S\\strike0 n\\fs40 Big\\fs18 Small"
        "\\cf1 Red\\cf0 Auto\\highlight2 Hi\\highlight0 NoHi{\\b\\i\\cf2 Group}After\\b\\i\\plain Plain"
        "\\super Up\\nosupersub}");
    EXPECT_EQ(formatOf(*doc, "B").fontWeight(), QFont::Bold);
    EXPECT_TRUE(formatOf(*doc, "I").fontItalic());
    EXPECT_TRUE(formatOf(*doc, "U").fontUnderline());
    EXPECT_TRUE(formatOf(*doc, "D").fontUnderline());
    EXPECT_TRUE(formatOf(*doc, "S").fontStrikeOut());
    for (const QTextCharFormat& f : {formatOf(*doc, "nI"), formatOf(*doc, "nU"), formatOf(*doc, "nD"), formatOf(*doc, "nS")}) {
        EXPECT_EQ(f.fontWeight(), QFont::Normal);
        EXPECT_FALSE(f.fontItalic() || f.fontUnderline() || f.fontStrikeOut());
    }
    // \fs counts half-points: \fs40 gives 20 pt and \fs18 gives 9 pt.
    EXPECT_DOUBLE_EQ(formatOf(*doc, "Big").fontPointSize(), 20.0);
    EXPECT_DOUBLE_EQ(formatOf(*doc, "Small").fontPointSize(), 9.0);
    EXPECT_EQ(formatOf(*doc, "Red").foreground().color(), QColor(255, 0, 0));
    // \cf0 selects the automatic colour, which leaves no brush at all rather than an explicit
    // black.
    EXPECT_EQ(formatOf(*doc, "Auto").foreground().style(), Qt::NoBrush);
    EXPECT_EQ(formatOf(*doc, "Hi").background().color(), QColor(0, 128, 0));
    EXPECT_EQ(formatOf(*doc, "NoHi").background().style(), Qt::NoBrush);
    const QTextCharFormat group = formatOf(*doc, "Group");
    EXPECT_TRUE(group.fontWeight() == QFont::Bold && group.fontItalic());
    EXPECT_EQ(group.foreground().color(), QColor(0, 128, 0));
    const QTextCharFormat after = formatOf(*doc, "After");  // the group's formatting ends with it
    EXPECT_FALSE(after.fontWeight() == QFont::Bold || after.fontItalic());
    EXPECT_EQ(after.foreground().style(), Qt::NoBrush);
    const QTextCharFormat reset = formatOf(*doc, "Plain");
    EXPECT_FALSE(reset.fontWeight() == QFont::Bold || reset.fontItalic());
    // \plain sets the size back to 12 pt, not to the size in force before \fs40 or \fs18.
    EXPECT_DOUBLE_EQ(reset.fontPointSize(), 12.0);
    EXPECT_EQ(formatOf(*doc, "Up").verticalAlignment(), QTextCharFormat::AlignSuperScript);
}

TEST(RtfReader, ParagraphsLinesAlignmentAndIndents)
{
    // \qc, the indents and \fi stay in force across \line and up to \pard, so only the first block
    // carries them. \qr and \qj each last until the next \pard or alignment word.
    const auto doc = readDoc("{\\rtf1 \\qc\\li720\\ri360\\fi-360 one\\line two\\par\\pard three\\par\\qr four\\par"
                             "\\qj five\\par\\pard\\ql six\\par}");
    EXPECT_EQ(doc->toRawText(), QStringLiteral("one\u2028two\u2029three\u2029four\u2029five\u2029six"));
    ASSERT_EQ(doc->blockCount(), 5);
    const QTextBlockFormat first = doc->begin().blockFormat();
    EXPECT_EQ(first.alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    // Twips to pixels divides by 15, since 1440 twips make an inch of 96 pixels: 720/15 = 48,
    // 360/15 = 24, -360/15 = -24.
    EXPECT_DOUBLE_EQ(first.leftMargin(), 48.0);  // 720 twips at 96 dpi
    EXPECT_DOUBLE_EQ(first.rightMargin(), 24.0);
    EXPECT_DOUBLE_EQ(first.textIndent(), -24.0);
    const QTextBlockFormat second = doc->findBlockByNumber(1).blockFormat();  // \pard reset everything
    EXPECT_EQ(second.alignment() & Qt::AlignHorizontal_Mask, Qt::AlignLeft);
    EXPECT_DOUBLE_EQ(second.leftMargin(), 0.0);
    EXPECT_EQ(doc->findBlockByNumber(2).blockFormat().alignment() & Qt::AlignHorizontal_Mask,
              Qt::AlignRight | Qt::AlignAbsolute);
    EXPECT_EQ(doc->findBlockByNumber(3).blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignJustify);

    // The mark that ends the last paragraph leaves no empty one behind; a second one does.
    EXPECT_EQ(plain("{\\rtf1 a\\par b\\par}"), "a\nb");
    EXPECT_EQ(plain("{\\rtf1 a\\par\\par}"), "a\n");
    // A backslash followed by a newline ends a paragraph like \par. The space after it stays text,
    // and the CR/LF after the last \par is ignored.
    EXPECT_EQ(plain("{\\rtf1 a\\\n b\\par\r\n}"), "a\n b");
}

TEST(RtfReader, ParagraphDirectionAndAlignment)
{
    // \rtlpar/\ltrpar hold until \pard; a paragraph that names none leaves it to its text. \qr is
    // the right edge in either direction, \ql (like no alignment) the paragraph's leading edge.
    const auto doc = readDoc("{\\rtf1 \\rtlpar one\\par two\\par\\pard three\\par\\ltrpar\\qr four\\par"
                             "\\pard\\rtlpar\\qr five\\par\\pard\\rtlpar\\ltrpar\\ql six\\par"
                             "\\pard{\\rtlpar seven\\par}eight\\par}");
    // Layout direction and masked alignment expected for the eight blocks, in order.
    const struct {
        Qt::LayoutDirection direction;
        Qt::Alignment alignment;
    } expected[] = {
        {Qt::RightToLeft, Qt::AlignLeft},
        {Qt::RightToLeft, Qt::AlignLeft},
        {Qt::LayoutDirectionAuto, Qt::AlignLeft},
        {Qt::LeftToRight, Qt::AlignRight | Qt::AlignAbsolute},
        {Qt::RightToLeft, Qt::AlignRight | Qt::AlignAbsolute},
        {Qt::LeftToRight, Qt::AlignLeft},
        {Qt::RightToLeft, Qt::AlignLeft},
        {Qt::LayoutDirectionAuto, Qt::AlignLeft},  // the group that set it has ended
    };
    ASSERT_EQ(doc->blockCount(), int(std::size(expected)));
    for (int i = 0; i < doc->blockCount(); ++i) {
        const QTextBlockFormat f = doc->findBlockByNumber(i).blockFormat();
        EXPECT_EQ(f.layoutDirection(), expected[i].direction) << i;
        // AlignAbsolute is kept in the mask so that \qr (absolute right) and \ql (plain AlignLeft)
        // differ.
        EXPECT_EQ(f.alignment() & (Qt::AlignHorizontal_Mask | Qt::AlignAbsolute), expected[i].alignment) << i;
    }
}

// Spacing as the writer and common editors put it: WordPad and Word "\\sa200\\sl276\\slmult1",
// LibreOffice "\\sb0\\sa140\\sl276\\slmult1", AbiWord "\\sb0\\sa0", exact heights as a
// negative \\sl; \\pard forgets them all.
TEST(RtfReader, ParagraphSpacingBeforeAfterAndBetweenLines)
{
    // Half-points are not used here: "before" and "after" are pixels, and "line" is a percentage
    // or pixels depending on lineType.
    struct Case {
        const char* words;
        double before, after;  // pixels at 96 dpi
        int lineType;
        double line;
    };
    // Worked values: \sa200 gives 200/15 px. \sl276\slmult1 gives 276/240 = 115 %, and \sl480
    // gives 200 %. \sl360\slmult0 gives a 24 px minimum, and negative \sl-300 a fixed 20 px. \sl0
    // means single spacing. A negative \sa becomes 0, and \sb is capped at 31680 twips (2112 px).
    const Case cases[] = {
        {"", 0, 0, QTextBlockFormat::SingleHeight, 0},
        {"\\sa200\\sl276\\slmult1", 0, 200 / 15.0, QTextBlockFormat::ProportionalHeight, 115},
        {"\\sb0\\sa140\\sl276\\slmult1", 0, 140 / 15.0, QTextBlockFormat::ProportionalHeight, 115},
        {"\\sb240\\sa120", 16, 8, QTextBlockFormat::SingleHeight, 0},
        {"\\sl480\\slmult1", 0, 0, QTextBlockFormat::ProportionalHeight, 200},
        {"\\sl360\\slmult0", 0, 0, QTextBlockFormat::MinimumHeight, 24},
        {"\\sl-300", 0, 0, QTextBlockFormat::FixedHeight, 20},
        {"\\sl0\\slmult1", 0, 0, QTextBlockFormat::SingleHeight, 0},
        {"\\sa-200\\sb99999999", 31680 / 15.0, 0, QTextBlockFormat::SingleHeight, 0},
    };
    for (const Case& c : cases) {
        // The spacing words follow \pard, so they apply to both "one" and "two", and the second
        // \pard must clear them for "three".
        const auto doc = readDoc(QByteArray("{\\rtf1\\pard") + c.words + " one\\par two\\par\\pard three\\par}");
        for (int n : {0, 1}) {
            const QTextBlockFormat f = doc->findBlockByNumber(n).blockFormat();
            EXPECT_DOUBLE_EQ(f.topMargin(), c.before) << c.words;
            EXPECT_DOUBLE_EQ(f.bottomMargin(), c.after) << c.words;
            EXPECT_EQ(f.lineHeightType(), c.lineType) << c.words;
            if (c.lineType != QTextBlockFormat::SingleHeight) {
                EXPECT_DOUBLE_EQ(f.lineHeight(), c.line) << c.words;
            }
        }
        const QTextBlockFormat reset = doc->findBlockByNumber(2).blockFormat();
        // After \pard both margins are zero, so their sum is zero.
        EXPECT_EQ(reset.bottomMargin() + reset.topMargin(), 0.0) << c.words;
        EXPECT_EQ(reset.lineHeightType(), QTextBlockFormat::SingleHeight) << c.words;
    }
}

TEST(RtfReader, DestinationsWithoutVisibleTextAreSkipped)
{
    // The font, colour and style tables, \info, \header, starred destinations (with their nested
    // groups) and field instructions all drop out. An unknown control word that is not starred
    // only drops itself, so its group's text stays visible.
    EXPECT_EQ(plain("{\\rtf1{\\fonttbl{\\f0 Arial;}}{\\colortbl;\\red1\\green2\\blue3;}{\\stylesheet{\\s0 Normal;}}"
                    "{\\info{\\title T}{\\author A}}{\\*\\generator G}{\\*\\unknown{nested}text}"
                    "{\\*\\fldinst nothing}{\\header H}{\\*\\bkmkstart mark}shown{\\unknownword also shown}}"),
              "shownalso shown");
}

TEST(RtfReader, SpecialCharacters)
{
    // The space after \tab and after \rdblquote ends the control word and is eaten. \~ gives a
    // no-break space and \_ a no-break hyphen (U+2011), while the optional hyphen \- leaves
    // nothing.
    EXPECT_EQ(readDoc(rtfBody("a\\tab b\\emdash\\endash\\bullet\\lquote\\rquote\\ldblquote\\rdblquote "
                              "\\~\\_\\-c\\\\\\{\\}"))->toRawText(),
              QStringLiteral("a\tb\u2014\u2013\u2022\u2018\u2019\u201C\u201D\u00A0\u2011c\\{}"));
}

TEST(RtfReader, CodePageBytesAndUnicodeDecode)
{
    // Font charsets pick the code page per run: 204 gives Cyrillic, 0 gives the document's
    // \ansicpg, 128 a Japanese double-byte page, and \cpg1253 on f3 a Greek page, so one byte \'c0
    // decodes differently in f1 and f0.
    const QByteArray cyrillicFont = "{\\fonttbl{\\f0\\fnil\\fcharset0 Calibri;}{\\f1\\fnil\\fcharset204 Arial;}"
                                    "{\\f2\\fnil\\fcharset128 MS Mincho;}{\\f3\\fnil\\cpg1253 Greek;}}";
    const struct {
        QByteArray rtf;
        QString text;
    } cases[] = {
        {"{\\rtf1\\ansi\\ansicpg1252 caf\\'e9 \\'80}", u"caf\u00E9 \u20AC"_qs},
        {"{\\rtf1\\ansi\\ansicpg1251 \\'c0\\'e1}", u"\u0410\u0431"_qs},
        {"{\\rtf1\\ansi\\ansicpg1252\\deff0" + cyrillicFont + "\\f1 \\'c0{\\f0 \\'c0}\\f3 \\'e1}",
         u"\u0410\u00C0\u03B1"_qs},
        // Double-byte pages: the two bytes of a character arrive as two escapes.
        {"{\\rtf1\\ansi\\ansicpg932 \\'82\\'a0\\'93\\'fa}", u"\u3042\u65E5"_qs},
        {"{\\rtf1\\ansi\\ansicpg1252" + cyrillicFont + "\\f2 \\'93\\'fa}", u"\u65E5"_qs},
        {"{\\rtf1\\ansi\\ansicpg936 \\'d6\\'d0}", u"\u4E2D"_qs},
        {"{\\rtf1\\ansi\\ansicpg1252 bad \\'81}", u"bad \uFFFD"_qs},
        {"{\\rtf1\\ansi\\ansicpg99999 \\'e9}", u"\u00E9"_qs},
        // Hebrew and Vietnamese converters wait for a combining mark after each letter: the
        // last letter of a run still shows, and a base letter with its mark becomes one letter.
        {"{\\rtf1\\ansi\\ansicpg1255{\\fonttbl{\\f0\\fcharset177 X;}}\\f0 \\'f9\\'ec\\'e5\\'ed}",
         u"\u05E9\u05DC\u05D5\u05DD"_qs},
        {"{\\rtf1\\ansi\\ansicpg1255 \\'f9{\\b \\'ed}}", u"\u05E9\u05DD"_qs},
        {"{\\rtf1\\ansi\\ansicpg1258 Vi\\'ea\\'f2t Nam}", u"Vi\u1EC7t Nam"_qs},
        {"{\\rtf1\\ansi\\ansicpg1258 ti\\'ea\\'ec}", u"ti\u1EBF"_qs},
        {"{\\rtf1\\ansi\\ansicpg1258 a\\'81b}", u"a\uFFFDb"_qs},
        // A byte decodes the same whatever its run holds: CP864 has its own percent sign.
        {"{\\rtf1\\ansi\\ansicpg864 5%}", u"5\u066A"_qs},
        {"{\\rtf1\\ansi\\ansicpg864 5%\\'e0}", u"5\u066A\u0640"_qs},
        // Pages not based on ASCII (EBCDIC) are not used; control characters never show.
        {"{\\rtf1\\ansi\\ansicpg500 \\'c1b}", u"\u00C1b"_qs},
        {"{\\rtf1\\ansi\\ansicpg28591 a\\'85\\'9fb\\'7f}", u"ab"_qs},
        // \uN: signed 16-bit, surrogate pairs, and the fallback after it skipped by \ucN.
        {"{\\rtf1\\uc1 \\u233?\\u-4069?}", u"\u00E9\uF01B"_qs},
        {"{\\rtf1\\uc1 \\u-10179?\\u-8704?}", u"\U0001F600"_qs},
        {"{\\rtf1\\uc1 \\u55357?\\u56832?}", u"\U0001F600"_qs},
        {"{\\rtf1\\uc1 \\u-10179?x}", u"\uFFFDx"_qs},
        {"{\\rtf1\\uc1 \\u-8704?x}", u"\uFFFDx"_qs},
        {"{\\rtf1\\uc1 \\u-10179?x\\u-8704?}", u"\uFFFDx\uFFFD"_qs},
        {"{\\rtf1\\uc2 \\u233XYz}", u"\u00E9z"_qs},
        {"{\\rtf1\\uc1 \\u233\\'e9z}", u"\u00E9z"_qs},
        {"{\\rtf1\\uc0 \\u233 z}", u"\u00E9z"_qs},
        {"{\\rtf1{\\uc3 \\u233}abc}", u"\u00E9abc"_qs},
        {"{\\rtf1{\\uc2 \\u233 xy}\\u233 zw}", u"\u00E9\u00E9w"_qs},
        {"{\\rtf1 \\u1046?\\u1046\\'3f}", u"\u0416\u0416"_qs},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(plain(c.rtf), c.text) << c.rtf.toStdString();
        // The document reader and rtfVisibleText must give the same text for every case.
        EXPECT_EQ(rtfVisibleText(c.rtf), c.text) << c.rtf.toStdString();
    }
}

TEST(RtfReader, HyperlinkFieldsBecomeLinks)
{
    const struct {
        QByteArray field;
        QString href;
    } cases[] = {
        {"{\\field{\\*\\fldinst{HYPERLINK \"https://a.example/x?y=1\"}}{\\fldrslt{\\ul\\cf1 link}}}", "https://a.example/x?y=1"},
        {"{\\field{\\*\\fldinst{HYPERLINK https://a.example/ }}{\\fldrslt{link}}}", "https://a.example/"},
        {"{\\field{\\*\\fldinst HYPERLINK \"C:\\\\\\\\dir\\\\\\\\f.rtf\" \\\\o \"tip\"}{\\fldrslt link}}", "C:\\dir\\f.rtf"},
        {"{\\field{\\*\\fldinst{HYPERLINK \\\\l \"part2\"}}{\\fldrslt{link}}}", "#part2"},
        {"{\\field{\\*\\fldinst{HYPERLINK \"https://a.example/\\u1078?\"}}{\\fldrslt{link}}}", u"https://a.example/\u0436"_qs},
    };
    for (const auto& c : cases) {
        const auto doc = readDoc(rtfBody("before " + c.field + " after"));
        EXPECT_EQ(doc->toPlainText(), "before link after") << c.field.toStdString();
        const QTextCharFormat link = formatOf(*doc, "link");
        EXPECT_TRUE(link.isAnchor()) << c.field.toStdString();
        EXPECT_EQ(link.anchorHref(), c.href);
        // The anchor must end with the field's result.
        EXPECT_FALSE(formatOf(*doc, " after").isAnchor());
    }
    // Other fields show their result as ordinary text.
    const auto page = readDoc(rtfBody("{\\field{\\*\\fldinst PAGE}{\\fldrslt 7}}"));
    EXPECT_EQ(page->toPlainText(), "7");
    // A field other than HYPERLINK keeps only its \fldrslt text, with no anchor.
    EXPECT_FALSE(formatAt(*page, 0).isAnchor());
}

TEST(RtfReader, PngAndJpegPicturesShowInPlace)
{
    const QImage png = test::sampleImage(4, 3, Qt::red);
    const QByteArray pngHex = test::encoded(png, "PNG").toHex();
    const QByteArray pngBytes = test::encoded(png, "PNG");
    const QByteArray jpegHex = test::encoded(test::sampleImage(8, 6, Qt::green), "JPEG").toHex();
    // "natural" is the decoded image size in pixels, and "shown" the display size in pixels after
    // goal sizes and scaling.
    const struct {
        QByteArray pict;
        QSize natural;
        QSizeF shown;
    } cases[] = {
        {"{\\pict\\pngblip\\picw4\\pich3\\picwgoal600\\pichgoal450\n" + pngHex + "}", {4, 3}, {40, 30}},
        {"{\\pict\\pngblip\\picscalex50\\picscaley200 " + pngHex + "}", {4, 3}, {2, 6}},
        {"{\\pict\\pngblip\\picwgoal150 " + pngHex + "}", {4, 3}, {10, 7.5}},
        {"{\\pict\\pngblip\\bin" + QByteArray::number(pngBytes.size()) + " " + pngBytes + "}", {4, 3}, {4, 3}},
        {"{\\pict{\\*\\blipuid 0123}\\jpegblip " + jpegHex + "}", {8, 6}, {8, 6}},
        {"{\\*\\shppict{\\pict\\pngblip " + pngHex + "}}{\\nonshppict{\\pict\\wmetafile8 0102}}", {4, 3}, {4, 3}},
    };
    for (const auto& c : cases) {
        const auto doc = readDoc(rtfBody("A" + c.pict + "B"));
        const QString raw = doc->toRawText();
        // A shown picture is a single U+FFFC object character between A and B.
        ASSERT_EQ(raw, QStringLiteral("A\uFFFCB")) << c.pict.left(80).toStdString();
        const QTextImageFormat f = formatAt(*doc, 1).toImageFormat();
        ASSERT_TRUE(f.isValid());
        EXPECT_DOUBLE_EQ(f.width(), c.shown.width());
        EXPECT_DOUBLE_EQ(f.height(), c.shown.height());
        const QImage shown = doc->resource(QTextDocument::ImageResource, QUrl(f.name())).value<QImage>();
        EXPECT_EQ(shown.size(), c.natural);
        // Pixels are compared only for the PNG cases, since the JPEG is lossy.
        if (c.natural == png.size()) {
            EXPECT_EQ(shown.convertToFormat(png.format()), png);
        }
        // rtfVisibleText leaves decoded pictures out entirely.
        EXPECT_EQ(rtfVisibleText(rtfBody("A" + c.pict + "B")), "AB");
    }
}

TEST(RtfReader, OtherPicturesShowAPlaceholder)
{
    const QByteArray pngHex = test::encoded(test::sampleImage(4, 3, Qt::red), "PNG").toHex();
    // Formats that are not decoded (metafile, EMF, DIB), a PNG cut short, PNG bytes labelled as
    // JPEG, and a \pict with no data all show the "[picture]" placeholder, in both readers.
    for (const QByteArray& pict : {QByteArray("{\\pict\\wmetafile8\\picw100\\pich100 010009000003}"),
                                   QByteArray("{\\pict\\emfblip 0100000064}"),
                                   QByteArray("{\\pict\\dibitmap0 28000000}"),
                                   "{\\pict\\pngblip " + pngHex.left(60) + "}",  // cut short
                                   "{\\pict\\jpegblip " + pngHex + "}",          // not what it claims
                                   QByteArray("{\\pict\\pngblip}")}) {
        const QByteArray rtf = rtfBody("A" + pict + "B");
        EXPECT_EQ(plain(rtf), "A[picture]B") << pict.left(60).toStdString();
        EXPECT_EQ(rtfVisibleText(rtf), "A[picture]B");
    }
}

namespace {

// A PNG of side × side black pixels (8-bit grey): a few dozen kilobytes that decode to side²
// bytes. Written by hand so that making it costs no decoded image.
QByteArray zeroPng(quint32 side)
{
    // Builds a PNG chunk: a 4-byte big-endian length, the type and data, then a big-endian CRC-32
    // over the type and data.
    auto chunk = [](const char* type, const QByteArray& data) {
        QByteArray out;
        for (int shift = 24; shift >= 0; shift -= 8) out.append(static_cast<char>(data.size() >> shift));
        const QByteArray body = QByteArray(type) + data;
        out += body;
        const quint32 crc = static_cast<quint32>(crc32(0, reinterpret_cast<const Bytef*>(body.constData()), body.size()));
        for (int shift = 24; shift >= 0; shift -= 8) out.append(static_cast<char>(crc >> shift));
        return out;
    };
    QByteArray ihdr;
    // Width and height both equal side, each written big-endian.
    for (int i = 0; i < 2; ++i)
        for (int shift = 24; shift >= 0; shift -= 8) ihdr.append(static_cast<char>(side >> shift));
    // The remaining IHDR bytes ask for 8-bit greyscale with the standard's only compression,
    // filter and interlace choices.
    ihdr.append("\x08\x00\x00\x00\x00", 5);
    z_stream zs{};
    deflateInit(&zs, 9);
    // Every row is a zero filter byte followed by zero pixels, so one buffer serves every row and
    // deflate shrinks them greatly.
    const QByteArray row(static_cast<qsizetype>(side) + 1, '\0');  // filter byte, then the pixels
    // The compressed output goes into a 1 MiB buffer that is then cut to total_out.
    QByteArray idat(1 << 20, '\0');
    zs.next_out = reinterpret_cast<Bytef*>(idat.data());
    zs.avail_out = static_cast<uInt>(idat.size());
    for (quint32 y = 0; y < side; ++y) {
        zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(row.constData()));
        zs.avail_in = static_cast<uInt>(row.size());
        // Only the last row finishes the stream, so all rows go into one zlib stream.
        deflate(&zs, y + 1 == side ? Z_FINISH : Z_NO_FLUSH);
    }
    idat.resize(static_cast<qsizetype>(zs.total_out));
    deflateEnd(&zs);
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", ihdr) + chunk("IDAT", idat) + chunk("IEND", {});
}

}  // namespace

// Two pictures that would decode to 31 megapixels each: shown as placeholders with their size,
// judged from the headers, so opening the document never decodes them (checked in a child
// whose data segment may grow by only 48 MiB).
TEST(RtfReader, PictureBombsShowAsPlaceholdersWithoutBeingDecoded)
{
    // 5600² = 31,360,000 pixels, so two pictures decoded even at one byte a pixel need about 62.7
    // MB, more than the 48 MiB limit allows.
    const QByteArray png = zeroPng(5600);
    rtf::Picture header;
    header.kind = rtf::Picture::Kind::Png;
    header.data = png;
    // pictureHeaderSize must read the size from the PNG header alone, without decoding.
    ASSERT_EQ(rtf::pictureHeaderSize(header), QSize(5600, 5600));
    ASSERT_LT(png.size(), 100 * 1024);
    // The same bomb is given once as hex and once as raw \bin bytes, so both ways of carrying data
    // are checked.
    const QByteArray rtf = rtfBody("a{\\pict\\pngblip " + png.toHex() + "}b{\\pict\\pngblip\\bin" +
                                   QByteArray::number(png.size()) + " " + png + "}c");
    const QString expected = u"a[picture 5600\u00D75600]b[picture 5600\u00D75600]c"_qs;
    // failureUnderDataLimit runs the block under the memory limit; the test takes an empty string
    // as success.
    EXPECT_EQ(test::failureUnderDataLimit(48, [&] {
                  QTextDocument doc;
                  readRtf(rtf, &doc);
                  return doc.toPlainText() == expected && rtfVisibleText(rtf) == expected;
              }),
              "");
}

// The budget counts every picture of the document: once it is spent, the rest are placeholders.
TEST(RtfReader, PicturesShareOneDecodedPixelBudget)
{
    const QByteArray pngHex = test::encoded(test::sampleImage(40, 30, Qt::red), "PNG").toHex();
    const QByteArray pict = "{\\pict\\pngblip " + pngHex + "}";
    QTextDocument doc;
    {
        // The block ends the parser and sink before the document is read.
        rtf::DocumentSink sink(&doc);
        rtf::Limits limits;
        // Each picture has 40·30 = 1200 pixels, so the budget of 2500 fits two (2400), and the
        // third would reach 3600 and becomes a sized placeholder.
        limits.maxPicturePixels = 2 * 40 * 30 + 100;
        rtf::Parser parser(sink, limits);
        parser.parse(rtfBody("1" + pict + "2" + pict + "3" + pict + "4").toStdString());
    }
    EXPECT_EQ(doc.toRawText(), u"1\uFFFC2\uFFFC3[picture 40\u00D730]4"_qs);
    // A header that promises more than the data holds: a blank image of the promised size.
    const QByteArray png = test::encoded(test::sampleImage(40, 30, Qt::red), "PNG");
    // Cutting the last 20 bytes damages the data but leaves the header's 40×30 intact.
    const QByteArray damaged = png.left(png.size() - 20).toHex();
    const auto shown = readDoc(rtfBody("x{\\pict\\pngblip " + damaged + "}y"));
    EXPECT_EQ(shown->toRawText(), u"x\uFFFCy"_qs);
    const QTextImageFormat f = formatAt(*shown, 1).toImageFormat();
    EXPECT_EQ(shown->resource(QTextDocument::ImageResource, QUrl(f.name())).value<QImage>().size(), QSize(40, 30));
    EXPECT_EQ(rtfVisibleText(rtfBody("x{\\pict\\pngblip " + damaged + "}y")), "xy");
}

TEST(RtfReader, NonRtfIsShownAsPlainText)
{
    // One document is reused for every case, so each read must replace what the previous case
    // left.
    QTextDocument doc;
    const struct {
        QByteArray bytes;
        QString text;
    } cases[] = {
        {"just text\nwith {braces} and \\b", u"just text\nwith {braces} and \\b"_qs},
        {"caf\xc3\xa9 UTF-8", u"caf\u00E9 UTF-8"_qs},
        {"caf\xe9 Western", u"caf\u00E9 Western"_qs},
        {"no\x01 control\x1b characters\x7f", u"no control characters"_qs},
        {" {\\rtf1 not at the start}", u" {\\rtf1 not at the start}"_qs},
        {"", QString()},
    };
    for (const auto& c : cases) {
        const RtfReadResult r = readRtf(c.bytes, &doc);
        EXPECT_FALSE(r.wasRtf);
        EXPECT_EQ(doc.toPlainText(), c.text);
        EXPECT_EQ(rtfVisibleText(c.bytes), c.text);
    }
    EXPECT_TRUE(readRtf("{\\rtf1 x}", &doc).wasRtf);
}

TEST(RtfReader, LoadingReplacesTheDocumentAndLeavesNothingToUndo)
{
    QTextDocument doc;
    doc.setPlainText("old");
    QTextCursor(&doc).insertText("typed");
    ASSERT_TRUE(doc.isUndoAvailable());
    // Loading clears the undo stack but leaves undo enabled for later edits.
    readRtf(rtfBody("new"), &doc);
    EXPECT_EQ(doc.toPlainText(), "new");
    EXPECT_FALSE(doc.isUndoAvailable());
    EXPECT_TRUE(doc.isUndoRedoEnabled());
}
