// The main window's subsystems: each controller is given the components it uses, the steps
// that cross from one subsystem into another are wired here, and the window's handler names
// forward to the controller that owns them.
#include "app/corvadaMain.h"
#include "app/drafts/draftscontroller.h"
#include "app/forums/forumscontroller.h"
#include "app/listitems.h"
#include "app/posts/postscontroller.h"
#include "search/searchservice.h"
#include "drafts/draftnames.h"

// Builds the three controllers in the order forums_, posts_, drafts_. Each gets a struct of widget
// pointers and a struct of step callbacks that reach the other controllers. The lambdas
// dereference forums_, posts_ and drafts_ only when they run, so a step may name a controller
// built later, but no step may fire before that controller exists. Every forwarding handler below
// also needs this method to have run first; FormCreate's enterScratchPadMode, for instance, goes
// to drafts_.
void TForm1::buildControllers() {
    // The search index follows saved, kept and deleted documents as they change.
    auto index = [this] { return searchIndex(); };
    // Designated initialisers must follow the member order of ForumWidgets. Several widgets, such
    // as balanceQuibsLabel, PageControl1 and currentPost, are also handed to the posts or drafts
    // controller, so more than one controller writes to them.
    const ForumWidgets forumWidgets{
        .PageControl1 = PageControl1, .TabSheet2 = TabSheet2, .currWorkTab = currWorkTab,
        .newForumID = newForumID, .creationQuibCode = creationQuibCode, .minFees = minFees,
        .minHideMemberCount = minHideMemberCount, .createForumBtn = createForumBtn,
        .joinForumId = joinForumId, .Label16 = Label16, .joinQuibCode = joinQuibCode,
        .joinEmailAddrs = joinEmailAddrs, .forumCredentials = forumCredentials,
        .joinForumBtn = joinForumBtn, .joinedForumList = joinedForumList, .forumDesc = forumDesc,
        .controlForumbtn = controlForumbtn, .saveCredentialsBtn = saveCredentialsBtn,
        .balanceQuibsLabel = balanceQuibsLabel,
        .addQuibsLabel = addQuibsLabel, .extraQuibs = extraQuibs};
    ForumSteps forumSteps;
    forumSteps.enterScratchPadMode = [this] { enterScratchPadMode(); };
    // An opened forum shows its posts, landing where the reading is; Drafts are one click away.
    forumSteps.showOpenedForum = [this] {
        // Drafts switch to forum mode first; the tag selection and new-tag marks are then cleared
        // before posts_ picks the landing post, so that post is shown with no tag filter left from
        // before.
        enterForumMode();
        tagsList->clearSelection();
        view.forum.clearNewTags();
        posts_->showLandingPost();
    };
    forumSteps.forumsListed = [this] {
        // searchIndex() is null without a program folder, so the index is told only when one
        // exists.
        if (auto* index = searchIndex()) index->forgetGoneForums();
    };
    // Every count of new posts shown comes from joined_: the forum list and the tray follow it.
    joined_.changed = [this](const corvada::JoinedForum&) { showTrayCount(); };
    // forumSteps is moved from here and must not be used after this line.
    forums_ = std::make_unique<ForumsController>(forumWidgets, session_, view, joined_,
                                                 std::move(forumSteps));

    const PostWidgets postWidgets{
        .RefreshLabel = RefreshLabel, .refreshStatusLabel = refreshStatusLabel,
        .balanceQuibsLabel = balanceQuibsLabel, .ignoreUserChkbox = ignoreUserChkbox, .authorLabel = authorLabel, .postsList = postsList,
        .conversationsChkbox = conversationsChkbox,
        .currentPostTitleEtc = currentPostTitleEtc, .inReplyToLabel = inReplyToLabel, .currentPost = currentPost,
        .repliesLabel = repliesLabel, .repliesList = repliesList,
        .replyBtn = replyBtn, .quoteBtn = quoteBtn,
        .tagsLabel = tagsLabel, .tagCountLabel = tagCountLabel, .tagsList = tagsList,
        .newTag = newTag, .newTagBtn = newTagBtn, .postTitle = postTitle,
        .sendPostBtn = sendPostBtn};
    PostSteps postSteps;
    postSteps.enterScratchPadMode = [this] { enterScratchPadMode(); };
    // Each count goes to the forum list; the drafts side takes it only for the open forum. With
    // forum "a" open, a count of 4 for "b" updates b's entry alone, while a count for "a" also
    // reaches drafts_.
    postSteps.newPostsCounted = [this](const std::string& forumId, int newPosts) {
        // The open forum's own count: the tab caption and the forum list take it at once.
        forums_->showNewPostCount(forumId, newPosts);
        if (forumId == view.currentForumId()) drafts_->setNewPostCount(newPosts);
    };
    postSteps.descriptionChanged = [this](const std::string& forumId) { forums_->showOpenedDescription(forumId); };
    // A failed refresh shows its error text on the forums side for that forum id.
    postSteps.refreshEnded = [this](const std::string& forumId, const std::string& error) {
        forums_->showRefreshFailure(forumId, error);
    };
    // The same lambda as the drafts side gets, so both follow the current index.
    postSteps.searchIndex = index;
    // The one way a reply starts: the drafts side creates and shows its draft.
    postSteps.openReplyDraft = [this](const corvada::ReplyDraftStart& start) { drafts_->openReplyDraft(start); };
    postSteps.status = &backgroundStatus_;
    // New posts kept behind show on the status line, and its Stop ends them.
    postSteps.keepingProgress = [this](int kept, int total) {
        if (kept >= total) {
            if (keepingTask_) backgroundStatus_.finish(keepingTask_);
            keepingTask_ = 0;
            return;
        }
        const QString text = tr("Keeping %1 of %2 posts").arg(kept).arg(total);
        if (!keepingTask_)
            keepingTask_ = backgroundStatus_.begin(text, [this] { posts_->stopPrefetching(); });
        else
            backgroundStatus_.progress(keepingTask_, text);
    };
    // posts_ must exist before draftSteps.posts takes its raw pointer below; the pointer stays
    // valid while the window owns posts_.
    posts_ = std::make_unique<PostsController>(postWidgets, session_, view, std::move(postSteps));

    const DraftWidgets draftWidgets{
        .PageControl1 = PageControl1, .currWorkTab = currWorkTab, .TitlePanel = TitlePanel,
        .RefreshLabel = RefreshLabel, .addQuibsLabel = addQuibsLabel, .extraQuibs = extraQuibs,
        .PostsOrDraftsLabel = PostsOrDraftsLabel, .ignoreUserChkbox = ignoreUserChkbox,
        .authorLabel = authorLabel, .draftsList = draftsList,
        .currentPostTitleEtc = currentPostTitleEtc, .currentPost = currentPost,
        .Splitter4 = Splitter4, .mainTagsPanel = mainTagsPanel, .tagCountLabel = tagCountLabel,
        .postTitle = postTitle, .editPostBtn = editPostBtn,
        .sendPostBtn = sendPostBtn, .composeBtn = composeBtn};
    DraftSteps draftSteps;
    // Publishing a draft is done by the posts side, which gets the draft's title and tags.
    draftSteps.publish = [this](const std::string& title, const std::string& tags) {
        posts_->publishTitled(title, tags);
    };
    draftSteps.posts = posts_.get();
    // Re-emitted as the window's own signal; passSearchScope is connected to it, so an open search
    // window follows the notes mode.
    draftSteps.notesModeChanged = [this](corvada::NotesMode mode) { emit notesModeChanged(mode); };
    draftSteps.searchIndex = index;
    drafts_ = std::make_unique<DraftsController>(draftWidgets, session_, view,
                                                 std::move(draftSteps));
}

// These forward the window's handler names to forums_.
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

// These forward to drafts_, the owner of drafts and scratch-pad and forum modes.
void TForm1::enterScratchPadMode() { drafts_->enterScratchPadMode(); }
void TForm1::enterForumMode() { drafts_->enterForumMode(); }
void TForm1::PostsOrDraftsLabelClick() { drafts_->PostsOrDraftsLabelClick(); }
void TForm1::PostsOrDraftsLabelMouseDown(Qt::MouseButton button) {
    drafts_->PostsOrDraftsLabelMouseDown(button);
}
void TForm1::draftsListClick() { drafts_->draftsListClick(); }
void TForm1::draftsListMouseUp(Qt::MouseButton button) { drafts_->draftsListMouseUp(button); }
void TForm1::Button1Click() { drafts_->Button1Click(); }
void TForm1::composeBtnClick() { drafts_->composeBtnClick(); }
corvada::Composer* TForm1::openComposer(const corvada::ComposerStart& start) { return drafts_->openComposer(start); }
corvada::NotesMode TForm1::notesMode() const { return drafts_->notesMode(); }
void TForm1::setNotesMode(corvada::NotesMode mode) { drafts_->setNotesMode(mode); }
void TForm1::markPostedDrafts() { drafts_->markPostedDrafts(); }
void TForm1::deselectAll(QListWidget* list) { drafts_->deselectAll(list); }
void TForm1::saveDraftsList() { drafts_->saveDraftsList(); }
// Calls the free function directly, so it works without drafts_.
std::string TForm1::draftFileName(const std::string& title, const std::string& forumId) const {
    return corvada::draftFileName(title, forumId);
}
std::string TForm1::draftPath(const std::string& title) const { return drafts_->draftPath(title); }
void TForm1::showDraft() { drafts_->showDraft(); }

// These forward to posts_.
void TForm1::RefreshLabelClick() { posts_->RefreshLabelClick(); }
void TForm1::postsListClick() { posts_->postsListClick(); }
void TForm1::postsListMouseDown() { posts_->postsListMouseDown(); }
void TForm1::postsListDblClick() { posts_->postsListDblClick(); }
void TForm1::ignoreUserChkboxClick() { posts_->ignoreUserChkboxClick(); }
void TForm1::authorLabelClick() { posts_->authorLabelClick(); }
void TForm1::newTagBtnClick() { posts_->newTagBtnClick(); }
void TForm1::tagsLabelClick() { posts_->tagsLabelClick(); }
void TForm1::tagsListDblClick() { posts_->tagsListDblClick(); }
void TForm1::tagsListMouseUp(Qt::MouseButton button) { posts_->tagsListMouseUp(button); }
void TForm1::sendPostBtnClick() { posts_->sendPostBtnClick(); }
bool TForm1::refreshIndex(bool* cancelled) { return posts_->refreshIndex(cancelled); }
void TForm1::waitForOpeningRefresh() { posts_->waitForOpeningRefresh(); }
void TForm1::waitForPrefetching() { posts_->waitForPrefetching(); }
bool TForm1::openingRefreshRunning() const { return posts_->openingRefreshRunning(); }
void TForm1::loadIndex(const std::string& forumId, const std::string& indexText, bool filter) {
    posts_->loadIndex(forumId, indexText, filter);
}
void TForm1::updateTagCount(bool force) { posts_->updateTagCount(force); }
int TForm1::filterPostsByTags() { return posts_->filterPostsByTags(); }
void TForm1::applyIgnoreToAuthor(const QString& author, bool state) {
    posts_->applyIgnoreToAuthor(author, state);
}
bool TForm1::showPost(int row, bool withItsTags) { return posts_->showPost(row, withItsTags); }
const corvada::ForumPosts& TForm1::forumPosts() const { return posts_->forumPosts(); }
// The window's name differs from the controller's setIgnored; both take the list row.
void TForm1::setPostIgnored(int row, bool on) { posts_->setIgnored(row, on); }
void TForm1::clearShownPost() { posts_->clearShownPost(); }
bool TForm1::showPostWithCid(const std::string& cid) { return posts_->showPostWithCid(cid); }
void TForm1::showPublishedPost(const std::vector<std::string>& listedBefore,
                               const std::string& title) {
    posts_->showPublishedPost(listedBefore, title);
}
bool TForm1::draftReadyToPublish(const corvada::PublishDraft& draft) {
    return posts_->draftReadyToPublish(draft);
}
void TForm1::showDownloadRefusal(const corvada::DownloadCheck& check, const std::string& cid) {
    posts_->showDownloadRefusal(check, cid);
}
void TForm1::showDownloadOutcome(const corvada::DownloadOutcome& outcome) {
    posts_->showDownloadOutcome(outcome);
}
void TForm1::showPublishOutcome(const corvada::PublishOutcome& outcome) {
    posts_->showPublishOutcome(outcome);
}
// A free function again, with no controller involved.
bool TForm1::findListItem(const QListWidget* list, const QString& text, int& index) {
    return corvada::findListItem(list, text, index);
}
