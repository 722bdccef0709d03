#pragma once
#include <string>

// What start-up learns once about this installation and machine. Start-up fills it before the
// window is used; from then on the window and its subsystems only read it.
struct Session {
    std::string programFolder;  // ends in "/"
    std::string uhash;          // machine identity, 32 lowercase hex digits
    std::string gatewayPrefix;
    std::string editorPath;
    int showminimwarn = 1;
    // Whether minimising may hide the window into the tray. Taken from the platform at start-up;
    // without a tray the window is minimised to the taskbar instead so it can always come back.
    bool trayAvailable = false;
};
