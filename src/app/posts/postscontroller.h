#pragma once
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/backgroundstatus.h"
#include "app/forumviewstate.h"
#include "app/linklabel.h"
#include "app/posts/postslistview.h"
#include "app/posts/postsside.h"
#include "app/session.h"
#include "platform/rtf/richmemo.h"
#include "net/transfercontrol.h"
#include "posts/downloadflow.h"
#include "posts/forumposts.h"
#include "posts/indexflow.h"
#include "posts/publishflow.h"
#include "posts/refreshround.h"
#include "posts/seenposts.h"

namespace corvada {
class Prefetcher;
struct ReplyDraftStart;
class SearchService;
struct PostKept;
}  // namespace corvada

// The main window's components the posts subsystem works with, named as in the window.
struct PostWidgets {
    corvada::LinkLabel* RefreshLabel = nullptr;
    QLabel* refreshStatusLabel = nullptr;  // a quiet line when a refresh behind the list failed
    corvada::LinkLabel* balanceQuibsLabel = nullptr;
    QCheckBox* ignoreUserChkbox = nullptr;
    corvada::LinkLabel* authorLabel = nullptr;
    corvada::PostsListView* postsList = nullptr;
    QCheckBox* conversationsChkbox = nullptr;  // the list as conversations or flat
    QLabel* currentPostTitleEtc = nullptr;
    corvada::LinkLabel* inReplyToLabel = nullptr;  // "In reply to …" above a reply's document
    corvada::RichMemo* currentPost = nullptr;
    QLabel* repliesLabel = nullptr;       // over the replies to the post in view
    QListWidget* repliesList = nullptr;   // under its document; a click shows one
    QPushButton* replyBtn = nullptr;  // "Reply" and "Quote" by the post in view
    QPushButton* quoteBtn = nullptr;
    corvada::LinkLabel* tagsLabel = nullptr;
    QLabel* tagCountLabel = nullptr;
    QListWidget* tagsList = nullptr;
    QLineEdit* newTag = nullptr;
    QPushButton* newTagBtn = nullptr;
    QLineEdit* postTitle = nullptr;
    QPushButton* sendPostBtn = nullptr;
};

// What the posts subsystem asks of the others; the window wires these.
struct PostSteps {
    // The Notes tab back in scratch-pad mode (a forum whose index cannot be read).
    std::function<void()> enterScratchPadMode;
    // The open forum's count of new posts changed (the tab caption and forum list show it).
    std::function<void(const std::string& forumId, int newPosts)> newPostsCounted;
    // The service's description of a forum replaced the kept one.
    std::function<void(const std::string& forumId)> descriptionChanged;
    // A refresh of the open forum behind its list ended: why it failed, "" when it did not.
    std::function<void(const std::string& forumId, const std::string& error)> refreshEnded;
    // The search index, told of each post downloaded or kept offline (null: none).
    std::function<corvada::SearchService*()> searchIndex;
    // New posts kept behind after a refresh: kept of total so far; kept == total once the run
    // has ended (a status line shows it; null: nothing shows it).
    std::function<void(int kept, int total)> keepingProgress;
    // Starts a reply draft to a post (the drafts side shows it).
    std::function<void(const corvada::ReplyDraftStart&)> openReplyDraft;
    // The window's line for work behind it (null: none).
    corvada::BackgroundStatus* status = nullptr;
};

namespace corvada {
class PostsListModel;
}

// The posts of the open forum: the index and its refresh, the posts and tags lists, downloading
// a post, publishing a draft. It owns the open forum's ForumPosts; the posts list is a view on
// them.
class PostsController : private PostWidgets, public PostsSide {
public:
    PostsController(const PostWidgets& widgets, const Session& session, ForumViewState& view,
                    PostSteps steps);
    ~PostsController() override;

    const corvada::ForumPosts& forumPosts() const { return posts_; }
    // Marks or unmarks the post of a listed row as ignored.
    void setIgnored(int row, bool on);

    // PostsSide
    bool openForum() override;
    void closeForum() override;
    std::vector<std::string> postTitles() const override { return posts_.titles(); }
    void setPostsListVisible(bool on) override {
        postsList->setVisible(on);
        conversationsChkbox->setVisible(on);
        inReplyToLabel->setVisible(on && !inReplyToLabel->text().isEmpty());
        repliesLabel->setVisible(on && repliesList->count() > 0);
        repliesList->setVisible(on && repliesList->count() > 0);
        replyBtn->setVisible(on);
        quoteBtn->setVisible(on);
    }
    void clearChoice() override;
    void toggleTagFilter() override;
    void selectTags(const std::vector<std::string>& tags) override;

    // "Reply" (quote: "Quote") on the post in view: a draft answering it, titled after it, with
    // its tags; the text selected in its document, or with quote its first paragraph, is quoted.
    // Nothing without a post in view.
    void replyToShownPost(bool quote);

    // Connects the components' signals and events to the handlers; window is the context of
    // every connection.
    void connectHandlers(QWidget* window);

    void RefreshLabelClick();
    void postsListClick();
    void postsListMouseDown();
    void postsListDblClick();
    void ignoreUserChkboxClick();
    void authorLabelClick();
    void newTagBtnClick();
    void tagsLabelClick();
    void tagsListDblClick();
    void tagsListMouseUp(Qt::MouseButton button);
    void sendPostBtnClick();
    // Publishes the draft of a title with the tag text (as tagText gives it): the flow of
    // "Post!", also for a draft written in the composer.
    void publishTitled(const std::string& typedTitle, const std::string& tags);
    // "Mark all as read": no post of the open forum is new any more.
    void markAllReadClick();
    // A background round's result for the open forum: its new posts are appended to the list
    // (marked new; the selection, scroll position and post in view stay) and counted, its
    // failure shown quietly. False when the open forum has no index to take it into.
    bool takeRoundResult(const corvada::ForumRoundResult& result);
    // Scrolls the first new post of the list into view (nothing when none is new).
    void scrollToFirstNewPost();
    // An opened forum lands on its first new post, else the post read last, else the newest:
    // selected and shown as a click would show it.
    void showLandingPost();
    // Selects and shows the next (forward) or previous new post in the order the list shows,
    // as a click on it would; false, changing nothing, when there is none that way.
    bool showNextNewPost(bool forward);
    // Space while reading: the shown post's next page, or at its end the next new post.
    void pageThroughPost();
    // The posts list's menu at its focused post, as a right click there opens it.
    void showPostsListMenu();
    // "Keep for offline reading…": refreshes the index, keeps every post not downloaded yet
    // (ignore marks skipped) behind the progress window, and shows the document of the post in
    // view once it is kept.
    void keepForumOfflineClick();

    // Keeps the new posts of these forums behind, within the day's PrefetchMB (after a refresh).
    void prefetchNewPosts(const std::vector<std::string>& forumIds);
    // Stops keeping posts behind: the member's own download or keeping takes over.
    void stopPrefetching();
    // Returns once no post is being kept behind (tests and the benchmarks).
    void waitForPrefetching();
    bool prefetching() const;
    // Where the progress of keeping posts behind goes (PostSteps::keepingProgress).
    void showKeepingProgress(int kept, int total);

    // Waits until the refresh an opening started behind the kept index has been applied (for
    // tests and the benchmarks; the window never waits for it).
    void waitForOpeningRefresh();
    bool openingRefreshRunning() const { return openingRefresh_.joinable(); }
    // A cancel sets *cancelled and leaves the window alone; without cancelled (opening a forum)
    // the forum's stored index is loaded instead.
    // quietFailure: a service that cannot be reached leaves the forum open on what is kept, with
    // a quiet line instead of an error box.
    bool refreshIndex(bool* cancelled = nullptr, bool quietFailure = false);
    // The Refresh link's refresh: a failure is told to the member, a cancel is not. True when
    // the index was refreshed.
    bool refreshIndexOrSay();
    // Loads indexText, or the forum's stored index.txt when indexText is empty, into the open
    // forum's posts; filter turns the tag filter on with the tags selected now, else it is off.
    // Marks, selections and the post in view stay with their posts.
    void loadIndex(const std::string& forumId, const std::string& indexText, bool filter);
    void updateTagCount(bool force);
    // Selects the posts that carry a selected tag; returns how many.
    int filterPostsByTags();
    void applyIgnoreToAuthor(const QString& author, bool state);
    // Shows the post of a listed row (caption, author, ignore box, document, title box);
    // withItsTags also makes its tags the selected ones. False, showing nothing, when the row
    // lists no post.
    bool showPost(int row, bool withItsTags);
    // The "In reply to" line over the post at pos: a link when its parent is listed, plain text
    // when the tag filter hides it, nothing when it has none.
    void showInReplyTo(size_t pos);
    // The replies to the post at pos listed under its document (hidden when it has none).
    void showReplies(size_t pos);
    // A click or Enter on one of them: selects and shows it.
    void repliesListActivated();
    // The posts list as conversations (on) or flat, kept for the open forum; the box and the
    // list's menu show the choice.
    void setConversations(bool on);
    // Opens (expand) or closes the replies of the post of a listed row.
    void toggleThread(int row, bool expand);
    // Empties what shows a post: caption, document, author and the ignore box.
    void clearShownPost();
    // Selects and shows the post with that content id, as a click on it would. A post hidden by
    // the tag filter is listed again by turning the filter off. False when no listed post has
    // the id; then no post is selected.
    bool showPostWithCid(const std::string& cid);
    // The "In reply to" line's click: selects and shows the post the shown one answers.
    void showParentOfShownPost();
    // After a publication: selects and shows the post it added (listedBefore: the content ids
    // of the index before it) and says that it was published.
    void showPublishedPost(const std::vector<std::string>& listedBefore, const std::string& title);
    // The draft checks before publishing, each failure told to the user; true when it may go.
    bool draftReadyToPublish(const corvada::PublishDraft& draft);
    // Tells the user why a post cannot be downloaded, or how its download ended.
    void showDownloadRefusal(const corvada::DownloadCheck& check, const std::string& cid);
    void showDownloadOutcome(const corvada::DownloadOutcome& outcome);
    // Tells the user how a publication ended, and shows the post it added.
    void showPublishOutcome(const corvada::PublishOutcome& outcome);

private:
    // The tags list shows the forum's tags and which are selected.
    void showTags();
    // The tags selected in the tags list become the forum's selected tags: the only place the
    // selection is read from the list (on each change of it).
    void takeTagSelection();
    // Lists only the posts carrying a selected tag (on), or all of them.
    void setTagFilter(bool on);
    // After the listed posts changed: the post in view and the list's current row follow it.
    void showShownPostAgain();
    std::string forumPassphrase(const std::string& forumId) const;
    // Adds the posts of a refresh's tail to those listed; false when the answer does not fit
    // them and the whole index must be loaded.
    bool appendTail(const corvada::refresh::Refreshed& done);
    // The same from a tail's parts; with check only whether they would fit.
    bool appendPosts(std::size_t heldPosts, std::string_view headerLine, const std::string& newPostLines,
                     bool check = false);
    // The open forum's new marks after a load (from 0) or a tail (from its first post), from
    // what the member has read.
    void takeNewMarks(size_t from);
    // Opening a post, or publishing one: it is read.
    void markRead(int row);
    // The post read last, where the next opening lands when nothing is new.
    void rememberRead(const std::string& cid);
    // A post shown as its document is read once it has stayed in view ReadAfterSeconds; one only
    // highlighted, or shown as a note in its place, is not.
    void readWhenShownLongEnough(int row);
    void saveSeenPosts();
    // Adds "Reply" and "Quote" to the posts list's right-click menu, with their shortcuts, and
    // connects the buttons by the post view.
    void addReplyActions(QWidget* window);
    // Reply and Quote act only while a post is shown.
    void enableReplyActions(bool on);
    // Adds "Mark all as read" to the posts list's right-click menu, with its shortcut.
    void addMarkAllReadAction(QWidget* window);
    // Adds keepForumOfflineClick to the posts list's right-click menu, after "Export…".
    void addKeepOfflineAction(QWidget* window);
    // Whether the post's document is kept under the open forum's downloaded posts.
    bool documentKept(const corvada::TMyRec& rec) const;
    // A note in place of a post's document, in the view's plain font.
    void showNote(const QString& text);
    // After keeping offline: the post in view shows its document if it was kept just now.
    void showKeptPostInView();
    // A click on a post not kept yet keeps it at once; it is shown once it is in place.
    void keepOnClick(int row);
    void keepClickedPost();
    // A post kept behind (or not): the post in view shows its document, or why it is missing.
    void postKeptBehind(const std::string& forumId, const std::string& cid, const corvada::PostKept& kept);
    corvada::Prefetcher& prefetcher();

    // The title takes what the author and date columns leave; those fit their usual texts.
    void sizePostsColumns();
    // The order the member chose for the open forum's list is kept in its folder, and shown
    // again when it opens.
    void savePostsOrder();
    // "Sort by" in the posts list's menu: index order or a column, as its header sorts.
    void addSortActions(QWidget* window);
    void showSavedPostsOrder();
    // The open forum's kept choice of conversations or the flat list, set before its posts load.
    void takeSavedPostsView();
    void addConversationsAction(QWidget* window);
    QAction* conversationsAction_ = nullptr;

    const Session& session() const { return session_; }

    const Session& session_;
    ForumViewState& view;
    PostSteps steps_;
    corvada::OpenForum& forum_;   // view.forum: the one open forum
    corvada::ForumPosts& posts_;  // its posts
    corvada::PostsListModel* model_ = nullptr;  // owned by the posts list
    QTimer readTimer_;
    QTimer datesTimer_;
    bool showingSavedOrder_ = false;  // the order shown is the saved one, not a new choice
    std::string readPendingCid_;  // the post readTimer_ reads

    // Opening a forum shows what is kept at once; its refresh runs behind on a thread of its own
    // and is applied through openingContext_, whose deletion drops a result that comes too late.
    // withIndex: the index too, else only the description.
    void startOpeningRefresh(bool withIndex);
    void stopOpeningRefresh();
    void finishOpeningRefresh(const std::string& forumId, const std::optional<corvada::RefreshOutcome>& outcome);
    void showRefreshStatus(const std::string& error);
    // The opening refresh leaves the status line, saying error when it failed.
    void endOpeningTask(const std::string& error);
    std::thread openingRefresh_;
    std::unique_ptr<corvada::TransferControl> openingControl_;
    std::unique_ptr<QObject> openingContext_;
    std::unique_ptr<corvada::Prefetcher> prefetcher_;  // made at first use
    QTimer clickKeepTimer_;     // a click's download waits out a double click
    std::string clickKeepCid_;  // the post clickKeepTimer_ keeps
    corvada::BackgroundStatus::Task openingTask_ = 0;  // on the status line while it runs
    // Set while a background round's result is taken in: the member did not start it, so
    // nothing found on the way is said in a box.
    bool quiet_ = false;
};
