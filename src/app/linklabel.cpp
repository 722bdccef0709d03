#include "app/linklabel.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>

#include "app/linklabelaccessible.h"

namespace corvada {

LinkLabel::LinkLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {
    installLinkLabelAccessibility();
    setLinkLook(true);
}

void LinkLabel::setLinkLook(bool on) {
    linkLook_ = on;
    QFont f = font();
    f.setUnderline(on);
    setFont(f);
    // The palette's link colour, so the label stays readable on a dark desktop and follows a
    // change of theme.
    setForegroundRole(on ? QPalette::Link : QPalette::WindowText);
    if (on)
        setCursor(Qt::PointingHandCursor);
    else
        unsetCursor();
    // A link is a tab stop like a button; a click gives it no focus, so the mouse changes
    // nothing. Plain text is no stop.
    setFocusPolicy(on ? Qt::TabFocus : Qt::NoFocus);
}

void LinkLabel::mousePressEvent(QMouseEvent* e) {
    clickArmed_ = e->button() == Qt::LeftButton;
    emit pressed(e->button());
    e->accept();
}

void LinkLabel::mouseReleaseEvent(QMouseEvent* e) {
    const Qt::MouseButton button = e->button();
    // A release dragged off the label is not a click, as with a push button.
    // The release that ends a double click is no second click.
    const bool inside = rect().contains(e->position().toPoint());
    const bool click = button == Qt::LeftButton && inside && clickArmed_;
    clickArmed_ = false;
    emit released(button);
    if (click) emit clicked();
    e->accept();
}

void LinkLabel::mouseDoubleClickEvent(QMouseEvent* e) {
    clickArmed_ = false;
    emit pressed(e->button());
    if (e->button() == Qt::LeftButton) emit doubleClicked();
    e->accept();
}

void LinkLabel::keyPressEvent(QKeyEvent* e) {
    const bool plain = (e->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    switch (e->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        if (plain && !e->isAutoRepeat()) {
            emit clicked();
            emit keyActivated();
            e->accept();
            return;
        }
        break;
    default:
        break;
    }
    QLabel::keyPressEvent(e);
}

void LinkLabel::paintEvent(QPaintEvent* e) {
    QLabel::paintEvent(e);
    if (!hasFocus()) return;
    // The style's own focus frame, as buttons draw it, around the whole label.
    QPainter painter(this);
    QStyleOptionFocusRect option;
    option.initFrom(this);
    option.backgroundColor = palette().color(backgroundRole());
    style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
}

}  // namespace corvada
