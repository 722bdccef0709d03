#pragma once
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QWidget>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "app/forums/forumlistview.h"
#include "app/forumviewstate.h"
#include "app/linklabel.h"
#include "app/session.h"
#include "forums/createflow.h"
#include "forums/joinedforums.h"
#include "forums/joinflow.h"
#include "forums/minimumfeefetch.h"
#include "platform/rtf/richmemo.h"

// The main window's components the forum subsystem works with, named as in the window.
struct ForumWidgets {
    QTabWidget* PageControl1 = nullptr;
    QWidget* TabSheet2 = nullptr;              // Forums
    QWidget* currWorkTab = nullptr;            // Notes
    QLineEdit* newForumID = nullptr;
    QLineEdit* creationQuibCode = nullptr;
    QSpinBox* minFees = nullptr;
    QSpinBox* minHideMemberCount = nullptr;
    QPushButton* createForumBtn = nullptr;
    QLineEdit* joinForumId = nullptr;
    corvada::LinkLabel* Label16 = nullptr;     // read the description before joining
    QLineEdit* joinQuibCode = nullptr;
    QLineEdit* joinEmailAddrs = nullptr;
    QPlainTextEdit* forumCredentials = nullptr;
    QPushButton* joinForumBtn = nullptr;
    corvada::ForumListView* joinedForumList = nullptr;
    corvada::RichMemo* forumDesc = nullptr;
    QPushButton* controlForumbtn = nullptr;
    QPushButton* saveCredentialsBtn = nullptr;  // shown with controlForumbtn
    corvada::LinkLabel* balanceQuibsLabel = nullptr;
    corvada::LinkLabel* addQuibsLabel = nullptr;
    QLineEdit* extraQuibs = nullptr;
};

// What opening a forum asks of the other subsystems; the window wires these.
struct ForumSteps {
    // The Notes tab back in scratch-pad mode.
    std::function<void()> enterScratchPadMode;
    // The Notes tab on the forum just opened (view.currentForumId()): its posts, no tags chosen.
    std::function<void()> showOpenedForum;
    // The forum list was built from the forum folders: the search index drops forums gone.
    std::function<void()> forumsListed;
};

// Creating, joining, listing, opening and controlling forums: the handlers behind the
// "Create/Join" and "Forums" tabs and the Quibs top-up of the Notes tab.
class ForumsController : private ForumWidgets {
public:
    ForumsController(const ForumWidgets& widgets, const Session& session, ForumViewState& view,
                     corvada::JoinedForums& joined, ForumSteps steps);

    // Connects the components' signals to the handlers; window is the context of every
    // connection and the window whose focus changes count.
    void connectHandlers(QWidget* window);

    // Lists the joined forums (a folder listing); their counts and refresh states are the ones
    // JoinedForums holds, so no forum's index is read again.
    void refreshForumList();
    // A joined forum's count of new posts, for the forum list (through JoinedForums).
    void showNewPostCount(const std::string& forumId, int newPosts);
    // Marks a forum whose refresh failed (error "" clears the mark); the mark stays across
    // rebuilds of the list until a refresh of the forum succeeds.
    void showRefreshFailure(const std::string& forumId, const std::string& error);
    // Selects a joined forum in the list and opens it as a double-click does.
    void openForum(const std::string& forumId);
    // Starts fetching the minimum joining fee in the background unless it is known or on its
    // way; the form's lower bound follows when it arrives.
    void fetchMinimumFee();
    void createForumBtnClick();
    void joinForumBtnClick();
    void joinedForumListClick();
    void joinedForumListDblClick();
    void Label16Click();
    void PageControl1Change();
    void TabSheet2Enter();
    void controlForumbtnClick();
    // Writes the selected forum's two credential texts to a folder the member chooses.
    void saveCredentialsBtnClick();
    void extraQuibsDblClick();

    // The description view shows the open forum's kept description again, when forumId is open.
    void showOpenedDescription(const std::string& forumId);

private:
    const Session& session() const { return session_; }
    void updateControlForumButton();
    // Asks the service whether the forum may be created, telling the user why not.
    bool availableForCreation(const corvada::NewForum& forum);
    // Tells the user how joining ended and empties the joining fields after success.
    void showJoinOutcome(const corvada::JoinOutcome& outcome, const std::string& forumId);
    // path when the fetched description was stored there, "" when that failed (and was said,
    // or put in *failure when given), nothing when the member cancelled the fetch.
    std::optional<std::string> fetchForumDescription(const std::string& path, const std::string& forumId,
                                                     std::string* failure = nullptr);

    // The fee for a new forum: waits for the fetch under the progress display when it has not
    // arrived yet. False when the member cancelled the wait.
    bool awaitMinimumFee();

    const Session& session_;
    ForumViewState& view;
    std::unique_ptr<corvada::MinimumFeeFetch> feeFetch_;
    corvada::JoinedForums& joined_;
    ForumSteps steps_;
};
