#pragma once
// What the composer does to its document, without widgets: the formatting its toolbar applies,
// and the document as the RTF the draft file holds (written by our writer, read back by our
// reader to the same document).
#include <QByteArray>
#include <QImage>
#include <QString>

class QTextCursor;
class QTextDocument;

namespace corvada {

// Bold, italic and underline switch on for the selection (or what is typed next) unless all
// of it already has them, then off.
enum class CharStyle { Bold, Italic, Underline };
void toggleCharStyle(QTextCursor& cursor, CharStyle style);

// The paragraphs the cursor touches become items of a bulleted or numbered list, or leave it
// when they are items of such a list already.
enum class ListStyle { Bulleted, Numbered };
void toggleList(QTextCursor& cursor, ListStyle style);

// The paragraphs the cursor touches are set in as a quotation block, or back out of one.
void toggleQuotation(QTextCursor& cursor);
bool isQuotation(const QTextCursor& cursor);

// The selection becomes a link to address; without a selection the address is inserted as its
// own text. An address that is not a web or mail address is refused (false, nothing changes).
bool insertLink(QTextCursor& cursor, const QString& address);

// Inserts a picture at the cursor when the document's pictures, this one included, stay within
// what a reader shows of a post (its picture budget); false and nothing inserted otherwise.
bool insertPicture(QTextCursor& cursor, const QImage& image);
// The pixels the document's pictures take of that budget.
qint64 picturePixels(const QTextDocument& doc);
qint64 picturePixelBudget();

// The document as RTF, and an RTF (or plain) draft read into doc.
QByteArray composerRtf(const QTextDocument& doc);
void loadComposerRtf(const QByteArray& rtf, QTextDocument* doc);

}  // namespace corvada
