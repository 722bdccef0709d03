// The desktop client: sets up the application, opens the private files, creates the four windows in their fixed order
// and runs the event loop until the main window closes.
#include <iostream>

#include "app/appdialogs.h"
#include "app/commandline.h"
#include "app/corvadaAbout.h"
#include "app/corvadaMain.h"
#include "app/corvadaapplication.h"
#include "app/privacy/privacygate.h"
#include "app/creationDesc.h"
#include "app/searchForums.h"
#include "app/translations.h"
#include "storage/config.h"
#include "storage/textfile.h"
#include "storage/workspace.h"

int main(int argc, char** argv) {
    if (auto status = corvada::answerInformationOptions({argv + 1, argv + argc}, std::cout))
        return *status;
    corvada::CorvadaApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Corvada"));
    // Lets Wayland desktops match the window to its menu entry and icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("example.corvada.Corvada"));
    // The main window may be hidden in the tray; only closing it ends the program.
    QApplication::setQuitOnLastWindowClosed(false);
    // The windows take their texts when made, so the language is chosen before them, from the
    // configuration they will read (the system's language while there is none).
    const std::string ini = corvada::configurationFile();
    corvada::installTranslations(corvada::fileExists(ini) ? corvada::readConfigFile(ini).language : "");
    corvada::AppDialogs appDialogs;
    corvada::setDialogs(&appDialogs);

    // The private files open before any window reads them. Without corvada.ini the main window
    // reports the broken folder instead.
    std::string folder = corvada::programFolder();
    if (folder.empty() || folder.back() != '/') folder += '/';
    if (corvada::fileExists(folder + "corvada.ini") &&
        corvada::openPrivateFiles(folder, [] { return corvada::measureArgon2Cost(); }) == corvada::GateOutcome::Quit) {
        corvada::setDialogs(nullptr);
        return 0;
    }

    TForm1 form1;
    TForm2 form2;
    TForm3 form3;
    TForm5 form5;
    const int rc = form1.terminateRequested() ? 0 : app.exec();
    corvada::setDialogs(nullptr);
    return rc;
}
