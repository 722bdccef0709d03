/*
 * Emits idle once after a set time with no input in any window. A single-shot QTimer counts the
 * interval, and an event filter on the application restarts it on every key press, mouse button,
 * mouse move, wheel or touch start. pause stops the count until resume, and an interval of zero or
 * less turns the watch off.
 */
#include "app/privacy/idlelock.h"

#include <QCoreApplication>
#include <QEvent>

namespace corvada {

IdleWatch::IdleWatch(QObject* parent) : QObject(parent) {
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, &IdleWatch::idle);
    // Filtering at the application sees the events of every window.
    QCoreApplication::instance()->installEventFilter(this);
}

IdleWatch::~IdleWatch() {
    if (QCoreApplication::instance()) QCoreApplication::instance()->removeEventFilter(this);
}

void IdleWatch::setIdleAfter(std::chrono::milliseconds after) {
    // A negative duration is stored as interval 0, which resume and the filter treat as off.
    timer_.setInterval(int(std::max<long long>(after.count(), 0)));
    if (after.count() <= 0) timer_.stop();
    else if (!paused_) timer_.start();
}

void IdleWatch::pause() {
    paused_ = true;
    timer_.stop();
}

void IdleWatch::resume() {
    paused_ = false;
    if (timer_.interval() > 0) timer_.start();
}

bool IdleWatch::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::MouseButtonPress:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::TouchBegin:
        // Input while paused or switched off does not start the count.
        if (!paused_ && timer_.interval() > 0) timer_.start();
        break;
    default:
        break;
    }
    // Input is only watched and is passed on unchanged.
    return QObject::eventFilter(watched, event);
}

}  // namespace corvada
