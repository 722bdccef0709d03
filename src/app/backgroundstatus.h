#pragma once
// The window's one line for work that runs behind it (refreshing, keeping posts): what runs now,
// how far it got, and how the last of it ended when that is worth a word ("not refreshed: …").
// The member did not start this work, so it never asks anything or opens a box; the line offers
// to stop what runs instead. No widgets: the window shows text() and calls stop().
#include <QString>

#include <functional>
#include <vector>

namespace corvada {

class BackgroundStatus {
public:
    using Task = int;

    // Work begins: text says what runs ("Refreshing the forums…"); stop (may be empty) ends it
    // early when the member asks.
    Task begin(const QString& text, std::function<void()> stop = {});
    // What the task is doing now ("Keeping 3 of 12 posts").
    void progress(Task task, const QString& text);
    // The task ended; outcome "" says nothing, else it stays on the line (a quiet failure) until
    // other work begins or clearOutcome().
    void finish(Task task, const QString& outcome = {});
    void clearOutcome();

    // The line: the newest running task's text, else the last outcome; "" for nothing.
    QString text() const;
    // Whether stop() would end something.
    bool stoppable() const;
    // The member's stop: every running task that can be stopped is asked to stop.
    void stop();

    // Told after every change of text() or stoppable().
    std::function<void()> changed;

private:
    struct Running {
        Task task;
        QString text;
        std::function<void()> stop;
    };
    void tell() const;

    std::vector<Running> running_;
    QString outcome_;
    Task next_ = 1;
};

}  // namespace corvada
