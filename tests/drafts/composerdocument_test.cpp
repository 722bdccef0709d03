// The composer's document as RTF: what our writer makes of it our reader reads back to the same
// document, and AbiWord converts to the same text.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextImageFormat>
#include <QTextList>
#include <QUrl>

#include <functional>

#include "drafts/composerdocument.h"
#include "drafts/quotation.h"

namespace corvada {
namespace {

// What a member sees of a document: per paragraph its list, quotation indent and text, per run
// the look, the link and the picture.
QString shape(const QTextDocument& doc) {
    // Every block becomes one line, "[indent N", then its list style, list indent and item number
    // if it is in a list, then "]"; each fragment follows in braces with b, i and u flags, a link
    // target, and either its text or a picture summary.
    QString out;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        const QTextList* list = b.textList();
        out += QStringLiteral("[indent %1").arg(b.blockFormat().leftMargin());
        if (list)
            out += QStringLiteral(" list %1 level %2 item %3")
                       .arg(list->format().style())
                       .arg(list->format().indent())
                       .arg(list->itemNumber(b));
        out += u']';
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat f = it.fragment().charFormat();
            out += u'{';
            // Anything heavier than Medium counts as bold, so a writer or reader that turns Bold
            // into DemiBold still matches.
            if (f.fontWeight() > QFont::Medium) out += u'b';
            if (f.fontItalic()) out += u'i';
            if (f.fontUnderline()) out += u'u';
            if (f.isAnchor()) out += QStringLiteral(" <%1>").arg(f.anchorHref());
            // A picture shows its stored size, its shown size and its top-left pixel in hex, so a
            // picture that is swapped, rescaled or recoloured on the way changes the line.
            if (f.isImageFormat()) {
                const QTextImageFormat p = f.toImageFormat();
                // The pixels are looked up in the document's resources under the name the image
                // format carries; a name the reader fails to register yields an empty image.
                const QImage image = doc.resource(QTextDocument::ImageResource, QUrl(p.name())).value<QImage>();
                out += QStringLiteral(" picture %1x%2 shown %3x%4 corner %5")
                           .arg(image.width())
                           .arg(image.height())
                           .arg(p.width())
                           .arg(p.height())
                           .arg(image.pixel(0, 0), 0, 16);
            } else {
                // Only text fragments print their text; a picture's placeholder character is never
                // printed.
                out += u' ' + it.fragment().text();
            }
            out += u'}';
        }
        out += u'\n';
    }
    return out;
}

void type(QTextCursor& c, const QString& text) { c.insertText(text); }

// Anchor at from and position at to, so the selection covers [from, to).
void select(QTextCursor& c, int from, int to) {
    c.setPosition(from);
    c.setPosition(to, QTextCursor::KeepAnchor);
}

QImage picture(int w, int h, QColor color) {
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(color);
    return image;
}

struct Case {
    const char* name;
    std::function<void(QTextCursor&)> compose;
};

// Each case composes one document through the editing functions; both the round-trip test and the
// AbiWord test run all of them.
const Case kCases[] = {
    {"looks",
     [](QTextCursor& c) {
         type(c, "plain bold italic underlined all");
         // In "plain bold italic underlined all", 6–10 is "bold", 11–17 "italic", 18–28
         // "underlined", and 29–32 "all" gets all three looks in turn.
         for (auto [from, to, style] : {std::tuple{6, 10, CharStyle::Bold}, {11, 17, CharStyle::Italic},
                                        {18, 28, CharStyle::Underline}, {29, 32, CharStyle::Bold},
                                        {29, 32, CharStyle::Italic}, {29, 32, CharStyle::Underline}}) {
             select(c, from, to);
             toggleCharStyle(c, style);
         }
     }},
    {"style typed next",
     [](QTextCursor& c) {
         // With no selection the toggle applies to what is typed next; the second toggle switches
         // bold off again before the plain run.
         toggleCharStyle(c, CharStyle::Bold);
         type(c, "strong ");
         toggleCharStyle(c, CharStyle::Bold);
         type(c, "then plain — ünï 漢字 {\\}");
     }},
    {"bulleted and numbered lists",
     [](QTextCursor& c) {
         type(c, "Before");
         c.insertBlock();
         type(c, "one");
         toggleList(c, ListStyle::Bulleted);
         c.insertBlock();
         type(c, "two");
         c.insertBlock();
         toggleList(c, ListStyle::Bulleted);  // leaves the list
         type(c, "between");
         c.insertBlock();
         type(c, "first");
         // Starts a numbered list on "first"; the blocks inserted after it stay in that list,
         // giving items 1, 2 and 3.
         toggleList(c, ListStyle::Numbered);
         c.insertBlock();
         type(c, "second");
         c.insertBlock();
         type(c, "third");
     }},
    {"a list the document ends in",
     [](QTextCursor& c) {
         // The document ends inside a list, so the last block is a list item with nothing after
         // it.
         type(c, "only item");
         toggleList(c, ListStyle::Numbered);
     }},
    {"links",
     [](QTextCursor& c) {
         type(c, "see the site here");
         select(c, 4, 12);
         // Wraps "the site" (positions 4–12) in a link whose address holds &, = and quotes, which
         // the writer must escape and the reader must restore.
         ASSERT_TRUE(insertLink(c, "https://example.org/a?b=c&d=\"e\""));
         c.movePosition(QTextCursor::End);
         type(c, " or ");
         ASSERT_TRUE(insertLink(c, "mailto:someone@example.org"));
         type(c, " after");
     }},
    {"quotation block",
     [](QTextCursor& c) {
         // The arguments are the quoted text, a name and a date string; typing continues after the
         // quotation.
         insertQuotation(c, "quoted line\nsecond quoted", "ann", "14.12.26");
         type(c, "my answer");
         c.insertBlock();
         type(c, "set in by hand");
         toggleQuotation(c);
     }},
    {"pictures",
     [](QTextCursor& c) {
         type(c, "a ");
         // Two pictures share one paragraph with text around them; a third sits alone in a block
         // that is then turned into a bulleted item.
         ASSERT_TRUE(insertPicture(c, picture(3, 2, Qt::red)));
         type(c, " and ");
         ASSERT_TRUE(insertPicture(c, picture(40, 30, QColor(0x11, 0x22, 0x33))));
         c.insertBlock();
         ASSERT_TRUE(insertPicture(c, picture(5, 5, Qt::green)));
         toggleList(c, ListStyle::Bulleted);
     }},
};

TEST(ComposerDocument, RoundTripsThroughOurWriterAndReader) {
    for (const Case& c : kCases) {
        QTextDocument composed;
        QTextCursor cursor(&composed);
        c.compose(cursor);
        const QByteArray rtf = composerRtf(composed);
        QTextDocument read;
        loadComposerRtf(rtf, &read);
        // The shapes are compared as std::string so a failure prints both texts.
        EXPECT_EQ(shape(read).toStdString(), shape(composed).toStdString()) << c.name;
        // Read back and written again, it is the same file: nothing drifts from save to save.
        EXPECT_EQ(composerRtf(read), rtf) << c.name;
    }
}

// Each toggle switches a look on unless the whole selection already has it, in which case it
// switches it off.
TEST(ComposerDocument, TogglesSwitchOffWhatTheWholeSelectionHas) {
    QTextDocument doc;
    QTextCursor c(&doc);
    type(c, "ab");
    select(c, 0, 1);
    toggleCharStyle(c, CharStyle::Bold);
    select(c, 0, 2);
    toggleCharStyle(c, CharStyle::Bold);  // partly bold: all of it becomes bold
    EXPECT_EQ(shape(doc), "[indent 0]{b ab}\n");
    toggleCharStyle(c, CharStyle::Bold);
    EXPECT_EQ(shape(doc), "[indent 0]{ ab}\n");

    // Toggled on and off again, the block returns to indent 0 with no other change.
    toggleQuotation(c);
    EXPECT_TRUE(isQuotation(c));
    toggleQuotation(c);
    EXPECT_EQ(shape(doc), "[indent 0]{ ab}\n");

    toggleList(c, ListStyle::Bulleted);
    toggleList(c, ListStyle::Numbered);  // another kind of list replaces it
    ASSERT_NE(c.currentList(), nullptr);
    // Numbered maps to decimal numbering.
    EXPECT_EQ(c.currentList()->format().style(), QTextListFormat::ListDecimal);
}

TEST(ComposerDocument, RefusesLinksThatAreNoWebOrMailAddress) {
    // Empty, javascript:, file: and an http address with no host are all refused, and nothing at
    // all is inserted.
    for (const char* address : {"", "javascript:alert(1)", "file:///etc/passwd", "http://"}) {
        QTextDocument doc;
        QTextCursor c(&doc);
        EXPECT_FALSE(insertLink(c, address)) << address;
        EXPECT_TRUE(doc.isEmpty()) << address;
    }
}

TEST(ComposerDocument, KeepsPicturesWithinTheBudget) {
    QTextDocument doc;
    QTextCursor c(&doc);
    const int side = 3000;  // 9 megapixels: two fit the budget, a third does not
    ASSERT_TRUE(insertPicture(c, picture(side, side, Qt::blue)));
    ASSERT_TRUE(insertPicture(c, picture(side, side, Qt::blue)));
    EXPECT_FALSE(insertPicture(c, picture(side, side, Qt::blue)));
    // Two 3000×3000 pictures count 18,000,000 pixels; the refused third adds nothing.
    EXPECT_EQ(picturePixels(doc), 2LL * side * side);
    // After the refusal, a 100×100 picture (10,000 pixels) still fits the budget that is left.
    EXPECT_TRUE(insertPicture(c, picture(100, 100, Qt::blue)));  // a small one still fits
}

// AbiWord, headless, converts what we write to the text the composer shows.
TEST(ComposerDocument, AbiWordConvertsItToTheSameText) {
    const QString abiword = QStandardPaths::findExecutable(QStringLiteral("abiword"));
    // AbiWord is looked up on PATH; without it the test is skipped instead of failed.
    if (abiword.isEmpty()) GTEST_SKIP() << "abiword is not installed";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const Case& c : kCases) {
        QTextDocument composed;
        QTextCursor cursor(&composed);
        c.compose(cursor);
        const QString in = dir.filePath(QStringLiteral("in.rtf"));
        const QString out = dir.filePath(QStringLiteral("out.txt"));
        // Removing the old output means a conversion that writes nothing cannot pass with the
        // previous case's text.
        QFile::remove(out);
        QFile file(in);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(composerRtf(composed));
        file.close();
        QProcess p;
        p.setProcessEnvironment(QProcessEnvironment::systemEnvironment());
        // Converts in.rtf to plain text written to out.txt.
        p.start(abiword, {QStringLiteral("--to=txt"), QStringLiteral("--to-name=") + out, in});
        ASSERT_TRUE(p.waitForFinished(60000)) << c.name;
        QFile converted(out);
        ASSERT_TRUE(converted.open(QIODevice::ReadOnly)) << c.name << p.readAllStandardError().toStdString();
        QString text = QString::fromUtf8(converted.readAll());
        QString ours = composed.toPlainText();
        // Pictures are placeholder characters in our plain text but not in AbiWord's, so they are
        // removed; both sides are trimmed of the surrounding whitespace before they are compared.
        ours.remove(QChar::ObjectReplacementCharacter);
        EXPECT_EQ(text.trimmed().toStdString(), ours.trimmed().toStdString()) << c.name;
    }
}

}  // namespace
}  // namespace corvada
