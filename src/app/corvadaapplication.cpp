/*
 * Turns exceptions thrown in event handlers into error boxes. runHandler catches around one
 * handler call, and notify catches around Qt's whole event delivery, returning false once it has
 * caught one. Standard exceptions show their what() text; anything else shows a fixed translated
 * message.
 */
#include "app/corvadaapplication.h"

#include <exception>

#include "app/userdialogs.h"
#include "platform/translation.h"

namespace corvada {

void runHandler(const std::function<void()>& handler) {
    try {
        handler();
    } catch (const std::exception& e) {
        dialogs().error(e.what());
    } catch (...) {
        dialogs().error(translated("CorvadaApplication", "Unknown error"));
    }
}

CorvadaApplication::CorvadaApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool CorvadaApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        dialogs().error(e.what());
    } catch (...) {
        dialogs().error(translated("CorvadaApplication", "Unknown error"));
    }
    return false;
}

}  // namespace corvada
