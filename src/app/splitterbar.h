#pragma once
#include <QWidget>

namespace corvada {

// A thin draggable bar placed in a box layout between two widgets. Dragging it changes the
// width of its target, the neighbour on the given side; the other neighbour takes the rest.
// Unlike QSplitter it is a widget of its own, so it can be hidden together with its target.
class SplitterBar : public QWidget {
    Q_OBJECT
public:
    enum class Side { Left, Right };
    SplitterBar(QWidget* target, Side side, QWidget* parent = nullptr);

    QSize sizeHint() const override { return {6, 20}; }

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void paintEvent(QPaintEvent* e) override;

private:
    QWidget* target_;
    Side side_;
    int pressX_ = 0;
    int startWidth_ = 0;
};

}  // namespace corvada
