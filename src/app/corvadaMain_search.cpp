// The main window's side of the search window: opens it on what a search would cover now, and
// selects the result the user picks in it, a draft or a post.
#include <QListWidget>

#include "app/corvadaMain.h"
#include "app/searchForums.h"
#include "drafts/searchscope.h"
#include "search/searchservice.h"

namespace {

// The first draft equal to text ignoring letter case. Drafts are compared without their posted
// mark, as results name a draft by its title.
QListWidgetItem* findDraft(QListWidget* list, const QString& text) {
    for (int i = 0; i < list->count(); ++i) {
        QString entry = list->item(i)->text();
        entry.remove(QLatin1Char('*'));
        if (entry.compare(text, Qt::CaseInsensitive) == 0) return list->item(i);
    }
    return nullptr;
}

// Makes item the one selected and current entry of list; null leaves none.
void selectOnly(QListWidget* list, QListWidgetItem* item) {
    list->clearSelection();
    list->setCurrentItem(item, item ? QItemSelectionModel::ClearAndSelect
                                    : QItemSelectionModel::NoUpdate);
}

}  // namespace

corvada::SearchService* TForm1::searchIndex() {
    if (session_.programFolder.empty()) return nullptr;
    // Tests give the window another program folder after start-up; the index follows it.
    if (!searchIndex_ || searchIndex_->programFolder() != session_.programFolder) {
        searchIndex_ = std::make_unique<corvada::SearchService>(session_.programFolder);
        searchIndex_->start();
    }
    return searchIndex_.get();
}

void TForm1::searchBtnClick() {
    if (!Form5) return;
    Form5->setSearchService(searchIndex());
    connect(Form5, &TForm5::resultChosen, this, &TForm1::showSearchChoice, Qt::UniqueConnection);
    // A window left open searches what this window shows at the time of the search, as its
    // caption is only set on opening.
    connect(this, &TForm1::notesModeChanged, this, &TForm1::passSearchScope, Qt::UniqueConnection);
    Form5->openForNewSearch(
        QString::fromStdString(corvada::searchWindowCaption(view.currentForumId(), notesMode())),
        corvada::searchScopeFor(session().programFolder, view.currentForumId(), notesMode()), currentPost);
}

void TForm1::passSearchScope() {
    if (Form5) Form5->setScope(corvada::searchScopeFor(session().programFolder, view.currentForumId(), notesMode()));
}

void TForm1::showSearchChoice(const corvada::SearchChoice& choice) {
    if (choice.isDraft) {
        selectOnly(draftsList, findDraft(draftsList, QString::fromStdString(choice.draftTitle)));
        draftsListClick();
    } else {
        // Posts are picked by their content id: titles can be alike or hidden by the tag filter.
        showPostWithCid(choice.postCid);
    }
}
