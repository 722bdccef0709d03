#pragma once
#include <QIcon>
#include <QPixmap>

namespace corvada {

// The program's own images, drawn in code so no image files need shipping.
QPixmap logoPixmap(int width, int height);  // About window: speech bubble with a padlocked "C"
QIcon trayIcon();                           // small version of the logo
QIcon magnifierIcon();                      // the search button
QIcon appIcon();                            // window icon (same as the tray icon)

}  // namespace corvada
