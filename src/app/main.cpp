// The desktop client: sets up the application, creates the four windows in their fixed order
// and runs the event loop until the main window closes.
#include <iostream>

#include "app/appdialogs.h"
#include "app/commandline.h"
#include "app/corvadaAbout.h"
#include "app/corvadaMain.h"
#include "app/corvadaapplication.h"
#include "app/creationDesc.h"
#include "app/searchForums.h"

int main(int argc, char** argv) {
    if (auto status = corvada::answerInformationOptions({argv + 1, argv + argc}, std::cout))
        return *status;
    corvada::CorvadaApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Corvada"));
    // Lets Wayland desktops match the window to its menu entry and icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("example.corvada.Corvada"));
    // The main window may be hidden in the tray; only closing it ends the program.
    QApplication::setQuitOnLastWindowClosed(false);
    corvada::AppDialogs appDialogs;
    corvada::setDialogs(&appDialogs);

    TForm1 form1;
    TForm2 form2;
    TForm3 form3;
    TForm5 form5;
    const int rc = form1.terminateRequested() ? 0 : app.exec();
    corvada::setDialogs(nullptr);
    return rc;
}
