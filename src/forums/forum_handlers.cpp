// Window handlers of the forum subsystem (creating, joining, listing, opening and controlling
// forums) on the main window.
#include "app/corvadaMain.h"

// Entry points of the forum subsystem; its helper fills them.

void TForm1::connectForumHandlers() {}

void TForm1::refreshForumList() {}

void TForm1::fetchMinimumFee() {}
