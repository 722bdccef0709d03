#pragma once
#include <QLabel>

namespace corvada {

// A label that reports clicks like a button. With the link look (the default) it is drawn in the
// palette's link colour and underlined with a hand cursor, the way the window's link labels appear.
// A link takes the focus by Tab like a button, shows a focus frame, and Enter, Return or Space
// click it.
class LinkLabel : public QLabel {
    Q_OBJECT
public:
    explicit LinkLabel(const QString& text = QString(), QWidget* parent = nullptr);

    void setLinkLook(bool on);
    bool linkLook() const { return linkLook_; }

signals:
    void clicked();                        // left press and release over the label
                                           // (once per double click, as for a button)
    void doubleClicked();                  // left button double click
    void pressed(Qt::MouseButton button);  // any button pressed (also the second of a double click)
    void released(Qt::MouseButton button); // any button released
    void keyActivated();                   // Enter, Return or Space (after clicked())

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void paintEvent(QPaintEvent* e) override;

private:
    bool linkLook_ = false;
    bool clickArmed_ = false;  // a left press began on the label and was not a double click
};

}  // namespace corvada
