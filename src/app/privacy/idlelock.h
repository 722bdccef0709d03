#pragma once
// Tells when the member has not touched any of the program's windows (no key, no mouse) for a
// while: the private files lock then, as "Lock" does.
#include <QObject>
#include <QTimer>

#include <chrono>

namespace corvada {

class IdleWatch : public QObject {
    Q_OBJECT
public:
    explicit IdleWatch(QObject* parent = nullptr);
    ~IdleWatch() override;
    // Idle after this long without input; zero or less never.
    void setIdleAfter(std::chrono::milliseconds after);
    // Counting paused (while locked there is nothing to lock), and started afresh.
    void pause();
    void resume();
    bool counting() const { return timer_.isActive(); }

signals:
    void idle();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QTimer timer_;
    bool paused_ = false;
};

}  // namespace corvada
