#pragma once
#include <QObject>

namespace corvada {

// While one exists, the user's input to every window of the program is dropped (not queued
// for later) and windows cannot be closed, while painting, timers and everything else go on.
// Long waits that keep the event loop running use it so that the window stays alive without
// letting the user start a second action.
class UserInputHold : public QObject {
public:
    UserInputHold();
    ~UserInputHold() override;
    UserInputHold(const UserInputHold&) = delete;
    UserInputHold& operator=(const UserInputHold&) = delete;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace corvada
