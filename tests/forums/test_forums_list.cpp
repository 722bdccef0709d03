// The "Forums" tab: the forum list, a forum's description, opening a forum, the "Control
// forum" button and page, reading a description before joining, and adding Quibs.
#include <gtest/gtest.h>

#include <QMouseEvent>
#include <QTest>
#include <QTextCursor>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <optional>
#include <unistd.h>

#include "app/corvadaMain.h"
#include "app/creationDesc.h"
#include "app/forums/forumlistdelegate.h"
#include "forums/credentials.h"
#include "posts/refreshround.h"
#include "forumguikit.h"
#include "progresscancel.h"
#include "storage/forumsecrets.h"
#include "storage/textfile.h"

using namespace corvada::test;

namespace {

// Tests the Forums tab of the main window: listing forum folders, single and double clicks on an
// entry, the Control forum and save-credentials buttons, adding Quibs, and reading a description
// by ID before joining. Most tests run the app against a ScriptedServer whose handler answers,
// fails, or holds the request until Cancel. ForumsOfACreator instead starts the real service and
// creates a forum through the window. Helpers build folders on disk, select entries as a click
// would, switch tabs to force a rebuild and capture window state to compare.
const std::string kNotAForumFolder =
    "This does NOT look like a proper forum folder.\nPossibly a folder was wrongly created "
    "under\nthe 'forums ' sub-folder in the 'data' folder";
const std::string kTopUpRefused =
    "Sorry, Quib Code was wrong! \nNow the browser will open our Payment gateway. \nYou can "
    "purchase Quibs the there and \nthen enter the Quib Code here. Thank you";

// Reads each name through forumAt and sorts the result, so the comparison ignores the order of the
// rows.
std::vector<std::string> listed(const TForm1& f) {
    std::vector<std::string> names;
    for (int i = 0; i < f.joinedForumList->count(); ++i)
        names.push_back(f.joinedForumList->forumAt(i).toStdString());
    std::sort(names.begin(), names.end());
    return names;
}

// Selects the forum as a click on it would and runs the click handler through its signal.
void clickForum(TForm1& f, const std::string& id, bool doubleClick = false) {
    // Asserting inside a void helper returns only from the helper, so the calling test carries on
    // after a missing id, with the failure recorded.
    ASSERT_TRUE(f.joinedForumList->selectForum(QString::fromStdString(id))) << id;
    const QModelIndex entry = f.joinedForumList->indexOf(QString::fromStdString(id));
    // A double click also waits for the opening refresh, so the caller sees the window after the
    // service has answered.
    if (doubleClick) {
        emit f.joinedForumList->doubleClicked(entry);
        f.waitForOpeningRefresh();  // the service is asked behind what is kept
    } else
        emit f.joinedForumList->clicked(entry);
}

void showTab(TForm1& f, QWidget* page) {
    // Switches to the other tab first and then to page, so the page-change handler runs even when
    // page was already current. Entering TabSheet2 this way rebuilds the forum list.
    f.PageControl1->setCurrentWidget(f.TabSheet1 == page ? f.TabSheet2 : f.TabSheet1);
    f.PageControl1->setCurrentWidget(page);
}

// Creates data, data/forums and the forum folder one level at a time. The passw.txt written here
// is a plain placeholder line, not sealed text. Without it, a click on the forum gives the
// not-a-forum message.
void makeForumFolder(AppFixture& app, const std::string& id, bool withPassword = true) {
    corvada::createFolder(app.path("data"));
    corvada::createFolder(app.path("data/forums"));
    corvada::createFolder(app.path("data/forums/" + id));
    if (withPassword) spit(app.path("data/forums/" + id + "/passw.txt"), "sealed\r\n");
}

// What the window shows that opening a forum would change.
std::vector<QString> windowState(TForm1& f) {
    // Captures the forum id, the current tab's name and index, the description, the post header
    // and body, the Posts/Drafts label and the post title. Two equal snapshots mean that nothing
    // opening a forum would change has moved.
    return {QString::fromStdString(f.view.currentForumId()), f.PageControl1->currentWidget()->objectName(),
            QString::number(f.PageControl1->currentIndex()), f.forumDesc->toPlainText(),
            f.currentPostTitleEtc->text(), f.currentPost->toPlainText(), f.PostsOrDraftsLabel->text(),
            f.postTitle->text()};
}

// Builds one refresh result the way the refresh rounds report it. failed and error mark a failed
// refresh; newPosts is the count a row shows.
corvada::ForumRoundResult round(const std::string& id, bool failed, const std::string& error, int newPosts) {
    corvada::ForumRoundResult r;
    r.forumId = id;
    r.failed = failed;
    r.error = error;
    r.newPosts = newPosts;
    return r;
}

// Sends a synthetic left-button double click at (2, 2) in widget coordinates, with the matching
// global point, straight to the widget's event handler.
void doubleClickWidget(QWidget* w) {
    const QPointF at(2, 2);
    QMouseEvent e(QEvent::MouseButtonDblClick, at, w->mapToGlobal(at), Qt::LeftButton,
                  Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

}  // namespace

TEST(ForumList, ListsNamesWithoutExtensionWhenTheTabIsEntered) {
    AppFixture app;
    app.start();
    EXPECT_TRUE(listed(app.main()).empty());
    makeForumFolder(app, "RealForum123");
    makeForumFolder(app, "Dotted.Forum", false);
    makeForumFolder(app, ".hidden", false);
    spit(app.path("data/forums/PlainFile"), "x");
    spit(app.path("data/forums/drafts.txt"), "x");
    // The list stays empty until the tab is entered, as the check right after start shows.
    showTab(app.main(), app.main().TabSheet2);
    // Entries whose names contain a dot are left out, so Dotted.Forum, .hidden and drafts.txt are
    // missing. PlainFile is listed even though it is a file, and so is RealForum123.
    EXPECT_EQ(listed(app.main()), (std::vector<std::string>{"PlainFile", "RealForum123"}));
}

// The list is a view over the joined forums: each change shows in its row as it happens, and the
// selected forum stays selected and current through counts, failed refreshes and forums joined
// or left.
TEST(ForumList, FollowsTheJoinedForumsAndKeepsTheSelection) {
    AppFixture app;
    app.start();
    TForm1& f = app.main();
    for (const char* id : {"Alpha", "Beta"}) makeForumFolder(app, id);
    // Builds the list from the two folders just made. Beta is selected so that every step can
    // check that it stays selected.
    f.refreshForumList();
    ASSERT_TRUE(f.joinedForumList->selectForum("Beta"));
    const struct {
        const char* what;
        std::function<void()> change;
        std::vector<std::string> listed;
    } steps[] = {
        {"new posts counted", [&] { f.applyRefreshRound({round("Beta", false, "", 4)}); }, {"Alpha", "Beta"}},
        {"a refresh failed", [&] { f.applyRefreshRound({round("Alpha", true, "timed out", 0)}); }, {"Alpha", "Beta"}},
        {"a forum joined", [&] { makeForumFolder(app, "Gamma"); f.refreshForumList(); },
         {"Alpha", "Beta", "Gamma"}},
        {"a forum left", [&] { std::filesystem::remove_all(app.path("data/forums/Alpha")); f.refreshForumList(); },
         {"Beta", "Gamma"}},
    };
    // After each change the listing, the selection and the current index are checked. Beta is
    // never the forum that a step removes.
    for (const auto& step : steps) {
        step.change();
        EXPECT_EQ(listed(f), step.listed) << step.what;
        EXPECT_EQ(f.joinedForumList->selectedForum(), std::optional<std::string>("Beta")) << step.what;
        EXPECT_EQ(f.joinedForumList->currentIndex().data().toString(), "Beta") << step.what;
        // Each row draws what JoinedForums holds of its forum.
        for (const corvada::JoinedForum& forum : f.joinedForums().forums()) {
            const QModelIndex entry = f.joinedForumList->indexOf(QString::fromStdString(forum.id));
            EXPECT_EQ(entry.data(corvada::ForumListDelegate::kNewPostsRole).toInt(), forum.newPosts)
                << step.what << " " << forum.id;
            EXPECT_EQ(entry.data(corvada::ForumListDelegate::kRefreshFailedRole).toString().toStdString(),
                      forum.refreshError)
                << step.what << " " << forum.id;
        }
    }
    // The count of 4 set in the first step survives the failed refresh, the join and the removal.
    EXPECT_EQ(f.joinedForumList->indexOf("Beta").data(corvada::ForumListDelegate::kNewPostsRole).toInt(), 4);
}

TEST(ForumList, SingleClickShowsTheLocalDescriptionOrFetchesIt) {
    ScriptedServer server;
    // EmptyAnswer12 gets an empty body; any other id gets an RTF description ending in CRLF.
    server.on("/getdescrip.php", [](const httplib::Request& req, httplib::Response& res) {
        res.set_content(req.get_param_value("fid") == "EmptyAnswer12" ? "" : "{\\rtf1 Served words}\r\n",
                        "text/plain");
    });
    AppFixture app(makeIni({{"URLS", "ServiceHost", server.url()},
                            {"URLS", "SupportEmail", "help@example.test"}}));
    makeForumFolder(app, "LocalCopy1234");
    spit(app.path("data/forums/LocalCopy1234/description.rtf"), "{\\rtf1 Local words}");
    makeForumFolder(app, "NoCopyYet1234");
    makeForumFolder(app, "EmptyAnswer12");
    makeForumFolder(app, "NotAForum1234", false);
    app.start();
    TForm1& f = app.main();

    // A local description.rtf is shown without any request.
    clickForum(f, "LocalCopy1234");
    EXPECT_TRUE(server.requests("/getdescrip.php").empty());
    EXPECT_EQ(f.forumDesc->toPlainText(), "Local words");

    clickForum(f, "NoCopyYet1234");
    const auto requests = server.requests("/getdescrip.php");
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].param("u"), f.session().uhash);
    EXPECT_EQ(requests[0].param("fid"), "NoCopyYet1234");
    // The served text is stored byte for byte, CRLF included, and its plain text is shown with no
    // dialog.
    EXPECT_EQ(slurp(app.path("data/forums/NoCopyYet1234/description.rtf")),
              "{\\rtf1 Served words}\r\n");
    EXPECT_EQ(f.forumDesc->toPlainText(), "Served words");
    EXPECT_TRUE(app.dialogs.shown.empty());

    // An empty answer shows the not-available text, which ends with the SupportEmail from the ini,
    // and writes no file.
    clickForum(f, "EmptyAnswer12");
    EXPECT_EQ(app.dialogs.messages(),
              std::vector<std::string>{"Sorry, such a forum is not available\nOr currently Internet "
                                       "access to it is flaky\nYou can try again. If error persists "
                                       "please\nemail us at help@example.test"});
    EXPECT_FALSE(corvada::fileExists(app.path("data/forums/EmptyAnswer12/description.rtf")));

    app.dialogs.clear();
    // A folder without passw.txt is refused with kNotAForumFolder and leaves the description box
    // empty.
    clickForum(f, "NotAForum1234");
    EXPECT_EQ(app.dialogs.messages(), std::vector<std::string>{kNotAForumFolder});
    EXPECT_TRUE(f.forumDesc->toPlainText().isEmpty());
}

TEST(ForumList, FailedDescriptionRequestIsReported) {
    ScriptedServer server;
    server.on("/getdescrip.php", [](const httplib::Request&, httplib::Response& res) {
        // A 404 that carries a body: the status alone decides, so the body is neither shown nor
        // stored.
        res.status = 404;
        res.set_content("{\\rtf1 not this}", "text/plain");
    });
    AppFixture app(iniFor(server.url()));
    makeForumFolder(app, "LostForum1234");
    app.start();
    clickForum(app.main(), "LostForum1234");
    EXPECT_EQ(app.dialogs.messages(),
              std::vector<std::string>{"Sorry, Internet error: Unexpected response status code: "
                                       "404 Hopefully, you can try again"});
    EXPECT_FALSE(corvada::fileExists(app.path("data/forums/LostForum1234/description.rtf")));
}

// A forum read before opens on its kept description without asking; the service is asked
// behind the list, and an answer without a description leaves the kept one alone.
TEST(ForumList, DoubleClickOpensOnTheKeptDescriptionAndAnEmptyAnswerLeavesItAlone) {
    ScriptedServer server;
    // The handler leaves the response untouched, which is an answer with no description.
    server.on("/getdescrip.php", [](const httplib::Request&, httplib::Response&) {});
    AppFixture app(iniFor(server.url()));
    makeForumFolder(app, "thezanyjournal");
    spit(app.path("data/forums/thezanyjournal/description.rtf"), "{\\rtf1 older}");
    spit(app.path("data/forums/thezanyjournal/index.txt"), "5,0\r\n");
    app.start();
    corvada::writeSealedText("the forum passphrase", app.path("data/forums/thezanyjournal/passw.txt"));
    TForm1& f = app.main();
    clickForum(f, "thezanyjournal", true);

    EXPECT_EQ(server.requests("/getdescrip.php").size(), 1u);  // behind the list, not before it
    EXPECT_TRUE(app.dialogs.messages().empty()) << app.dialogs.messages().front();
    // The forum opens on the work tab with the kept description, and the file keeps its older RTF.
    EXPECT_EQ(f.view.currentForumId(), "thezanyjournal");
    EXPECT_EQ(f.PageControl1->currentWidget(), f.currWorkTab);
    EXPECT_TRUE(f.forumDesc->toPlainText().startsWith(QStringLiteral("older")));
    EXPECT_EQ(slurp(app.path("data/forums/thezanyjournal/description.rtf")), "{\\rtf1 older}");
}

// The service holds the description until Cancel is pressed: a single click (no local copy) and
// a double click (opening) end without a box, without a description file, and with the window
// as before the click.
TEST(ForumList, CancelledDescriptionFetchLeavesTheWindowAsItWas) {
    // The loop runs the same scenario for a single and a double click, each with its own server
    // and app, under one QuickProgress.
    const QuickProgress quick;
    for (const bool doubleClick : {false, true}) {
        SCOPED_TRACE(doubleClick ? "double click" : "single click");
        const auto pressed = std::make_shared<CancelPress>();
        ScriptedServer server;
        // The handler blocks until Cancel is pressed, so its late description must never reach the
        // window or the disk.
        server.on("/getdescrip.php", [pressed](const httplib::Request&, httplib::Response& res) {
            pressed->waitPressed();
            res.set_content("{\\rtf1 Too late}", "text/plain");
        });
        AppFixture app(iniFor(server.url()));
        makeForumFolder(app, "LocalCopy1234");
        spit(app.path("data/forums/LocalCopy1234/description.rtf"), "{\\rtf1 Local words}");
        makeForumFolder(app, "SlowForum1234");
        app.start();
        TForm1& f = app.main();
        clickForum(f, "LocalCopy1234");
        ASSERT_EQ(f.forumDesc->toPlainText(), "Local words");
        // The snapshot is taken after LocalCopy1234 is shown, so restoring the window means
        // keeping that forum's description.
        const std::vector<QString> before = windowState(f);
        app.dialogs.clear();

        // Arms the next progress window to press Cancel. pressed records when it was pressed and
        // at which step.
        cancelNextProgress(pressed);
        clickForum(f, "SlowForum1234", doubleClick);
        const auto ended = std::chrono::steady_clock::now();
        ASSERT_TRUE(pressed->pressed);
        // The click must end within kCancelEndsWithin of the press, not when the handler finally
        // answers.
        EXPECT_LT(ended - pressed->at, kCancelEndsWithin);
        EXPECT_EQ(pressed->step, "Fetching the forum's description");
        EXPECT_TRUE(app.dialogs.shown.empty());
        EXPECT_EQ(windowState(f), before);
        EXPECT_FALSE(corvada::fileExists(app.path("data/forums/SlowForum1234/description.rtf")));
    }
}

// Reading a description before joining, held by the service until Cancel: no box, no window.
TEST(ReadTheDescription, CancelShowsNothing) {
    const QuickProgress quick;
    const auto pressed = std::make_shared<CancelPress>();
    ScriptedServer server;
    server.on("/readDesc.php", [pressed](const httplib::Request&, httplib::Response& res) {
        pressed->waitPressed();
        res.set_content("{\\rtf1 Too late}", "text/plain");
    });
    AppFixture app(iniFor(server.url()));
    app.start();
    TForm1& f = app.main();
    f.joinForumId->setText(QStringLiteral("SlowForum1234"));
    app.dialogs.clear();

    cancelNextProgress(pressed);
    // Reads the description of the ID typed in the join form; the held request is cancelled in the
    // same way.
    emit f.Label16->clicked();
    ASSERT_TRUE(pressed->pressed);
    EXPECT_EQ(pressed->step, "Fetching the forum's description");
    EXPECT_TRUE(app.dialogs.shown.empty());
}

class ForumsOfACreator : public ::testing::Test {
protected:
    void SetUp() override {
        svc = startService();
        app = std::make_unique<AppFixture>(iniFor(svc->baseUrl()));
        app->start();
        // Creating the forum through this app leaves the creator's files, the credential texts
        // included, in TheZanyJournal's folder.
        created = createForumThroughWindow(*app, *svc, "TheZanyJournal", "Served description words.");
        // A forum joined on this computer: no credential files.
        makeForumFolder(*app, "JoinedElsewhere1");
        // Entering the Forums tab lists both forums; the dialogs shown during creation are then
        // dropped.
        showTab(f(), f().TabSheet2);
        app->dialogs.clear();
    }
    TForm1& f() { return app->main(); }
    std::string folder(const std::string& id) { return app->path("data/forums/" + id + "/"); }

    std::unique_ptr<corvada::service::Service> svc;
    std::unique_ptr<AppFixture> app;
    CreatedForum created;
};

// The kept description shows at once; the service's current one replaces it behind the list.
TEST_F(ForumsOfACreator, DoubleClickOpensTheForumAndFetchesItsDescription) {
    // In the scratch pad the "Drafts" label switches nothing, so it does not look like a link.
    EXPECT_FALSE(f().PostsOrDraftsLabel->linkLook());
    // The stale description and the removal of edits make the double click fetch the description
    // again and recreate edits. rmdir returns 0 only if edits was empty.
    spit(folder("TheZanyJournal") + "description.rtf", "{\\rtf1 stale}");
    ASSERT_EQ(rmdir(folder("TheZanyJournal").append("edits").c_str()), 0);
    clickForum(f(), "TheZanyJournal", true);

    const std::string stored = slurp(folder("TheZanyJournal") + "description.rtf");
    EXPECT_NE(stored, "{\\rtf1 stale}");
    EXPECT_NE(stored.find("Served description words."), std::string::npos);
    EXPECT_TRUE(f().forumDesc->toPlainText().startsWith(QStringLiteral("Served description words.")));
    const auto messages = app->dialogs.messages();
    ASSERT_FALSE(messages.empty());
    // The first message is the sample forum's introduction, shown because the forum is
    // TheZanyJournal.
    EXPECT_EQ(messages[0],
              "TheZanyJournal is a simple example of a forum. Most of the content in this is just "
              "nonsensical parody but you can get a rough idea on how a forum works.\n\nYou can "
              "delete this forum's folder later");
    EXPECT_TRUE(corvada::folderExists(folder("TheZanyJournal") + "edits"));
    EXPECT_EQ(f().view.currentForumId(), "TheZanyJournal");
    EXPECT_EQ(f().PageControl1->currentWidget(), f().currWorkTab);
    // On the work tab the Control forum button is hidden, and the new forum has no new tags and no
    // tag selected.
    EXPECT_TRUE(f().controlForumbtn->isHidden());
    EXPECT_TRUE(f().view.forum.newTags().empty());
    EXPECT_TRUE(f().tagsList->selectedItems().isEmpty());
    // An opened forum shows its posts, not the drafts' tip.
    EXPECT_EQ(f().notesMode(), corvada::NotesMode::Posts);
    EXPECT_FALSE(f().currentPost->toPlainText().startsWith(QStringLiteral("TIP: ")));

    // The sample forum introduces itself once.
    app->dialogs.clear();
    // The second opening shows no introduction and keeps the same forum current.
    clickForum(f(), "TheZanyJournal", true);
    EXPECT_TRUE(app->dialogs.messages().empty());
    EXPECT_EQ(f().view.currentForumId(), "TheZanyJournal");

    // The tip is about the drafts: it shows one click away, in Drafts mode.
    EXPECT_TRUE(f().PostsOrDraftsLabel->linkLook());
    // The label now looks like a link, and clicking it switches to Drafts mode, where the tip
    // shows.
    f().PostsOrDraftsLabelClick();
    EXPECT_EQ(f().notesMode(), corvada::NotesMode::Drafts);
    EXPECT_TRUE(f().currentPost->toPlainText().startsWith(QStringLiteral("TIP: ")));
    EXPECT_NE(f().currentPost->toPlainText().indexOf(QStringLiteral("\"Drafts\" mode  to \"Posts\"")), -1);
    EXPECT_FALSE(f().ignoreUserChkbox->isChecked());
}

TEST_F(ForumsOfACreator, ControlButtonOnlyForTheCreatorsForumOnTheForumsTab) {
    clickForum(f(), "TheZanyJournal");
    // The button shows only while the creator's forum is selected on the Forums tab, and it hides
    // on the other tab.
    EXPECT_FALSE(f().controlForumbtn->isHidden());
    showTab(f(), f().TabSheet1);
    EXPECT_TRUE(f().controlForumbtn->isHidden());
    showTab(f(), f().TabSheet2);  // the list is rebuilt: nothing selected
    EXPECT_TRUE(f().controlForumbtn->isHidden());
    // ... so the view no longer shows that forum's description but the welcome document.
    corvada::RichMemo welcome;
    // The comparison is on plain text, against data/newForum.rtf loaded into a RichMemo.
    welcome.loadRtf(QByteArray::fromStdString(slurp(app->path("data/newForum.rtf"))));
    ASSERT_FALSE(welcome.toPlainText().isEmpty());
    EXPECT_EQ(f().forumDesc->toPlainText(), welcome.toPlainText());
    clickForum(f(), "TheZanyJournal");
    EXPECT_FALSE(f().controlForumbtn->isHidden());
    clickForum(f(), "JoinedElsewhere1");
    EXPECT_TRUE(f().controlForumbtn->isHidden());
}

TEST_F(ForumsOfACreator, ControlAddressIsSignedAndStable) {
    clickForum(f(), "TheZanyJournal");
    f().controlForumbtn->click();
    f().controlForumbtn->click();
    // The address is built from the service base, the forum id, the passphrase hash, and an md5 of
    // uhash, forum id and a fixed suffix. Both clicks open the same address.
    const std::string expected =
        svc->baseUrl() + "/forumControl.php?fid=TheZanyJournal&ph=" +
        corvada::passwordHashOf(created.passphrase) + "&ss=" +
        corvada::md5Hex(f().session().uhash + "TheZanyJournal" + "unm67ytolkjh6758065");
    EXPECT_EQ(app->dialogs.urls(), (std::vector<std::string>{expected, expected}));

    app->dialogs.clear();
    // With nothing selected, the button opens nothing and hides itself.
    f().joinedForumList->clearSelection();
    f().controlForumbtn->click();
    EXPECT_TRUE(app->dialogs.shown.empty());
    EXPECT_TRUE(f().controlForumbtn->isHidden());
}

// The creator takes the two credential texts out to a chosen folder, each as a member pastes it;
// the message says they are not under the local key. A cancelled choice or a missing text
// writes nothing.
TEST_F(ForumsOfACreator, SaveCredentialTextsWritesWhatMembersPaste) {
    // The window must be shown and active for focus and key clicks to reach its widgets.
    f().show();
    f().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f()));
    f().joinedForumList->setFocus(Qt::OtherFocusReason);
    clickForum(f(), "TheZanyJournal");
    QPushButton* save = f().saveCredentialsBtn;
    ASSERT_FALSE(save->isHidden());
    EXPECT_FALSE(save->accessibleName().isEmpty());
    EXPECT_TRUE(save->focusPolicy() & Qt::TabFocus);
    // Reached by Tab from "Control forum" and pressed with Space; the chooser cancelled, nothing
    // is written.
    app->dialogs.clear();
    f().controlForumbtn->setFocus(Qt::TabFocusReason);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), save);
    QTest::keyClick(save, Qt::Key_Space);
    // The Space press asks only the folder question. With no queued answer the choice counts as
    // cancelled, so nothing is written.
    ASSERT_EQ(app->dialogs.shown.size(), 1u);
    EXPECT_EQ(app->dialogs.shown[0].kind, "folder question");

    TempDir target;
    const std::string editorFile = target.file("TheZanyJournal-editor-credentials.txt");
    const std::string viewerFile = target.file("TheZanyJournal-viewer-credentials.txt");
    app->dialogs.clear();
    // Queues the folder that the next folder question returns.
    app->dialogs.folderAnswers.push_back(target.path());
    save->click();
    ASSERT_EQ(app->dialogs.messages().size(), 1u);
    const std::string told = app->dialogs.messages()[0];
    EXPECT_NE(told.find("not protected by the local key"), std::string::npos) << told;
    EXPECT_NE(told.find(editorFile), std::string::npos) << told;
    const std::string ph = corvada::passwordHashOf(created.passphrase);
    for (const auto& [file, role] : {std::pair{editorFile, corvada::editorRoleHash(ph)},
                                     std::pair{viewerFile, corvada::viewerRoleHash(ph)}}) {
        // Each file, once trimmed, reads back as accepted credentials with the role hash for its
        // file, and only its owner may read and write it.
        const auto pasted = corvada::readCredentialText(corvada::trim(slurp(file)));
        ASSERT_TRUE(pasted.accepted()) << file;
        EXPECT_EQ(pasted.roleHash, role);
        EXPECT_EQ(std::filesystem::status(file).permissions() & std::filesystem::perms::all,
                  std::filesystem::perms(0600));
    }

    TempDir elsewhere;
    // With viewerCredentials.txt gone, neither file is written and the message says so.
    std::filesystem::remove(folder("TheZanyJournal") + "viewerCredentials.txt");
    app->dialogs.clear();
    app->dialogs.folderAnswers.push_back(elsewhere.path());
    save->click();
    ASSERT_EQ(app->dialogs.messages().size(), 1u);
    EXPECT_NE(app->dialogs.messages()[0].find("were not saved"), std::string::npos) << app->dialogs.messages()[0];
    EXPECT_TRUE(std::filesystem::is_empty(elsewhere.path()));

    clickForum(f(), "JoinedElsewhere1");
    // The save button hides for a forum that has no credential files.
    EXPECT_TRUE(save->isHidden());
}

TEST_F(ForumsOfACreator, TopUpUsesTheOpenForumAndEmptiesTheField) {
    // The top-up goes to the forum open in the view, not to the JoinedElsewhere1 entry selected
    // next.
    f().view.openForumId("TheZanyJournal");
    clickForum(f(), "JoinedElsewhere1");  // the selection on the "Forums" tab does not matter
    app->dialogs.clear();
    // If no balance is reported, value_or(-1) gives -1; a later -1 then fails the check against
    // before + 5000, which is 4999.
    const long before = svc->balance("TheZanyJournal").value_or(-1);
    f().extraQuibs->setText(QString::fromStdString(" " + svc->mintQuibs(5000) + "\t"));
    // The double click sends the trimmed code. On success the field is emptied, the balance rises
    // by 5000 and one message is shown.
    doubleClickWidget(f().extraQuibs);
    EXPECT_TRUE(f().extraQuibs->text().isEmpty());
    EXPECT_EQ(svc->balance("TheZanyJournal").value_or(-1), before + 5000);
    ASSERT_EQ(app->dialogs.messages().size(), 1u);
    // A second double click in the box the top-up emptied has no code to send.
    for (const char* blank : {"", "  \t"}) {
        f().extraQuibs->setText(QString::fromLatin1(blank));
        doubleClickWidget(f().extraQuibs);
    }
    EXPECT_EQ(app->dialogs.shown.size(), 1u) << "no wrong-code message, no payment page";
    // The label shows the balance the service reported, without a refresh.
    EXPECT_FALSE(f().balanceQuibsLabel->isHidden());
    // The label shows the balance that the service reported with the top-up.
    EXPECT_EQ(f().balanceQuibsLabel->text().toStdString(),
              "Current balance: " + std::to_string(before + 5000) + " Quibs");
    ASSERT_EQ(app->dialogs.messages().size(), 1u);
    EXPECT_NE(app->dialogs.messages()[0].find("5000 Quibs were added to the forum TheZanyJournal"),
              std::string::npos);

    app->dialogs.clear();
    // The service refuses this code. The field is still emptied, the refusal and the payment page
    // are shown, and the balance and the label stay as they were.
    f().extraQuibs->setText(QStringLiteral("USED-OR-WRONG"));
    emit f().addQuibsLabel->clicked();
    EXPECT_TRUE(f().extraQuibs->text().isEmpty());
    EXPECT_EQ(app->dialogs.messages(), std::vector<std::string>{kTopUpRefused});
    EXPECT_EQ(app->dialogs.urls(), std::vector<std::string>{kPaymentPage});
    EXPECT_EQ(svc->balance("TheZanyJournal").value_or(-1), before + 5000);
    EXPECT_EQ(f().balanceQuibsLabel->text().toStdString(),
              "Current balance: " + std::to_string(before + 5000) + " Quibs");
}

TEST_F(ForumsOfACreator, ReadTheDescriptionShowsItAndRestoresTheCreateDialog) {
    // Records the dialog's text, tooltip and title before reading borrows it, so that the restore
    // can be checked afterwards.
    TForm3& d = app->description();
    d.DescriptionMemo->setHtml(QStringLiteral("<b>Bold</b> plans for my next forum"));
    const QString earlierText = d.DescriptionMemo->toPlainText();
    const QString earlierHint = d.DescriptionMemo->toolTip();
    const QString earlierCaption = d.windowTitle();

    f().joinForumId->setText(QStringLiteral("  TheZanyJournal \t"));
    struct Seen {
        QString caption, text, hint;
        bool readOnly = false, panelsHidden = false;
    } seen;
    // Captures the dialog's state while it is shown and closes it, so that the emit below returns.
    whenModalOpens([&](QWidget* w) {
        seen = {d.windowTitle(), d.DescriptionMemo->toPlainText(), d.DescriptionMemo->toolTip(),
                d.DescriptionMemo->isReadOnly(), d.Panel1->isHidden() && d.Panel2->isHidden()};
        w->close();
    });
    emit f().Label16->clicked();

    // The typed ID is trimmed in place in its field.
    EXPECT_EQ(f().joinForumId->text(), "TheZanyJournal");
    EXPECT_EQ(seen.caption, "Forum Description [TheZanyJournal]");
    EXPECT_TRUE(seen.text.startsWith(QStringLiteral("Served description words."))) << seen.text.toStdString();
    EXPECT_EQ(seen.hint, "We got this from the server");
    EXPECT_TRUE(seen.readOnly);
    EXPECT_TRUE(seen.panelsHidden);

    // Everything that reading changed is undone: title, tooltip, read-only state, both panels, the
    // text and its bold formatting.
    EXPECT_EQ(d.windowTitle(), earlierCaption);
    EXPECT_EQ(d.DescriptionMemo->toolTip(), earlierHint);
    EXPECT_FALSE(d.DescriptionMemo->isReadOnly());
    EXPECT_FALSE(d.Panel1->isHidden());
    EXPECT_FALSE(d.Panel2->isHidden());
    EXPECT_EQ(d.DescriptionMemo->toPlainText(), earlierText);
    QTextCursor cursor(d.DescriptionMemo->document());
    cursor.setPosition(1);
    EXPECT_EQ(cursor.charFormat().fontWeight(), QFont::Bold) << "formatting kept";
    EXPECT_TRUE(app->dialogs.shown.empty());
}

TEST(ReadTheDescription, RefusalsAndTheTypedIdStaysOneValue) {
    ScriptedServer server;
    server.on("/readDesc.php", [](const httplib::Request&, httplib::Response& res) {
        // A body of only blanks counts as no description.
        res.set_content(" \r\n", "text/plain");
    });
    AppFixture app(iniFor(server.url()));
    app.start();
    TForm1& f = app.main();
    // Each call clears dialogs, sets the ID, clicks the link, and checks that no modal window
    // opened.
    auto readFor = [&](const QString& id) {
        app.dialogs.clear();
        f.joinForumId->setText(id);
        ModalGuard guard;
        emit f.Label16->clicked();
        EXPECT_EQ(guard.opened(), 0);
    };

    readFor(QStringLiteral(" \t"));
    // A blank ID is refused before any request is made.
    EXPECT_EQ(app.dialogs.messages(), std::vector<std::string>{"Forum ID has to be specified"});
    EXPECT_TRUE(server.requests("/readDesc.php").empty());

    // An ID containing the characters &, = and # still arrives as one fid value, and the only n is
    // the one the request adds itself.
    readFor(QStringLiteral("a&n=1#b"));
    EXPECT_EQ(app.dialogs.messages(),
              std::vector<std::string>{"Sorry, possibly this forum ID is wrong\nCould not get the "
                                       "description"});
    const auto requests = server.requests("/readDesc.php");
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].param("fid"), "a&n=1#b");
    EXPECT_EQ(requests[0].params.count("n"), 1u);
    // m is an md5 of n followed by a fixed suffix.
    EXPECT_EQ(requests[0].param("m"), corvada::md5Hex(requests[0].param("n") + "unmo6577ukjmhyom787"));

    // Replacing the handler with a bare 500 gives the not-found-or-Internet-error message.
    server.on("/readDesc.php", [](const httplib::Request&, httplib::Response& res) { res.status = 500; });
    readFor(QStringLiteral("SomeForum123"));
    EXPECT_EQ(app.dialogs.messages(),
              std::vector<std::string>{"Sorry, description for this forum was not found\nor there "
                                       "was a temporary Internet error. Please try again"});
}
