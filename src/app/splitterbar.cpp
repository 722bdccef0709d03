#include "app/splitterbar.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>

#include <algorithm>

namespace corvada {

namespace {
constexpr int kMinTargetWidth = 40;
}

SplitterBar::SplitterBar(QWidget* target, Side side, QWidget* parent)
    : QWidget(parent), target_(target), side_(side) {
    setCursor(Qt::SplitHCursor);
    setFixedWidth(6);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
}

void SplitterBar::mousePressEvent(QMouseEvent* e) {
    pressX_ = static_cast<int>(e->globalPosition().x());
    startWidth_ = target_->width();
}

void SplitterBar::mouseMoveEvent(QMouseEvent* e) {
    if (!(e->buttons() & Qt::LeftButton)) return;
    int delta = static_cast<int>(e->globalPosition().x()) - pressX_;
    // Side is the target's side in a left-to-right window; a mirrored window swaps them.
    if ((side_ == Side::Right) != isRightToLeft()) delta = -delta;
    // Never squeeze the other side away: leave it at least the same minimum.
    const int room = parentWidget() ? parentWidget()->width() - kMinTargetWidth - width() : 10000;
    target_->setFixedWidth(std::clamp(startWidth_ + delta, kMinTargetWidth, std::max(room, kMinTargetWidth)));
}

void SplitterBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    QStyleOption opt;
    opt.initFrom(this);
    opt.state |= QStyle::State_Horizontal;
    style()->drawControl(QStyle::CE_Splitter, &opt, &p, this);
}

}  // namespace corvada
