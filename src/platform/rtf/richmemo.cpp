#include "platform/rtf/richmemo.h"

#include <QPainter>

#include "platform/rtf/rtf.h"

#include <QAbstractTextDocumentLayout>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>

#include <algorithm>

namespace corvada {

RichMemo::RichMemo(QWidget* parent) : QTextEdit(parent)
{
    // Hovering over a link changes the mouse pointer, so moves must arrive without a button held.
    viewport()->setMouseTracking(true);
}

void RichMemo::loadRtf(const QByteArray& rtf)
{
    // A document read in is laid out the way a newly set one is: what shows first at once, the
    // rest from the top in steps between other events. Laid out as one change, a long post held
    // the window up for tens of milliseconds. With no page size nothing is laid out while it is
    // read; giving the page size back starts the layout in steps.
    QTextDocument* doc = document();
    const QSizeF page = doc->pageSize();
    doc->setPageSize(QSizeF(0, 0));
    // The palette's link colour keeps links readable on a dark desktop as on a light one.
    readRtf(rtf, doc, palette().color(QPalette::Link));
    // The cursor, left at the end by the reading, goes to the start before any layout: moved
    // from the end, it would have all the document laid out first.
    moveCursor(QTextCursor::Start);
    doc->setPageSize(page);
    // Two views' height laid out now: the scroll bar knows at once whether there is more below.
    doc->documentLayout()->hitTest(QPointF(0, 2.0 * viewport()->height()), Qt::FuzzyHit);
    ensureCursorVisible();
}

QByteArray RichMemo::rtf() const
{
    return writeRtf(*document());
}

int RichMemo::selStart() const
{
    return textCursor().selectionStart();
}

// Looks at the fragment that holds the character itself. (A cursor's charFormat() at a position
// describes the character before it, except at the start of a block, so it cannot be used here.)
bool RichMemo::isLinkAt(int index) const
{
    if (index < 0) return false;
    const QTextBlock block = document()->findBlock(index);
    if (!block.isValid()) return false;
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment f = it.fragment();
        if (index >= f.position() && index < f.position() + f.length()) return f.charFormat().isAnchor();
    }
    return false;  // the paragraph mark or past the end
}

QString RichMemo::textRange(int start, int length) const
{
    const int end = document()->characterCount() - 1;  // the final paragraph mark is not text
    start = std::clamp(start, 0, end);
    const int stop = std::clamp(start + std::max(length, 0), start, end);
    QTextCursor c(document());
    c.setPosition(start);
    c.setPosition(stop, QTextCursor::KeepAnchor);
    QString text = c.selectedText();
    text.replace(QChar::ParagraphSeparator, u'\n');
    text.replace(QChar::LineSeparator, u'\n');
    return text;
}

int RichMemo::characterAt(const QPoint& viewportPos) const
{
    const QPointF docPos = viewportPos + QPointF(horizontalScrollBar()->value(), verticalScrollBar()->value());
    const int boundary = document()->documentLayout()->hitTest(docPos, Qt::ExactHit);
    if (boundary < 0) return -1;
    // hitTest gives the nearest gap between characters: left of it lies the right half of the
    // character before.
    QTextCursor c(document());
    c.setPosition(boundary);
    const bool leftOfGap = viewportPos.x() < cursorRect(c).left() && !c.atBlockStart();
    return leftOfGap ? boundary - 1 : boundary;
}

void RichMemo::mouseReleaseEvent(QMouseEvent* e)
{
    QTextEdit::mouseReleaseEvent(e);
    if (e->button() != Qt::LeftButton || textCursor().hasSelection()) return;
    const int index = characterAt(e->position().toPoint());
    if (!isLinkAt(index)) return;
    // The caret goes just before the clicked character, which is inside the link.
    QTextCursor c = textCursor();
    c.setPosition(index);
    setTextCursor(c);
    emit linkAction();
}

void RichMemo::mouseMoveEvent(QMouseEvent* e)
{
    QTextEdit::mouseMoveEvent(e);
    const bool overLink = isLinkAt(characterAt(e->position().toPoint()));
    const Qt::CursorShape normal = isReadOnly() ? Qt::ArrowCursor : Qt::IBeamCursor;
    viewport()->setCursor(overLink ? Qt::PointingHandCursor : normal);
}

bool RichMemo::event(QEvent* e) {
    const bool done = QTextEdit::event(e);
    // A read-only view shows no caret, and the styles draw no focus on a text box's frame: the
    // view draws its frame in the highlight colour while it holds the focus.
    if (e->type() == QEvent::Paint && hasFocus()) {
        QPainter painter(this);
        QPen pen(palette().color(QPalette::Active, QPalette::Highlight), 2);
        pen.setJoinStyle(Qt::MiterJoin);
        painter.setPen(pen);
        painter.drawRect(QRectF(rect()).adjusted(1, 1, -1, -1));
    } else if (e->type() == QEvent::FocusIn || e->type() == QEvent::FocusOut) {
        update();
    }
    return done;
}

}  // namespace corvada
