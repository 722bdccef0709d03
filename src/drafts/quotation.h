#pragma once
// The quotation a reply starts with: what is quoted from a post, and the block the composer
// inserts for it (a line naming the author and date, then the quoted paragraphs set in as a
// block quote, then an empty paragraph to write in). No widgets: the composer only inserts it.
#include <QByteArray>
#include <QString>

class QTextCursor;

namespace corvada {

// How far a quoted paragraph is set in, in pixels (a whole number of twips in RTF).
inline constexpr double kQuoteIndent = 24.0;

// What a quotation takes from a post: the selection when it holds any visible text, else the
// post's first paragraph with visible text; blank lines at both ends dropped.
QString quotedText(const QString& postText, const QString& selection);

// Inserts the quotation block at the cursor and leaves the cursor in the empty paragraph after
// it. author is as the index lists it ("" or containing "--": not named); dateText as the
// posts list shows the post's date ("" when it has none).
void insertQuotation(QTextCursor& cursor, const QString& quoted, const QString& author, const QString& dateText);

// The quotation block as an RTF document of its own, written by our RTF writer.
QByteArray quotationRtf(const QString& quoted, const QString& author, const QString& dateText);

}  // namespace corvada
