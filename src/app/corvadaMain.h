#pragma once
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStringList>
#include <QSystemTrayIcon>
#include <QTabWidget>
#include <QToolButton>
#include <QWidget>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "app/backgroundstatus.h"
#include "app/drafts/composer.h"
#include "app/linklabel.h"
#include "app/forums/forumlistview.h"
#include "app/posts/postslistview.h"
#include "app/forumviewstate.h"
#include "app/session.h"
#include "app/splitterbar.h"
#include "platform/rtf/richmemo.h"
#include "drafts/notesmode.h"
#include "drafts/searchscope.h"
#include "forums/joinedforums.h"
#include "posts/downloadflow.h"
#include "posts/forumposts.h"
#include "posts/publishflow.h"

// The main window. Every component is a public member named like its objectName, so the GUI
// tests reach them directly. Each subsystem's controller (src/app/<subsystem>) is given the
// components it uses (corvadaMain_subsystems.cpp); the handler slots here forward to it.
//
// Conventions for code that adds handlers:
//  - connect signals with corvada::guarded (app/corvadaapplication.h) so an error raised in a
//    handler ends it and shows its text in the error box;
//  - a component's hint is its toolTip, with each "\r\n" of the hint turned into "\n";
//  - "hidden at start" components are hidden with hide(); test them with isHidden(), since
//    isVisible() is false for everything while the window itself is not shown.
namespace corvada {
class BackgroundRefresher;
class IdleWatch;
class Notifier;
class SearchService;
class TrayNotifier;
struct ForumRoundResult;
}
class DraftsController;
class ForumsController;
class PostsController;

class TForm1 : public QWidget {
    Q_OBJECT
public:
    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

    // ---------------------------------------------------------------- window state
    // Start-up fills the session; tests set one up with setSession.
    const Session& session() const { return session_; }
    void setSession(const Session& session) { session_ = session; }
    ForumViewState view;             // the open forum as shown
    // The joined forums with their counts and refresh states, as every place shows them.
    const corvada::JoinedForums& joinedForums() const { return joined_; }
    // The line at the window's foot for work behind it: background work reports there
    // (begin/progress/finish, with a stop), never in a box.
    corvada::BackgroundStatus& backgroundStatus() { return backgroundStatus_; }
    QLabel* backgroundStatusLabel = nullptr;
    corvada::LinkLabel* stopBackgroundLabel = nullptr;

    // Set when start-up found no corvada.ini: main() then ends without running the event loop.
    bool terminateRequested() const { return terminateRequested_; }

    // ---------------------------------------------------------------- top row
    QPushButton* Button3 = nullptr;          // Documentation
    QPushButton* Button4 = nullptr;          // Faq
    QPushButton* Button5 = nullptr;          // Pricing
    QPushButton* Button8 = nullptr;          // About
    QPushButton* controlForumbtn = nullptr;  // Control forum
    QPushButton* saveCredentialsBtn = nullptr;  // Save credential texts…
    QTabWidget* PageControl1 = nullptr;
    QWidget* TabSheet1 = nullptr;            // Create/Join
    QWidget* TabSheet2 = nullptr;            // Forums
    QWidget* currWorkTab = nullptr;          // Notes
    QSystemTrayIcon* SysTrayIcon = nullptr;

    // ---------------------------------------------------------------- Create/Join tab
    QWidget* Panel11 = nullptr;              // left half: create
    QWidget* Panel12 = nullptr;              // right half: join
    QLabel* Label1 = nullptr;
    QLabel* Label3 = nullptr;
    QLineEdit* newForumID = nullptr;
    QLabel* Label5 = nullptr;
    QLineEdit* creationQuibCode = nullptr;
    corvada::LinkLabel* Label7 = nullptr;
    QLabel* Label9 = nullptr;
    QLabel* Label12 = nullptr;
    QSpinBox* minFees = nullptr;
    QLabel* Label14 = nullptr;
    QSpinBox* minHideMemberCount = nullptr;
    QLabel* Label15 = nullptr;
    QPushButton* createForumBtn = nullptr;
    QLabel* Label11 = nullptr;
    corvada::LinkLabel* Label18 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label4 = nullptr;
    QLineEdit* joinForumId = nullptr;
    corvada::LinkLabel* Label16 = nullptr;
    QLabel* Label6 = nullptr;
    QLineEdit* joinQuibCode = nullptr;
    corvada::LinkLabel* Label8 = nullptr;
    QLabel* Label10 = nullptr;
    QLabel* Label17 = nullptr;
    QLineEdit* joinEmailAddrs = nullptr;
    QLabel* Label13 = nullptr;
    QPlainTextEdit* forumCredentials = nullptr;  // at most 15000 characters, enforced on change
    QPushButton* joinForumBtn = nullptr;
    corvada::LinkLabel* Label19 = nullptr;

    // ---------------------------------------------------------------- Forums tab
    corvada::ForumListView* joinedForumList = nullptr;
    corvada::SplitterBar* Splitter1 = nullptr;
    corvada::RichMemo* forumDesc = nullptr;      // view 1, read-only

    // ---------------------------------------------------------------- Notes tab
    QWidget* TitlePanel = nullptr;
    corvada::LinkLabel* RefreshLabel = nullptr;
    QLabel* refreshStatusLabel = nullptr;  // "not refreshed: …" after a refresh behind the list failed
    corvada::LinkLabel* balanceQuibsLabel = nullptr;
    corvada::LinkLabel* addQuibsLabel = nullptr;
    QLineEdit* extraQuibs = nullptr;
    corvada::LinkLabel* PostsOrDraftsLabel = nullptr;
    QToolButton* searchBtn = nullptr;
    QCheckBox* ignoreUserChkbox = nullptr;
    corvada::LinkLabel* authorLabel = nullptr;
    QPushButton* replyBtn = nullptr;  // "Reply" and "Quote" by the post in view
    QPushButton* quoteBtn = nullptr;
    corvada::PostsListView* postsList = nullptr;  // a view on the open forum's posts
    QCheckBox* conversationsChkbox = nullptr;     // the posts list as conversations or flat
    QListWidget* draftsList = nullptr;
    corvada::SplitterBar* Splitter2 = nullptr;   // between the lists and the document
    QLabel* currentPostTitleEtc = nullptr;
    corvada::LinkLabel* inReplyToLabel = nullptr;
    corvada::RichMemo* currentPost = nullptr;    // view 2, read-only
    QLabel* repliesLabel = nullptr;               // over the replies to the post in view
    QListWidget* repliesList = nullptr;
    corvada::SplitterBar* Splitter4 = nullptr;   // between the document and the tags
    QWidget* mainTagsPanel = nullptr;
    corvada::LinkLabel* tagsLabel = nullptr;
    QLabel* tagCountLabel = nullptr;
    QListWidget* tagsList = nullptr;
    QLineEdit* newTag = nullptr;
    QPushButton* newTagBtn = nullptr;
    QLabel* Label20 = nullptr;
    QLineEdit* postTitle = nullptr;
    QPushButton* editPostBtn = nullptr;          // "Create/Edit", handler Button1Click
    QPushButton* sendPostBtn = nullptr;          // "Post!"
    QPushButton* composeBtn = nullptr;           // "Write in the composer"

    // Tab captions (the "Notes" tab's caption follows the mode).
    QString tabCaption(QWidget* page) const;
    void setTabCaption(QWidget* page, const QString& caption);

    // ---------------------------------------------------------------- window and start-up
public slots:
    void FormCreate();
    void FormDestroy();
    void FormWindowStateChange();
    void SysTrayIconDblClick();
    void TabSheet1Resize();
    void Button3Click();
    void Button4Click();
    void Button5Click();
    void Label18Click();
    void Label7Click();
    void balanceQuibsLabelClick();
    void Button8Click();

    // ---------------------------------------------------------------- rich-text views
    // view 1 = forumDesc, view 2 = currentPost, any other number loads nothing.
    void loadRtfIntoView(int view, const std::string& path);
    // Opens the link under the caret of the view that reported a link action.
    void currentPostLinkAction(corvada::RichMemo* view);

public:
    // The step FormCreate posts to itself; runs when the event loop delivers it.
    void deferredStartupStep();
    // Counts one minimise warning in "minimCount.txt"; true while below the limit.
    bool countMinimiseWarning();

    // --- Background refresh and notifications (corvadaMain_notifications.cpp) ---
public:
    // Runs one background refresh round now and returns once its results are shown; false when
    // the round was skipped (one was running, or long work with a progress window).
    bool runRefreshRoundNow();
    // Whether rounds are scheduled ([NETWORK] RefreshMinutes is not 0).
    bool backgroundRefreshScheduled() const;
    // Where notifications go: the tray icon unless replaced (tests record them).
    void setNotifier(corvada::Notifier* notifier);
    // The member clicked the last notification: its first forum opens, first new post in view.
    void notificationClicked();
    // Shows a round's results in the forum list and notifies of its arrivals; public so that
    // the screenshot tool can hand it a prepared round.
    void applyRefreshRound(const std::vector<corvada::ForumRoundResult>& results);

private:
    void startBackgroundRefresh(int minutes);
    // The tray icon's hint names how many posts are new in all joined forums.
    void showTrayCount();
    corvada::JoinedForums joined_;
    corvada::BackgroundStatus backgroundStatus_;
    corvada::BackgroundStatus::Task roundTask_ = 0;
    corvada::BackgroundStatus::Task keepingTask_ = 0;  // new posts being kept behind
    void showBackgroundStatus();
    bool showingForum(const std::string& forumId) const;
    std::unique_ptr<corvada::TrayNotifier> trayNotifier_;
    corvada::Notifier* notifier_ = nullptr;
    std::unique_ptr<corvada::BackgroundRefresher> refresher_;
    std::string notifiedForum_;  // the first forum the last notification named
    std::string notifiedReply_;  // the reply to the member's post it named first, if any

    // --- Forum membership: forwarded to the ForumsController (src/app/forums) ---
public slots:
    void refreshForumList();
    void fetchMinimumFee();
    void createForumBtnClick();
    void joinForumBtnClick();
    void joinedForumListClick();
    void joinedForumListDblClick();
    void Label16Click();
    void PageControl1Change();
    void TabSheet2Enter();
    void controlForumbtnClick();
    void extraQuibsDblClick();


    // --- Posts: forwarded to the PostsController (src/app/posts) ---
public slots:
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

public:
    bool refreshIndex(bool* cancelled = nullptr);  // *cancelled is set when a cancel ended it
    // Waits until the refresh an opening started behind the kept posts has been applied.
    void waitForOpeningRefresh();
    bool openingRefreshRunning() const;
    // Returns once no new post is being kept behind (tests and the benchmarks).
    void waitForPrefetching();
    // Rebuilds the posts list (and, unless filtering, the tags list) from indexText, or from
    // the forum's stored index.txt when indexText is empty.
    void loadIndex(const std::string& forumId, const std::string& indexText, bool filter);
    void updateTagCount(bool force);
    // Selects the posts that carry a selected tag; returns how many.
    int filterPostsByTags();
    void applyIgnoreToAuthor(const QString& author, bool state);
    // Shows the post of a listed row (caption, author, ignore box, document, title box);
    // withItsTags also makes its tags the selected ones. False, showing nothing, when the row
    // lists no post.
    bool showPost(int row, bool withItsTags);
    // The open forum's posts, marks, tags and post in view.
    const corvada::ForumPosts& forumPosts() const;
    // Marks or unmarks the post of a listed row as ignored, as the ignore box does.
    void setPostIgnored(int row, bool on);
    // Empties what shows a post: caption, document, author and the ignore box.
    void clearShownPost();
    // Selects and shows the post with that content id, as a click on it would. A post hidden by
    // the tag filter is listed again by turning the filter off. False when no listed post has
    // the id; then no post is selected.
    bool showPostWithCid(const std::string& cid);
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
    // First entry whose text equals text exactly (case-sensitive): true and its row in index;
    // false and -1 when there is none.
    static bool findListItem(const QListWidget* list, const QString& text, int& index);

    // --- Drafts and the Notes modes: forwarded to the DraftsController (src/app/drafts);
    //     the search window is wired in corvadaMain_search.cpp ---
public slots:
    void enterScratchPadMode();
    void enterForumMode();
    void PostsOrDraftsLabelClick();
    void PostsOrDraftsLabelMouseDown(Qt::MouseButton button);
    void draftsListClick();
    void draftsListMouseUp(Qt::MouseButton button);
    void Button1Click();
    void composeBtnClick();
    void searchBtnClick();
    // Selects and shows what was picked in the search window, as a click on it here would.
    void showSearchChoice(const corvada::SearchChoice& choice);
    // Hands the search window the scope of the forum and mode now shown.
    void passSearchScope();

public:
    // Opens a composer: a reply (title, tags, the answered post's CID, a quotation), a new post,
    // or the draft of the title given. It closes by itself; the window owns it meanwhile.
    corvada::Composer* openComposer(const corvada::ComposerStart& start);
    // The Notes tab's mode; the setter derives the tab caption, the Posts/Drafts label (text,
    // hint, cursor) and which of the posts and drafts controls show.
    corvada::NotesMode notesMode() const;
    void setNotesMode(corvada::NotesMode mode);
    void markPostedDrafts();
    void deselectAll(QListWidget* list);
    void saveDraftsList();
    std::string draftFileName(const std::string& title, const std::string& forumId) const;
    std::string draftPath(const std::string& title) const;
    void showDraft();
    // The search index of the program folder, opened and brought up to date in the background
    // on first use (start-up); null without a program folder.
    corvada::SearchService* searchIndex();

    // --- The private files' lock (corvadaMain_privacy.cpp) ---
    // "Lock": the key leaves memory, the shown documents close, the work behind the window that
    // reads private files stops, the windows hide and the unlock window asks for the key; once
    // it is given the window comes back. Nothing while the vault holds no key.
    void lockPrivateFiles();
    // "Change passphrase…" (a passphrase folder only).
    void changePassphraseClick();
    // The idle time before the lock (LockAfterMinutes at start-up; tests set a short one).
    void setLockAfter(std::chrono::milliseconds idle);
    corvada::IdleWatch* idleWatch() const { return idleWatch_; }

protected:
    bool event(QEvent* e) override;
    void changeEvent(QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    // The subsystems' controllers, given the components they use and wired to each other here.
    void buildControllers();
    void buildLayout();
    QWidget* buildTopRow();
    void buildCreateJoinTab();
    QWidget* buildCreatePanel();
    QWidget* buildJoinPanel();
    void buildForumsTab();
    void buildNotesTab();
    QWidget* buildTitlePanel();
    QWidget* buildListsColumn();
    QWidget* buildDocumentColumn();
    QWidget* buildTagsPanel();
    QWidget* buildTitleRow();
    void applyConfiguredTexts();
    void createTrayIcon();
    void connectShellHandlers();
    void installKeyboard();  // shortcuts, list keys, buddies (corvadaMain_keyboard.cpp)
    void hideIntoTray();
    void limitCredentialsLength();
    void installPrivacyLock(int lockAfterMinutes);  // the lock's menu entries, key and idle watch

    // Set while the tray icon hides the window itself, so that path gives no minimise warning.
    bool hidingFromTray_ = false;
    Session session_;
    bool terminateRequested_ = false;
    std::unique_ptr<ForumsController> forums_;
    std::unique_ptr<DraftsController> drafts_;
    std::unique_ptr<PostsController> posts_;
    // The search index of session_.programFolder, opened and brought up to date in the background.
    std::unique_ptr<corvada::SearchService> searchIndex_;
    corvada::IdleWatch* idleWatch_ = nullptr;
    bool locked_ = false;

signals:
    void notesModeChanged(corvada::NotesMode mode);
};

// The four windows of the program, set while each exists.
extern TForm1* Form1;
