#include "app/artwork.h"

#include <QPainter>
#include <QPainterPath>

namespace corvada {

namespace {

const QColor kDeep(22, 82, 110);
const QColor kLight(88, 170, 200);

// A speech bubble filling rect, its tail at the lower left.
QPainterPath bubble(const QRectF& r) {
    const qreal radius = r.width() * 0.22;
    const QRectF body(r.left(), r.top(), r.width(), r.height() * 0.82);
    QPainterPath path;
    path.addRoundedRect(body, radius, radius);
    QPainterPath tail;
    tail.moveTo(r.left() + r.width() * 0.20, body.bottom() - 1);
    tail.lineTo(r.left() + r.width() * 0.12, r.bottom());
    tail.lineTo(r.left() + r.width() * 0.42, body.bottom() - 1);
    tail.closeSubpath();
    return path.united(tail);
}

// A padlock centred in r: the shackle and a body with a keyhole.
void drawPadlock(QPainter& p, const QRectF& r) {
    const qreal w = r.width();
    QPen shackle(Qt::white, w * 0.13, Qt::SolidLine, Qt::RoundCap);
    p.setPen(shackle);
    p.setBrush(Qt::NoBrush);
    p.drawArc(QRectF(r.left() + w * 0.22, r.top(), w * 0.56, w * 0.62), 0, 180 * 16);
    p.drawLine(QPointF(r.left() + w * 0.22, r.top() + w * 0.31), QPointF(r.left() + w * 0.22, r.top() + w * 0.48));
    p.drawLine(QPointF(r.right() - w * 0.22, r.top() + w * 0.31), QPointF(r.right() - w * 0.22, r.top() + w * 0.48));
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    const QRectF body(r.left(), r.top() + w * 0.45, w, r.height() - w * 0.45);
    p.drawRoundedRect(body, w * 0.12, w * 0.12);
    p.setBrush(kDeep);
    const QPointF hole(body.center().x(), body.top() + body.height() * 0.40);
    p.drawEllipse(hole, w * 0.10, w * 0.10);
    p.drawRect(QRectF(hole.x() - w * 0.04, hole.y(), w * 0.08, body.height() * 0.35));
}

QPixmap drawMark(int width, int height, bool withLetter) {
    QPixmap pm(width, height);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal side = qMin(width, height) * 0.94;
    const QRectF r((width - side) / 2, (height - side) / 2, side, side);
    QLinearGradient g(r.topLeft(), r.bottomRight());
    g.setColorAt(0, kLight);
    g.setColorAt(1, kDeep);
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawPath(bubble(r));
    const QRectF body(r.left(), r.top(), r.width(), r.height() * 0.82);
    if (withLetter) {
        // A broad "C" ring with the padlock sitting in its mouth.
        const qreal ring = body.height() * 0.62;
        const QRectF ringRect(body.center().x() - ring / 2 - side * 0.06, body.center().y() - ring / 2, ring, ring);
        QPen pen(Qt::white, side * 0.09, Qt::SolidLine, Qt::RoundCap);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        p.drawArc(ringRect, 45 * 16, 270 * 16);
        p.setPen(Qt::NoPen);
        const qreal lock = side * 0.22;
        drawPadlock(p, QRectF(ringRect.right() - lock * 0.35, body.center().y() - lock * 0.55, lock, lock * 1.15));
    } else {
        const qreal lock = side * 0.42;
        drawPadlock(p, QRectF(body.center().x() - lock / 2, body.center().y() - lock * 0.6, lock, lock * 1.15));
    }
    return pm;
}

}  // namespace

QPixmap logoPixmap(int width, int height) { return drawMark(width, height, true); }

QIcon trayIcon() {
    QIcon icon;
    for (int size : {16, 22, 32, 48, 64}) icon.addPixmap(drawMark(size, size, size >= 48));
    return icon;
}

QIcon appIcon() { return trayIcon(); }

QIcon magnifierIcon() {
    QPixmap pm(24, 24);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(kDeep, 2.5));
    p.setBrush(QColor(255, 255, 255, 180));
    p.drawEllipse(QRectF(3, 3, 12, 12));
    p.setPen(QPen(kDeep, 3.5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(14, 14), QPointF(20.5, 20.5));
    return QIcon(pm);
}

}  // namespace corvada
