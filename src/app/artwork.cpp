#include "app/artwork.h"

#include <QApplication>
#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <QStyleOption>

#include <utility>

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

// The logo in a width x height area: a speech bubble, with the padlocked "C" when there is room.
void drawMark(QPainter& p, qreal width, qreal height, bool withLetter) {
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
}

// Small sizes show the bubble with a padlock only; the letter needs room.
void drawTrayMark(QPainter& p, qreal width, qreal height) { drawMark(p, width, height, qMin(width, height) >= 48); }

// A magnifying glass, designed on a 24 x 24 grid. A pale rim and its half white glass let it
// read on dark buttons as on light ones.
void drawMagnifier(QPainter& p, qreal width, qreal height) {
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(width / 24.0, height / 24.0);
    const QColor rim(255, 255, 255, 150);
    p.setPen(QPen(rim, 4.5));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QRectF(3, 3, 12, 12));
    p.setPen(QPen(rim, 5.5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(14, 14), QPointF(20.5, 20.5));
    p.setPen(QPen(kDeep, 2.5));
    p.setBrush(QColor(255, 255, 255, 180));
    p.drawEllipse(QRectF(3, 3, 12, 12));
    p.setPen(QPen(kDeep, 3.5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(14, 14), QPointF(20.5, 20.5));
}

// A post's marks on a 16 x 16 grid: a dot in the first half for a new post, an arrow into a
// tray in the second half for a kept one. Shapes, so that they do not rest on colour alone.
void drawPostMarks(QPainter& p, qreal width, qreal height, bool isNew, bool kept) {
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(width / 16.0, height / 16.0);
    if (isNew) {
        p.setPen(QPen(Qt::white, 1));
        p.setBrush(kDeep);
        p.drawEllipse(QRectF(0.5, 4.5, 7, 7));
    }
    if (kept) {
        p.setPen(QPen(kDeep, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        p.drawPolyline(QPolygonF({QPointF(9, 10), QPointF(9, 13.5), QPointF(15, 13.5), QPointF(15, 10)}));
        p.drawLine(QPointF(12, 2.5), QPointF(12, 10.5));
        p.drawPolyline(QPolygonF({QPointF(9.8, 8.5), QPointF(12, 10.8), QPointF(14.2, 8.5)}));
    }
}
void drawNoMark(QPainter& p, qreal w, qreal h) { drawPostMarks(p, w, h, false, false); }
void drawNewMark(QPainter& p, qreal w, qreal h) { drawPostMarks(p, w, h, true, false); }
void drawKeptMark(QPainter& p, qreal w, qreal h) { drawPostMarks(p, w, h, false, true); }
void drawNewKeptMark(QPainter& p, qreal w, qreal h) { drawPostMarks(p, w, h, true, true); }

using Drawing = void (*)(QPainter&, qreal width, qreal height);

// Drawn for every pixel of the device: at 200 % a width x height picture has twice the pixels.
QPixmap render(Drawing draw, QSize size, qreal dpr) {
    QPixmap pm(size * dpr);
    pm.setDevicePixelRatio(dpr);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    draw(p, size.width(), size.height());
    return pm;
}

// An icon that draws itself at whatever size and pixel ratio it is asked for, so it is never a
// scaled bitmap.
class DrawnIcon : public QIconEngine {
public:
    DrawnIcon(Drawing draw, QList<QSize> sizes) : draw_(draw), sizes_(std::move(sizes)) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override {
        const qreal dpr = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        painter->drawPixmap(rect, styled(render(draw_, rect.size(), dpr), mode));
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State) override {
        return styled(render(draw_, size, 1.0), mode);
    }

    // Qt asks for the size in device pixels along with the scale; the picture is designed for
    // the logical size, so that a 24 pixel icon at 200 % is the 24 pixel design, finer.
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State, qreal scale) override {
        if (scale <= 0) scale = 1.0;
        QPixmap pm = render(draw_, (QSizeF(size) / scale).toSize(), scale);
        return styled(pm.size() == size ? pm : render(draw_, size, 1.0), mode);
    }

    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override { return size; }
    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override { return sizes_; }
    QIconEngine* clone() const override { return new DrawnIcon(*this); }
    QString key() const override { return QStringLiteral("corvada.drawn"); }

private:
    // A disabled icon looks as the style greys out its own.
    static QPixmap styled(QPixmap pm, QIcon::Mode mode) {
        if (mode != QIcon::Disabled || !qobject_cast<QApplication*>(QCoreApplication::instance())) return pm;
        QStyleOption opt;
        return QApplication::style()->generatedIconPixmap(mode, pm, &opt);
    }

    Drawing draw_;
    QList<QSize> sizes_;
};

}  // namespace

QPixmap logoPixmap(int width, int height, qreal devicePixelRatio) {
    return render([](QPainter& p, qreal w, qreal h) { drawMark(p, w, h, true); }, QSize(width, height),
                  devicePixelRatio);
}

QIcon trayIcon() { return QIcon(new DrawnIcon(drawTrayMark, {{16, 16}, {22, 22}, {32, 32}, {48, 48}, {64, 64}})); }

QIcon appIcon() { return trayIcon(); }

QIcon magnifierIcon() { return QIcon(new DrawnIcon(drawMagnifier, {{24, 24}})); }

QIcon postMarkIcon(bool isNew, bool kept) {
    // Made once: the list asks for a mark on every row it paints.
    static const QIcon icons[4] = {QIcon(new DrawnIcon(drawNoMark, {{16, 16}})),
                                   QIcon(new DrawnIcon(drawNewMark, {{16, 16}})),
                                   QIcon(new DrawnIcon(drawKeptMark, {{16, 16}})),
                                   QIcon(new DrawnIcon(drawNewKeptMark, {{16, 16}}))};
    return icons[(isNew ? 1 : 0) + (kept ? 2 : 0)];
}

}  // namespace corvada
