#pragma once
#include <QApplication>

#include <functional>
#include <utility>

namespace corvada {

// Runs one handler; an error raised inside it ends the handler and its text is shown in the
// error box (dialogs().error). Used around every event handler so that no exception ever
// unwinds through Qt's own frames, and by tests that call handlers directly.
void runHandler(const std::function<void()>& handler);

// Wraps a handler for connect(): the returned functor runs it through runHandler and accepts
// (and ignores) whatever arguments the signal carries, e.g.
//   connect(postsList, &QListWidget::itemClicked, this, guarded([this] { postsListClick(); }));
template <class F>
auto guarded(F handler) {
    return [handler = std::move(handler)](auto&&...) { runHandler(handler); };
}

// The program's application object: the last line of defence for errors that escape an event
// handler. notify() shows them in the error box instead of letting them reach the event loop.
class CorvadaApplication : public QApplication {
    Q_OBJECT
public:
    CorvadaApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

}  // namespace corvada
