// Damaged, truncated and hostile documents: reading never crashes or hangs, and what can be
// read is shown. This program also runs under AddressSanitizer.
#include "platform/rtf/rtf.h"
#include "platform/rtf/rtfparser.h"
#include "rtf_test_util.h"

#include <QTextDocument>
#include <QTextImageFormat>

#include <zlib.h>

#include <random>

#include <gtest/gtest.h>

using namespace corvada;

namespace {

// A document as an editor writes it, using most of what the reader knows.
QByteArray realDocument()
{
    // The image is encoded once and embedded twice below: as hex inside \shppict, and as raw bytes
    // after \bin, whose count is the exact byte length. This way both picture paths of the reader
    // are read.
    const QByteArray png = test::encoded(test::sampleImage(3, 2, Qt::blue), "PNG");
    return "{\\rtf1\\ansi\\ansicpg1252\\deff0\\nouicompat\\deflang1033{\\fonttbl{\\f0\\fnil\\fcharset0 Calibri;}"
           "{\\f1\\fswiss\\fcharset204 Arial;}{\\f2\\fnil\\fcharset128 MS Mincho;}}\r\n"
           "{\\colortbl ;\\red0\\green0\\blue255;\\red192\\green0\\blue0;}\r\n"
           "{\\stylesheet{\\s0 Normal;}}{\\info{\\title Sample}{\\author Someone}}\r\n"
           "{\\*\\generator Riched20 10.0.19041}\\viewkind4\\uc1 \r\n"
           "\\pard\\sa200\\sl276\\slmult1\\qc\\b\\f0\\fs28\\lang9 Title\\b0\\par\r\n"
           "\\pard\\li720\\fi-360 caf\\'e9 {\\f1 \\'c0\\'e1} {\\f2 \\'82\\'a0} \\u1046?\\u-10179?\\u-8704? "
           "{\\i italic}\\tab{\\ul under}\\line {\\cf2 red} \\emdash\\~\\{x\\}\\par\r\n"
           "See {{\\field{\\*\\fldinst{HYPERLINK \"https://a.example/?q=1\" }}{\\fldrslt{\\ul\\cf1 the site}}}}"
           " and a picture {\\*\\shppict{\\pict{\\*\\picprop}\\pngblip\\picw3\\pich2\\picwgoal450\\pichgoal300\r\n" +
           png.toHex() + "\r\n}}{\\nonshppict{\\pict\\wmetafile8 0100}}\\par\r\n"
           "{\\pict\\pngblip\\bin" + QByteArray::number(png.size()) + " " + png + "} done\\par\r\n}\r\n";
}

// A displayed picture becomes U+FFFC in the document. Removing those characters makes the
// document's text comparable with rtfVisibleText.
QString shownText(const QTextDocument& doc) { return doc.toPlainText().remove(QChar::ObjectReplacementCharacter); }

// Reads bytes both ways and checks that they agree; returns the visible text.
QString readBothWays(const QByteArray& bytes)
{
    QTextDocument doc;
    readRtf(bytes, &doc);
    const QString visible = rtfVisibleText(bytes);
    // Only the first 200 input bytes are printed on a mismatch, which keeps messages short for the
    // 100000-brace cases.
    EXPECT_EQ(visible, shownText(doc)) << bytes.left(200).toStdString();
    return visible;
}

// A PNG whose header claims a huge image (with correct checksums, so decoders take it seriously).
QByteArray hugePngHeader()
{
    QByteArray ihdr("IHDR");
    // Width and height are both 60000, written most significant byte first.
    const quint32 side = 60000;
    for (int i = 0; i < 2; ++i)
        for (int shift = 24; shift >= 0; shift -= 8) ihdr.append(static_cast<char>(side >> shift));
    ihdr.append("\x08\x06\x00\x00\x00", 5);
    QByteArray png("\x89PNG\r\n\x1a\n\x00\x00\x00\x0d", 12);
    png += ihdr;
    // The checksum covers the chunk type and data but not the length, and is appended most
    // significant byte first. Nothing follows the header chunk, so there are no pixels to decode.
    const quint32 crc = static_cast<quint32>(crc32(0, reinterpret_cast<const Bytef*>(ihdr.constData()), ihdr.size()));
    for (int shift = 24; shift >= 0; shift -= 8) png.append(static_cast<char>(crc >> shift));
    return png;
}

// Records what the parser hands to its sink, so limits can be tested on rtf::Parser without a
// QTextDocument. Text runs are concatenated, each paragraph end adds a newline, and documentEnd
// calls are counted.
class RecordingSink : public rtf::Sink {
public:
    void text(const QString& t, const rtf::CharProps&) override { out += t; }
    void picture(const rtf::Picture& p, const rtf::CharProps&) override { pictures.push_back(p); }
    void paragraphEnd(const rtf::ParaProps&) override { out += u'\n'; }
    void documentEnd(const rtf::ParaProps&) override { ++ends; }
    QString out;
    std::vector<rtf::Picture> pictures;
    int ends = 0;
};

}  // namespace

TEST(RtfMalformed, TheSampleDocumentReadsWhole)
{
    QTextDocument doc;
    const RtfReadResult r = readRtf(realDocument(), &doc);
    EXPECT_TRUE(r.wasRtf);
    EXPECT_TRUE(r.warning.isEmpty()) << r.warning.toStdString();
    EXPECT_EQ(doc.toPlainText(), QStringLiteral("Title\ncaf\u00E9 \u0410\u0431 \u3042 \u0416\U0001F600 italic\tunder\n"
                                                "red \u2014 {x}\nSee the site and a picture \ufffc\n\ufffc done"));
}

TEST(RtfMalformed, EveryTruncationOfARealDocumentLoads)
{
    const QByteArray full = realDocument();
    // n runs up to and including the full size, so both the empty input and the whole document are
    // read.
    for (qsizetype n = 0; n <= full.size(); ++n) {
        const QByteArray prefix = full.left(n);
        QTextDocument doc;
        const RtfReadResult r = readRtf(prefix, &doc);
        // Only once the five bytes "{\rtf" are all present does the input count as RTF; prefixes
        // of 0 to 4 bytes do not.
        ASSERT_EQ(r.wasRtf, n >= 5) << n;
        ASSERT_EQ(rtfVisibleText(prefix), shownText(doc)) << n;
        // Cuts inside the document must warn. Prefixes missing only the closing brace and the
        // trailing line breaks at the very end are not required to.
        if (n > 5 && n < full.size() - 3) {
            EXPECT_FALSE(r.warning.isEmpty()) << n;
        }
    }
}

TEST(RtfMalformed, HostileInputsLoadAndShowWhatCanBeRead)
{
    // The hex form goes into a \pict group in the cases below, where the expected text shows
    // "[picture]" instead of an image.
    const QByteArray hugePngHex = hugePngHeader().toHex();
    const struct {
        const char* name;
        QByteArray rtf;
        QString text;
    } cases[] = {
        {"extra closing braces", "{\\rtf1 a}}}} b", "a"},
        {"groups never closed", "{\\rtf1 a{{{ b", "a b"},
        {"closing braces before anything", "{\\rtf1 }}}", ""},
        {"deep nesting", "{\\rtf1 start " + QByteArray(100000, '{') + "x" + QByteArray(100000, '}') + " end}",
         "start  end"},
        {"deep nesting never closed", "{\\rtf1 a" + QByteArray(100000, '{') + "x", "a"},
        {"nesting just inside the limit", "{\\rtf1 " + QByteArray(254, '{') + "deep" + QByteArray(254, '}') + "}", "deep"},
        {"huge numbers", "{\\rtf1 \\fs99999999999999999999 a\\u99999999999?b\\u-99999999999?c"
                         "\\li-2147483648\\fi99999999999\\cf4294967296\\f-5\\highlight-1\\uc2147483647 d}",
         u"a\uFFFDb\uFFFDcd"_qs},
        {"huge skip count", "{\\rtf1\\uc2147483647\\u233 abcdefghijklmnopqrstuvwxyz}", u"\u00E9qrstuvwxyz"_qs},
        {"bad hex", "{\\rtf1 a\\'zz b\\'4 c\\'}", "azz b c"},
        {"hex cut at the end", "{\\rtf1 a\\'e", "a"},
        {"lone backslash at the end", "{\\rtf1 abc\\", "abc"},
        {"only the signature", "{\\rtf", ""},
        {"bin longer than the input", "{\\rtf1 a\\bin99999999999 xyz}", "a"},
        {"bin in a picture longer than the input", "{\\rtf1 a{\\pict\\pngblip\\bin4294967295 short}b}", "a"},
        {"negative bin", "{\\rtf1 a\\bin-5 b}", "ab"},
        {"very long control word", "{\\rtf1 \\" + QByteArray(10000, 'a') + " x}", "x"},
        {"NUL and control bytes", QByteArray("{\\rtf1 a\0b\x01\x1f" "c}", 13), "abc"},
        {"stars everywhere", "{\\rtf1 {\\*\\*\\*}{\\*}{\\*\\par x}a\\*b}", "ab"},
        {"lone surrogates", "{\\rtf1 \\u-10179?\\par\\u-8704?}", u"\uFFFD\n\uFFFD"_qs},
        {"field without a result", "{\\rtf1 {\\field{\\*\\fldinst{HYPERLINK \"x\"}}} y}", " y"},
        {"result without a field", "{\\rtf1 {\\fldrslt x}}", "x"},
        {"font table never closed", "{\\rtf1{\\fonttbl{\\f0 Arial;}{\\f1 \\fcharset204 Broken", ""},
        {"colour table with a huge index", "{\\rtf1{\\colortbl;\\red999\\green-1\\blue300;}\\cf1 a\\cf99999 b}", "ab"},
        {"picture claiming a huge size", "{\\rtf1 a{\\pict\\pngblip\\picwgoal2147483647\\pichgoal-5 " +
                                             test::encoded(test::sampleImage(2, 2, Qt::red), "PNG").toHex() + "}b}",
         "ab"},
        {"picture header of a huge image", "{\\rtf1 a{\\pict\\pngblip " + hugePngHex + "}b}", "a[picture]b"},
        {"odd number of hex digits", "{\\rtf1 a{\\pict\\pngblip 89504}b}", "a[picture]b"},
        {"text after the document", "{\\rtf1 a}\\par more {\\b text}", "a"},
        // A formatting word between the halves of a character ends the run in the view; the
        // search text must split it the same way.
        {"surrogate pair split by bold", "{\\rtf1\\ansi A \\u-10179?\\b\\u-8704? B}", u"A \uFFFD\uFFFD B"_qs},
        {"double-byte character split by a colour",
         "{\\rtf1\\ansi{\\fonttbl{\\f0\\fcharset129 Gulim;}}\\f0 \\'c7\\cb1\\'d1}", u"\uFFFD\uFFFD"_qs},
        {"plain text with a frame marker", "a\xef\xb7\x90" "b", u"a\uFFFDb"_qs},
    };
    for (const auto& c : cases) {
        QTextDocument doc;
        readRtf(c.rtf, &doc);
        EXPECT_EQ(shownText(doc), c.text) << c.name;
        EXPECT_EQ(readBothWays(c.rtf), c.text) << c.name;
    }
}

TEST(RtfMalformed, PicturesOfHugeSizeAreShownAtABoundedSize)
{
    const QByteArray hex = test::encoded(test::sampleImage(2, 2, Qt::red), "PNG").toHex();
    QTextDocument doc;
    // Goal sizes of INT_MAX and a huge scale are applied to a 2x2 image. The checks only require a
    // positive width and at most 16384 per side, not an exact size.
    readRtf("{\\rtf1 {\\pict\\pngblip\\picwgoal2147483647\\pichgoal2147483647\\picscalex99999 " + hex + "}}", &doc);
    // The picture is the document's first character, so its format is at position 0.
    const QTextImageFormat f = test::formatAt(doc, 0).toImageFormat();
    ASSERT_TRUE(f.isValid());
    EXPECT_GT(f.width(), 0);
    EXPECT_LE(f.width(), 16384);
    EXPECT_LE(f.height(), 16384);
}

TEST(RtfMalformed, LimitsStopReadingAndSayWhy)
{
    // The outer \rtf1 group counts toward depth 4, so in the depth case only the group holding e
    // is dropped, and f after it still reads. At most 10 characters are kept across all runs. The
    // fourth \par stops reading, so "e" never arrives.
    rtf::Limits small;
    small.maxDepth = 4;
    small.maxChars = 10;
    small.maxParagraphs = 3;
    small.maxPictureBytes = 8;
    const struct {
        const char* name;
        QByteArray rtf;
        QString text;
        bool warns;
    } cases[] = {
        {"depth", "{\\rtf1 a{b{c{d{e}}}}f}", "abcdf", true},
        {"characters", "{\\rtf1 0123456789abcdef}", "0123456789", true},
        {"characters over several runs", "{\\rtf1 01234{\\b 56789}abcdef}", "0123456789", true},
        {"paragraphs", "{\\rtf1 a\\par b\\par c\\par d\\par e}", "a\nb\nc\nd", true},
        {"within every limit", "{\\rtf1 a{b{c}}\\par d}", "abc\nd", false},
    };
    for (const auto& c : cases) {
        RecordingSink sink;
        rtf::Parser parser(sink, small);
        const QString warning = parser.parse(std::string_view(c.rtf.constData(), c.rtf.size()));
        EXPECT_EQ(sink.out, c.text) << c.name;
        EXPECT_EQ(!warning.isEmpty(), c.warns) << c.name << ": " << warning.toStdString();
        // documentEnd arrives exactly once, even when a limit stopped the reading.
        EXPECT_EQ(sink.ends, 1) << c.name;
    }

    RecordingSink sink;
    rtf::Parser parser(sink, small);
    // With maxPictureBytes 8, ten hex-encoded bytes and nine \bin bytes both exceed the limit and
    // are marked truncated. Two bytes fit and are kept as decoded binary.
    parser.parse("{\\rtf1 {\\pict\\pngblip 00112233445566778899}{\\pict\\jpegblip\\bin9 123456789}{\\pict\\pngblip 0011}}");
    ASSERT_EQ(sink.pictures.size(), 3u);
    EXPECT_TRUE(sink.pictures[0].truncated);
    EXPECT_TRUE(sink.pictures[1].truncated);
    EXPECT_FALSE(sink.pictures[2].truncated);
    EXPECT_EQ(sink.pictures[2].data, QByteArray("\x00\x11", 2));
}

TEST(RtfMalformed, RandomDamageToARealDocumentNeverBreaksTheReader)
{
    const QByteArray full = realDocument();
    // Edits use bytes that matter to the parser: braces, backslash, apostrophe, star, digits, hex
    // letters, u, minus, semicolon, spaces, line breaks and high bytes. This makes the damage land
    // on syntax, not only on text.
    const QByteArray alphabet = "{}\\'*0123456789abcdefu-; \r\n\x80\xff";
    // A fixed seed makes every run apply the same damage, so a reported round can be reproduced.
    std::mt19937 random(20240611);
    for (int round = 0; round < 3000; ++round) {
        QByteArray damaged = full;
        const int edits = 1 + static_cast<int>(random() % 8);
        for (int e = 0; e < edits && !damaged.isEmpty(); ++e) {
            // Positions are taken modulo the current size, which changes with each edit. The loop
            // stops early if removals empty the data.
            const qsizetype at = static_cast<qsizetype>(random() % static_cast<unsigned>(damaged.size()));
            const char ch = alphabet[static_cast<qsizetype>(random() % static_cast<unsigned>(alphabet.size()))];
            switch (random() % 3) {
            case 0: damaged[at] = ch; break;
            case 1: damaged.insert(at, ch); break;
            // Removals take 1 to 16 bytes; QByteArray::remove stops at the end of the data.
            default: damaged.remove(at, 1 + static_cast<qsizetype>(random() % 16)); break;
            }
        }
        readBothWays(damaged);
        // The write-and-reread check only runs while the damaged input still starts with the RTF
        // signature.
        if (damaged.startsWith("{\\rtf")) {
            // Whatever was read, writing it gives RTF that reads back to the same, and writing that
            // again changes nothing.
            QTextDocument doc, back;
            readRtf(damaged, &doc);
            const QByteArray written = writeRtf(doc);
            readRtf(written, &back);
            EXPECT_EQ(back.toPlainText(), doc.toPlainText());
            // Writing must reach a fixed point: a second write gives identical bytes. A difference
            // would mean the reader interprets the writer's own output differently.
            EXPECT_EQ(writeRtf(back), written);
        }
        // The test stops at the first failing round and prints the round number and the damaged
        // bytes. HasFailure also sees failures raised inside readBothWays.
        if (::testing::Test::HasFailure()) FAIL() << "round " << round << ": " << damaged.toStdString();
    }
}
