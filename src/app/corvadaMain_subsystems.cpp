// The main window's subsystems: each controller is given the components it uses, the steps
// that cross from one subsystem into another are wired here, and the window's handler names
// forward to the controller that owns them.
#include <QByteArray>

#include "app/corvadaMain.h"
#include "app/forums/forumscontroller.h"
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
