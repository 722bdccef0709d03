#pragma once
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <vector>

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

    // Whether a hold is in place: the program is busy with something the member started (an
    // external editor open, a publication under way), which is not idleness.
    static bool active();

    // Lets input reach window and its children again (and lets it be closed), so that a
    // progress window shown during the hold keeps a working Cancel button.
    void allow(QWidget* window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool allowed(QObject* watched) const;
    std::vector<QPointer<QWidget>> allowed_;
};

}  // namespace corvada
