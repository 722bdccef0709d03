#pragma once
#include <QLabel>

namespace corvada {

// A label that reports clicks like a button. With the link look (the default) it is drawn blue
// and underlined with a hand cursor, the way the window's link labels appear.
class LinkLabel : public QLabel {
    Q_OBJECT
public:
    explicit LinkLabel(const QString& text = QString(), QWidget* parent = nullptr);

    void setLinkLook(bool on);
    bool linkLook() const { return linkLook_; }

signals:
    void clicked();                        // left button released over the label
    void doubleClicked();                  // left button double click
    void pressed(Qt::MouseButton button);  // any button pressed
    void released(Qt::MouseButton button); // any button released

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;

private:
    bool linkLook_ = false;
};

}  // namespace corvada
