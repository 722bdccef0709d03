#include "app/linklabel.h"

#include <QMouseEvent>

namespace corvada {

LinkLabel::LinkLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {
    setLinkLook(true);
}

void LinkLabel::setLinkLook(bool on) {
    linkLook_ = on;
    QFont f = font();
    f.setUnderline(on);
    setFont(f);
    QPalette p = palette();
    if (on)
        p.setColor(QPalette::WindowText, QColor(0, 0, 255));
    else
        p = QPalette();
    setPalette(p);
    if (on)
        setCursor(Qt::PointingHandCursor);
    else
        unsetCursor();
}

void LinkLabel::mousePressEvent(QMouseEvent* e) {
    emit pressed(e->button());
    e->accept();
}

void LinkLabel::mouseReleaseEvent(QMouseEvent* e) {
    const Qt::MouseButton button = e->button();
    // A release dragged off the label is not a click, as with a push button.
    const bool inside = rect().contains(e->position().toPoint());
    emit released(button);
    if (button == Qt::LeftButton && inside) emit clicked();
    e->accept();
}

void LinkLabel::mouseDoubleClickEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton) emit doubleClicked();
    e->accept();
}

}  // namespace corvada
