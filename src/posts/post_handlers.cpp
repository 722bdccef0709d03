// Window handlers of the posts subsystem (index, posts list, tags, downloading and publishing)
// on the main window.
#include "app/corvadaMain.h"

// Entry point of the posts subsystem; its helper fills it.

void TForm1::connectPostHandlers() {}
