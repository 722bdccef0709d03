/*
 * Implements the composer toolbar's actions and the draft's RTF on a QTextDocument, through a
 * QTextCursor. Each toggle first reads the current state (selectionHas, isStyle, isQuotation) and
 * then applies the opposite. List and quotation changes are wrapped in one edit block, so a single
 * undo reverts them. Pictures become document image resources named "composer:N", and their total
 * pixels, counted by picturePixels, are held to the RTF reader's picture limit.
 */
#include "drafts/composerdocument.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextImageFormat>
#include <QTextList>
#include <QUrl>

#include "drafts/quotation.h"
#include "platform/rtf/rtf.h"
#include "platform/rtf/rtfparser.h"

namespace corvada {
namespace {

bool has(const QTextCharFormat& f, CharStyle style)
{
    switch (style) {
    // Any weight above Medium counts as bold, so DemiBold text is treated as already bold.
    case CharStyle::Bold: return f.fontWeight() > QFont::Medium;
    case CharStyle::Italic: return f.fontItalic();
    case CharStyle::Underline: return f.fontUnderline();
    }
    return false;
}

// Whether every character of the selection has the style (the format typed next without one).
bool selectionHas(const QTextCursor& cursor, CharStyle style)
{
    // Without a selection the cursor's format is the one text typed next gets.
    if (!cursor.hasSelection()) return has(cursor.charFormat(), style);
    const QTextDocument* doc = cursor.document();
    for (QTextBlock b = doc->findBlock(cursor.selectionStart()); b.isValid(); b = b.next()) {
        if (b.position() >= cursor.selectionEnd()) break;
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            const int end = f.position() + f.length();
            // Fragments only partly inside the selection count, and those wholly outside are
            // skipped.
            if (end <= cursor.selectionStart() || f.position() >= cursor.selectionEnd()) continue;
            if (!has(f.charFormat(), style)) return false;
        }
    }
    return true;
}

bool isStyle(const QTextList* list, ListStyle style)
{
    if (list == nullptr) return false;
    const QTextListFormat::Style s = list->format().style();
    // Any style other than decimal counts as bulleted, so a square-bullet list is a Bulleted list
    // here.
    return style == ListStyle::Numbered ? s == QTextListFormat::ListDecimal : s != QTextListFormat::ListDecimal;
}

bool isWebOrMailAddress(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    // A mailto address needs a path and a web address a host; fromUserInput turns a bare host into
    // an http URL, which passes.
    if (scheme == QLatin1String("mailto")) return !url.path().isEmpty();
    return (scheme == QLatin1String("http") || scheme == QLatin1String("https")) && !url.host().isEmpty();
}

}  // namespace

void toggleCharStyle(QTextCursor& cursor, CharStyle style)
{
    // The style goes on when any selected character lacks it: a half-bold selection becomes all
    // bold.
    const bool on = !selectionHas(cursor, style);
    QTextCharFormat f;
    switch (style) {
    case CharStyle::Bold: f.setFontWeight(on ? QFont::Bold : QFont::Normal); break;
    case CharStyle::Italic: f.setFontItalic(on); break;
    case CharStyle::Underline: f.setFontUnderline(on); break;
    }
    // Merging changes only the property set above and leaves the font, colour and links as they
    // are.
    cursor.mergeCharFormat(f);
}

void toggleList(QTextCursor& cursor, ListStyle style)
{
    cursor.beginEditBlock();
    // Paragraphs leave only a list of the same kind: toggling Numbered inside a bulleted list
    // creates a numbered list instead.
    if (isStyle(cursor.currentList(), style)) {
        // Leaving the list: every touched paragraph is a plain paragraph again.
        const QTextDocument* doc = cursor.document();
        const int end = cursor.selectionEnd();
        // Comparing with <= includes the paragraph where the selection ends, even when it ends at
        // that paragraph's first character.
        for (QTextBlock b = doc->findBlock(cursor.selectionStart()); b.isValid() && b.position() <= end;
             b = b.next()) {
            if (QTextList* list = b.textList()) list->remove(b);
            QTextCursor c(b);
            QTextBlockFormat f = b.blockFormat();
            // The indent is reset so former items do not keep the list's indentation.
            f.setIndent(0);
            c.setBlockFormat(f);
        }
    } else {
        QTextListFormat f;
        f.setStyle(style == ListStyle::Numbered ? QTextListFormat::ListDecimal : QTextListFormat::ListDisc);
        f.setIndent(1);
        cursor.createList(f);
    }
    cursor.endEditBlock();
}

bool isQuotation(const QTextCursor& cursor)
{
    // A margin of at least one quote indent counts, so nested quotations at twice the indent count
    // too.
    return cursor.blockFormat().leftMargin() >= kQuoteIndent;
}

void toggleQuotation(QTextCursor& cursor)
{
    const bool out = isQuotation(cursor);
    const QTextDocument* doc = cursor.document();
    const int end = cursor.selectionEnd();
    cursor.beginEditBlock();
    for (QTextBlock b = doc->findBlock(cursor.selectionStart()); b.isValid() && b.position() <= end; b = b.next()) {
        QTextBlockFormat f = b.blockFormat();
        // out is decided once from the cursor's paragraph, so every touched paragraph moves the
        // same way; a margin of half an indent moved out becomes 0.
        f.setLeftMargin(out ? std::max(0.0, f.leftMargin() - kQuoteIndent) : f.leftMargin() + kQuoteIndent);
        QTextCursor(b).setBlockFormat(f);
    }
    cursor.endEditBlock();
}

bool insertLink(QTextCursor& cursor, const QString& address)
{
    const QUrl url = QUrl::fromUserInput(address.trimmed());
    if (!url.isValid() || !isWebOrMailAddress(url)) return false;
    const QString href = url.toString(QUrl::FullyEncoded);
    QTextCharFormat f;
    f.setAnchor(true);
    f.setAnchorHref(href);
    f.setFontUnderline(true);
    f.setForeground(QColor(0, 0, 255));
    if (cursor.hasSelection()) {
        cursor.mergeCharFormat(f);
        // Moving to the selection's end collapses it, so the format reset below applies to what is
        // typed after the link.
        cursor.setPosition(cursor.selectionEnd());
    } else {
        QTextCharFormat typed = cursor.charFormat();
        typed.merge(f);
        // The inserted address keeps the format already in use at the cursor, with the link's
        // properties merged over it.
        cursor.insertText(address.trimmed(), typed);
    }
    // What is typed after a link is not part of it.
    QTextCharFormat after = cursor.charFormat();
    after.setAnchor(false);
    after.setAnchorHref(QString());
    after.setFontUnderline(false);
    after.clearForeground();
    // Replaces the typing format, dropping the anchor, underline and colour the link gave it.
    cursor.setCharFormat(after);
    return true;
}

qint64 picturePixelBudget()
{
    // The same limit the RTF reader's default Limits carry, so the composer accepts no more
    // picture pixels than that reader allows.
    return rtf::Limits{}.maxPicturePixels;
}

qint64 picturePixels(const QTextDocument& doc)
{
    qint64 pixels = 0;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat f = it.fragment().charFormat();
            if (!f.isImageFormat()) continue;
            const QVariant v = doc.resource(QTextDocument::ImageResource, QUrl(f.toImageFormat().name()));
            const QImage image = v.value<QImage>();
            // A fragment of length 2 holds two image characters of one picture, which are counted
            // twice; a missing resource gives a null image and adds 0.
            pixels += qint64(image.width()) * image.height() * it.fragment().length();
        }
    }
    return pixels;
}

bool insertPicture(QTextCursor& cursor, const QImage& image)
{
    if (image.isNull()) return false;
    QTextDocument* doc = cursor.document();
    const qint64 pixels = qint64(image.width()) * image.height();
    // Refused only when the total would exceed the budget; reaching it exactly is allowed.
    if (picturePixels(*doc) + pixels > picturePixelBudget()) return false;
    // A name no other picture of the document has, also after pictures were deleted.
    int n = 1;
    QString name;
    // Tries composer:1, composer:2 and upward; a deleted picture's resource stays in the document,
    // so its name is skipped.
    do {
        name = QStringLiteral("composer:%1").arg(n++);
    } while (doc->resource(QTextDocument::ImageResource, QUrl(name)).isValid());
    doc->addResource(QTextDocument::ImageResource, QUrl(name), image);
    QTextImageFormat f;
    f.setName(name);
    // The picture is shown at its own pixel size.
    f.setWidth(image.width());
    f.setHeight(image.height());
    cursor.insertImage(f);
    return true;
}

QByteArray composerRtf(const QTextDocument& doc)
{
    return writeRtf(doc);
}

void loadComposerRtf(const QByteArray& rtf, QTextDocument* doc)
{
    readRtf(rtf, doc);
}

}  // namespace corvada
