// The main window's search button: names the search window after what a search would cover now
// and brings it up.
#include "app/corvadaMain.h"
#include "app/searchForums.h"
#include "drafts/searchscope.h"

void TForm1::searchBtnClick() {
    if (!Form5) return;
    Form5->openForNewSearch(
        QString::fromStdString(corvada::searchWindowCaption(currentForumId, notesMode())));
}
