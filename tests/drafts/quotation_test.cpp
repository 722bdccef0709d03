// The quotation a reply starts with: what it takes from a post, and its block read back
// through our RTF reader as it was written.
#include <gtest/gtest.h>

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include "drafts/quotation.h"
#include "platform/rtf/rtf.h"

namespace corvada {
namespace {

TEST(Quotation, TakesTheSelectionElseThePostsFirstParagraph) {
    const QString post = QStringLiteral("\n  \nFirst words here.  \nSecond paragraph.\n");
    struct Case {
        QString selection, quoted;
    } cases[] = {
        {"", "First words here."},
        {" \u2029 ", "First words here."},  // a selection of blanks quotes nothing of its own
        {"Second", "Second"},
        {"\u2029one\u2029\u2029two\u2029", "one\n\ntwo"},  // a selection's paragraphs, blank ends dropped
        {"a\r\nb", "a\nb"},
    };
    for (const Case& c : cases) EXPECT_EQ(quotedText(post, c.selection), c.quoted) << c.selection.toStdString();
    EXPECT_EQ(quotedText(" \n\t", ""), "");
}

struct Paragraph {
    QString text;
    double leftMargin;
    bool operator==(const Paragraph&) const = default;
};

std::vector<Paragraph> paragraphs(const QTextDocument& doc) {
    std::vector<Paragraph> out;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        out.push_back({b.text(), b.blockFormat().leftMargin()});
    return out;
}

TEST(Quotation, TheBlockReadsBackAsWritten) {
    struct Case {
        QString quoted, author, date, intro;
    } cases[] = {
        {"Plain words\n\nand {braces} \\ back\\slash", "ann", "14.12.26 05:40", "ann wrote on 14.12.26 05:40:"},
        {"Ünïcode — עברית 漢字 😀", "bob", "", "bob wrote:"},
        {"x", "--", "1.1.24", "A member who is not named wrote on 1.1.24:"},
        {"x", "", "", "A member who is not named wrote:"},
    };
    for (const Case& c : cases) {
        QTextDocument read;
        readRtf(quotationRtf(c.quoted, c.author, c.date), &read);
        std::vector<Paragraph> expected{{c.intro, 0}};
        for (const QString& line : c.quoted.split(u'\n')) expected.push_back({line, kQuoteIndent});
        expected.push_back({"", 0});
        EXPECT_EQ(paragraphs(read), expected) << c.quoted.toStdString();
        // The introduction is set apart in italics; the quoted words keep the text's own look.
        EXPECT_TRUE(read.begin().begin().fragment().charFormat().fontItalic());
        EXPECT_FALSE(read.begin().next().begin().fragment().charFormat().fontItalic());
    }
}

TEST(Quotation, InsertedMidParagraphItStandsApartAndTheCursorWaitsAfterIt) {
    QTextDocument doc;
    QTextCursor cursor(&doc);
    cursor.insertText(QStringLiteral("Before"));
    insertQuotation(cursor, QStringLiteral("quoted"), QStringLiteral("ann"), QStringLiteral("today"));
    cursor.insertText(QStringLiteral("my answer"));
    EXPECT_EQ(paragraphs(doc), (std::vector<Paragraph>{
                                   {"Before", 0}, {"ann wrote on today:", 0}, {"quoted", kQuoteIndent}, {"my answer", 0}}));
}

}  // namespace
}  // namespace corvada
