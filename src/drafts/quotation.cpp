/*
 * Builds a reply's quotation. quotedText picks what to quote from the selection or the post.
 * insertQuotation writes an italic introduction, the quoted paragraphs indented by kQuoteIndent
 * and a trailing plain paragraph, all as one undo step. quotationRtf runs the same insertion on a
 * fresh document and passes it to writeRtf, so the composer and the RTF share one layout.
 */
#include "drafts/quotation.h"

#include <QRegularExpression>
#include <QStringList>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>

#include "platform/rtf/rtf.h"
#include "platform/translation.h"

namespace corvada {
namespace {

// Paragraphs of plain text or of a selection (Qt ends a selection's paragraphs with U+2029).
QStringList paragraphsOf(const QString& text) {
    // Static, so the pattern is built once. CR LF is the first alternative, so it splits once
    // instead of leaving an empty paragraph.
    static const QRegularExpression breaks(QStringLiteral("\r\n|[\r\n\u2028\u2029]"));
    return text.split(breaks);
}

bool isBlank(const QString& line) { return line.trimmed().isEmpty(); }

// Only the ends are trimmed, so blank lines inside stay: {"", "a", "", "b", " "} gives {"a", "",
// "b"}.
QStringList withoutBlankEnds(QStringList lines) {
    while (!lines.isEmpty() && isBlank(lines.front())) lines.pop_front();
    while (!lines.isEmpty() && isBlank(lines.back())) lines.pop_back();
    return lines;
}

QString introduction(const QString& author, const QString& dateText) {
    // An author containing "--" is treated as blank, so the introduction leaves the author
    // unnamed.
    const bool named = !author.trimmed().isEmpty() && !author.contains(QLatin1String("--"));
    std::string text;
    // Named and dated together choose one of four sentences; the author is trimmed and the date is
    // used as given.
    if (named && !dateText.isEmpty())
        text = withValues(translated("Quotation", "%1 wrote on %2:"), {author.trimmed().toStdString(), dateText.toStdString()});
    else if (named)
        text = withValues(translated("Quotation", "%1 wrote:"), {author.trimmed().toStdString()});
    else if (!dateText.isEmpty())
        text = withValues(translated("Quotation", "A member who is not named wrote on %1:"), {dateText.toStdString()});
    else
        text = translated("Quotation", "A member who is not named wrote:");
    return QString::fromStdString(text);
}

}  // namespace

QString quotedText(const QString& postText, const QString& selection) {
    const QStringList selected = withoutBlankEnds(paragraphsOf(selection));
    // The selection's paragraphs are joined with LF; a selection holding only blanks counts as
    // none.
    if (!selected.isEmpty()) return selected.join(u'\n');
    for (const QString& paragraph : paragraphsOf(postText))
        if (!isBlank(paragraph)) return paragraph.trimmed();
    return {};
}

void insertQuotation(QTextCursor& cursor, const QString& quoted, const QString& author, const QString& dateText) {
    // Formats are taken from the cursor, so the quote follows the surrounding paragraph, and the
    // indent is added to its current left margin.
    const QTextBlockFormat normal = cursor.blockFormat();
    QTextBlockFormat quote = normal;
    quote.setLeftMargin(normal.leftMargin() + kQuoteIndent);
    const QTextCharFormat text = cursor.charFormat();
    QTextCharFormat intro = text;
    intro.setFontItalic(true);

    cursor.beginEditBlock();
    // The block starts a paragraph of its own, also in the middle of one.
    if (!cursor.atBlockStart()) cursor.insertBlock(normal, text);
    cursor.insertText(introduction(author, dateText), intro);
    for (const QString& paragraph : withoutBlankEnds(paragraphsOf(quoted))) {
        // Each quoted paragraph gets its own indented block. The introduction stays in the
        // unindented block before them.
        cursor.insertBlock(quote, text);
        cursor.insertText(paragraph, text);
    }
    // The closing block returns to the normal format, and the cursor stays in it for the user to
    // type.
    cursor.insertBlock(normal, text);
    cursor.endEditBlock();
}

QByteArray quotationRtf(const QString& quoted, const QString& author, const QString& dateText) {
    QTextDocument doc;
    QTextCursor cursor(&doc);
    // A fresh document's cursor is at block start, so no leading empty paragraph is added.
    insertQuotation(cursor, quoted, author, dateText);
    return writeRtf(doc);
}

}  // namespace corvada
