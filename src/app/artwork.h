#pragma once
#include <QIcon>
#include <QPixmap>

namespace corvada {

// The program's own images, drawn in code so no image files need shipping. The icons draw
// themselves at the size and pixel ratio asked for, so they stay sharp at any scale.
// About window: speech bubble with a padlocked "C", width x height logical pixels at the given
// device pixel ratio.
QPixmap logoPixmap(int width, int height, qreal devicePixelRatio = 1.0);
QIcon trayIcon();      // small version of the logo
QIcon magnifierIcon(); // the search button
QIcon appIcon();       // window icon (same as the tray icon)
// A posts list row's marks: a dot when the post is new, an arrow into a tray when it is kept;
// blank (but as wide, so titles line up) when neither.
QIcon postMarkIcon(bool isNew, bool kept);

}  // namespace corvada
