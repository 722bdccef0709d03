// The main window's subsystems: each controller is given the components it uses, the steps
// that cross from one subsystem into another are wired here, and the window's handler names
// forward to the controller that owns them.
#include <QByteArray>

#include "app/corvadaMain.h"
#include "app/drafts/draftscontroller.h"
#include "app/forums/forumscontroller.h"
#include "drafts/draftnames.h"
#include "forums/draftstip.h"

void TForm1::buildControllers() {
    const ForumWidgets forumWidgets{
        PageControl1, TabSheet2,        currWorkTab,     newForumID,     creationQuibCode,
        minFees,      minHideMemberCount, createForumBtn, joinForumId,    Label16,
        joinQuibCode, joinEmailAddrs,   forumCredentials, joinForumBtn,  joinedForumList,
        forumDesc,    controlForumbtn,  balanceQuibsLabel, addQuibsLabel, extraQuibs};
    ForumSteps forumSteps;
    forumSteps.enterScratchPadMode = [this] { enterScratchPadMode(); };
    forumSteps.showOpenedForum = [this] {
        enterForumMode();
        PostsOrDraftsLabelClick();
        tagsList->clearSelection();
        view.newTags.clear();
        currentPost->loadRtf(QByteArray::fromStdString(corvada::draftsTipRtf()));
    };
    forums_ = std::make_unique<ForumsController>(forumWidgets, session_, view,
                                                 std::move(forumSteps));

    const DraftWidgets draftWidgets{
        PageControl1,     currWorkTab,  TitlePanel,   RefreshLabel,  addQuibsLabel,
        extraQuibs,       PostsOrDraftsLabel, ignoreUserChkbox, authorLabel, postsList,
        draftsList,       currentPostTitleEtc, currentPost, Splitter4, mainTagsPanel,
        tagCountLabel,    tagsList,     postTitle,    editPostBtn,   sendPostBtn};
    DraftSteps draftSteps;
    draftSteps.refreshIndex = [this] { return refreshIndex(); };
    draftSteps.loadIndex = [this](const std::string& forumId, const std::string& indexText,
                                  bool filter) { loadIndex(forumId, indexText, filter); };
    draftSteps.clearShownPost = [this] { clearShownPost(); };
    draftSteps.notesModeChanged = [this](corvada::NotesMode mode) { emit notesModeChanged(mode); };
    drafts_ = std::make_unique<DraftsController>(draftWidgets, session_, view,
                                                 std::move(draftSteps));
}

void TForm1::refreshForumList() { forums_->refreshForumList(); }
void TForm1::fetchMinimumFee() { forums_->fetchMinimumFee(); }
void TForm1::createForumBtnClick() { forums_->createForumBtnClick(); }
void TForm1::joinForumBtnClick() { forums_->joinForumBtnClick(); }
void TForm1::joinedForumListClick() { forums_->joinedForumListClick(); }
void TForm1::joinedForumListDblClick() { forums_->joinedForumListDblClick(); }
void TForm1::Label16Click() { forums_->Label16Click(); }
void TForm1::PageControl1Change() { forums_->PageControl1Change(); }
void TForm1::TabSheet2Enter() { forums_->TabSheet2Enter(); }
void TForm1::controlForumbtnClick() { forums_->controlForumbtnClick(); }
void TForm1::extraQuibsDblClick() { forums_->extraQuibsDblClick(); }

void TForm1::enterScratchPadMode() { drafts_->enterScratchPadMode(); }
void TForm1::enterForumMode() { drafts_->enterForumMode(); }
void TForm1::PostsOrDraftsLabelClick() { drafts_->PostsOrDraftsLabelClick(); }
void TForm1::PostsOrDraftsLabelMouseDown(Qt::MouseButton button) {
    drafts_->PostsOrDraftsLabelMouseDown(button);
}
void TForm1::draftsListClick() { drafts_->draftsListClick(); }
void TForm1::draftsListMouseUp(Qt::MouseButton button) { drafts_->draftsListMouseUp(button); }
void TForm1::Button1Click() { drafts_->Button1Click(); }
corvada::NotesMode TForm1::notesMode() const { return drafts_->notesMode(); }
void TForm1::setNotesMode(corvada::NotesMode mode) { drafts_->setNotesMode(mode); }
void TForm1::markPostedDrafts() { drafts_->markPostedDrafts(); }
void TForm1::deselectAll(QListWidget* list) { drafts_->deselectAll(list); }
void TForm1::saveDraftsList() { drafts_->saveDraftsList(); }
std::string TForm1::draftFileName(const std::string& title, const std::string& forumId) const {
    return corvada::draftFileName(title, forumId);
}
std::string TForm1::draftPath(const std::string& title) const { return drafts_->draftPath(title); }
void TForm1::showDraft() { drafts_->showDraft(); }
