// The modes of the "Notes" tab: scratch pad, and in a forum the Posts and Drafts modes, with
// the control layout of each and the right-click tag filter of the Posts mode.
#include <QCoreApplication>
#include <vector>

#include "app/drafts/draftscontroller.h"
#include "app/uitext.h"
#include "drafts/draftnames.h"
#include "drafts/draftinfo.h"
#include "drafts/draftslist.h"
#include "drafts/scratchpadtip.h"
#include "forums/draftstip.h"
#include "forums/forumfolder.h"
#include "storage/programfolder.h"
#include "storage/textfile.h"
#include "platform/translation.h"

namespace {

const char* const kForumLabelHint = QT_TRANSLATE_NOOP(
    "DraftsController",
    "Toggle between Posts and Drafts\nRight click when on \"Posts\" to toggle\nthose posts which "
    "has selected tags");

}  // namespace

// Replaces the drafts list with the mode's drafts list file. Without a file the mode has no
// drafts yet: the list of the mode before must not carry over, or the next save would write
// another forum's titles (or the notes) into this mode's file.
void DraftsController::reloadDraftsList() {
    std::vector<std::string> entries;
    (void)corvada::loadDraftsList(
        corvada::draftsListPath(session().programFolder, view.currentForumId()), entries);
    draftsList->clear();
    for (const std::string& entry : entries) draftsList->addItem(QString::fromStdString(entry));
}

// The posts-side controls shown in forum mode and in Posts mode, hidden otherwise.
void DraftsController::showPostsControls(bool on) {
    steps_.posts->setPostsListVisible(on);
    mainTagsPanel->setVisible(on);
    Splitter4->setVisible(on);
    tagCountLabel->setVisible(on);
    authorLabel->setVisible(on);
    ignoreUserChkbox->setVisible(on);
    currentPostTitleEtc->setVisible(on);
    draftsList->setVisible(!on);
    editPostBtn->setVisible(!on);
    if (composeBtn) composeBtn->setVisible(!on);
    sendPostBtn->setVisible(on);
}

void DraftsController::setNotesMode(corvada::NotesMode mode) {
    using corvada::NotesMode;
    notesMode_ = mode;
    const bool inForum = mode != NotesMode::ScratchPad;
    if (!inForum) newPosts_ = 0;
    showCaption();
    PostsOrDraftsLabel->setText(mode == NotesMode::Posts ? QCoreApplication::translate("DraftsController", "Posts")
                                                          : QCoreApplication::translate("DraftsController", "Drafts"));
    if (inForum)
        corvada::setHint(PostsOrDraftsLabel, corvada::translated("DraftsController", kForumLabelHint));
    else
        PostsOrDraftsLabel->setToolTip(QString());
    // In the scratch pad there is nothing to switch to: the label is plain text there.
    PostsOrDraftsLabel->setLinkLook(inForum);
    PostsOrDraftsLabel->setCursor(inForum ? Qt::PointingHandCursor : Qt::ArrowCursor);
    showPostsControls(mode == NotesMode::Posts);
    steps_.notesModeChanged(mode);
}

void DraftsController::showCaption() {
    const bool inForum = notesMode_ != corvada::NotesMode::ScratchPad;
    QString caption = inForum ? QString::fromStdString(view.currentForumId())
                              : QCoreApplication::translate("DraftsController", "Notes");
    if (inForum && newPosts_ > 0)
        caption = QString::fromStdString(corvada::withValues(
            corvada::translated("DraftsController", "%1 (%n new)", nullptr, newPosts_), {view.currentForumId()}));
    PageControl1->setTabText(PageControl1->indexOf(currWorkTab), caption);
}

void DraftsController::setNewPostCount(int newPosts) {
    newPosts_ = newPosts;
    showCaption();
}

void DraftsController::enterScratchPadMode() {
    view.openForumId(corvada::kScratchPadForumId);
    setNotesMode(corvada::NotesMode::ScratchPad);
    reloadDraftsList();
    steps_.posts->closeForum();
    TitlePanel->hide();
    currentPostTitleEtc->setText(
        QCoreApplication::translate("DraftsController",
                                    "Scratch pad mode. Select a forum from the 'Forum tab' for actual work"));
    currentPost->clear();
    currentPost->loadRtf(QByteArray::fromStdString(corvada::scratchPadTipRtf()));
    postTitle->clear();
    corvada::setHint(postTitle, corvada::translated("DraftsController", "Title of a draft \n(not associated with "
                                                                        "any forum)"));
}

void DraftsController::enterForumMode() {
    if (!steps_.posts->openForum()) return;
    setNotesMode(corvada::NotesMode::Posts);
    reloadDraftsList();
    TitlePanel->show();
    addQuibsLabel->show();
    extraQuibs->show();
    currentPostTitleEtc->clear();
    currentPost->clear();
    postTitle->clear();
    corvada::setHint(postTitle, corvada::translated("DraftsController", "Title of a post"));
}

void DraftsController::PostsOrDraftsLabelClick() {
    if (notesMode_ == corvada::NotesMode::Drafts) {
        setNotesMode(corvada::NotesMode::Posts);
        RefreshLabel->show();
        tagCountLabel->clear();
        currentPostTitleEtc->clear();
        corvada::setHint(postTitle, corvada::translated("DraftsController", "Title of a post in this forum"));
        // No post is current, so nothing of a post or of the drafts (their tip) stays in view.
        steps_.posts->clearChoice();
        offerReplyTags();
    } else if (notesMode_ == corvada::NotesMode::Posts) {
        // No draft is chosen yet: the view says how drafts are made.
        currentPost->clear();
        currentPost->loadRtf(QByteArray::fromStdString(corvada::draftsTipRtf()));
        setNotesMode(corvada::NotesMode::Drafts);
        RefreshLabel->hide();
        corvada::setHint(postTitle, corvada::translated("DraftsController", "Title of a draft in this forum"));
        markPostedDrafts();
        deselectAll(draftsList);
    }
}

void DraftsController::PostsOrDraftsLabelMouseDown(Qt::MouseButton button) {
    if (notesMode_ != corvada::NotesMode::Posts || button != Qt::RightButton) return;
    steps_.posts->toggleTagFilter();
}

void DraftsController::offerReplyTags() {
    const corvada::DraftInfo reply = corvada::readDraftInfo(draftPath(postTitle->text().toStdString()));
    if (!reply.parentCid.empty()) steps_.posts->selectTags(reply.tags);
}
