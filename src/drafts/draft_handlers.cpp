// Window handlers of the drafts subsystem (modes of the "Notes" tab, drafts, notes, the
// external editor and search) on the main window.
#include "app/corvadaMain.h"

// Entry points of the drafts subsystem; its helper fills them.

void TForm1::connectDraftHandlers() {}

// Scratch-pad basics only: no forum open, the "Notes" tab named so and the forum strip hidden.
void TForm1::enterScratchPadMode() {
    currentForumId = "defaults";
    setTabCaption(currWorkTab, QStringLiteral("Notes"));
    TitlePanel->hide();
}
