// Loading a forum index into the window, and refreshing it from the service.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fiu-control.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <future>
#include <stdexcept>
#include <thread>

#include "app/corvadaMain.h"
#include "postsfixture.h"
#include "progresscancel.h"
#include "support/scriptedserver.h"
#include "support/slowserver.h"
#include "posts/postfiles.h"
#include "service/server.h"
#include "storage/sealed.h"
#include "storage/textfile.h"

using namespace corvada::test;

namespace {

using corvada::test::texts;

// Collects each item's text in list order, so a whole list can be compared with one expected
// vector.
std::vector<std::string> texts(const QListWidget* list, bool = false) {
    std::vector<std::string> out;
    for (int i = 0; i < list->count(); ++i) out.push_back(list->item(i)->text().toStdString());
    return out;
}

// The second load carries only a header: "4200,-30" gives the balance 4200 and the time offset
// -30, and the post listed by the first load is gone from both lists.
TEST(LoadIndex, HeaderOnlyShowsTheBalanceAndEmptiesBothLists) {
    PostsWindow w;
    TForm1& f = w.form();
    f.loadIndex(kForumId, "1,0\n" + indexPost("a", "old", "old post"), false);
    f.loadIndex(kForumId, "4200,-30\n", false);
    EXPECT_EQ(f.postsList->count(), 0);
    EXPECT_EQ(f.tagsList->count(), 0);
    EXPECT_EQ(f.balanceQuibsLabel->text(), "Current balance: 4200 Quibs");
    EXPECT_FALSE(f.balanceQuibsLabel->isHidden());
    EXPECT_EQ(f.view.forum.timeOffset(), -30);
    EXPECT_TRUE(w.app.dialogs.shown.empty());
}

// "1,99" first sets the offset to 99 so that the next load visibly resets it. A header line with
// no comma becomes the balance text whole, and the offset falls back to 0.
TEST(LoadIndex, HeaderWithoutCommaAndTrailingIncompleteGroup) {
    PostsWindow w;
    TForm1& f = w.form();
    f.loadIndex(kForumId, "1,99\n", false);
    ASSERT_EQ(f.view.forum.timeOffset(), 99);
    // The last group stops after its cid line, one line short of a whole post, and is not listed.
    f.loadIndex(kForumId,
                "no figures here\n" + indexPost("a", "t", "one") + indexPost("b", "t", "two") +
                    "c\nt\nthree\nQm3\n",
                false);
    EXPECT_EQ(f.balanceQuibsLabel->text(), "Current balance: no figures here Quibs");
    EXPECT_EQ(f.view.forum.timeOffset(), 0);
    EXPECT_EQ(w.titles(), (std::vector<std::string>{"one", "two"}));
}

// " a, b,,c, " splits on commas, trims each item and drops the empty one. "News" and "news" fold
// into one entry spelled as first seen, and the list sorts ignoring case: a, Alpha, b, c, News,
// zeta.
TEST(LoadIndex, TagsAreSplitTrimmedFoldedAndSortedIgnoringCase) {
    PostsWindow w;
    TForm1& f = w.form();
    f.loadIndex(kForumId,
                "1,0\n" + indexPost("  bob ", " a, b,,c, ", "  blanks kept  ") +
                    indexPost("x", "News,zeta", "2") + indexPost("x", "news,Alpha", "3"),
                false);
    EXPECT_EQ(texts(f.tagsList), (std::vector<std::string>{"a", "Alpha", "b", "c", "News", "zeta"}));
    // The title keeps its blanks, while the author and the tags line are trimmed only at their
    // ends; blanks and empty items inside the stored tags stay.
    EXPECT_EQ(w.titles()[0], "  blanks kept  ");
    EXPECT_EQ(w.record(0).author, "bob");
    EXPECT_EQ(w.record(0).tags, "a, b,,c,");
}

// A field opens only when "!~!~!" starts it. The second title has the same sealed text after "re:
// ", so it is listed exactly as it arrived.
TEST(LoadIndex, SealedFieldsOpenWithTheForumPassphraseOnlyWhenMarkedAtTheStart) {
    PostsWindow w;
    const std::string sealedTitle = corvada::sealString(kPassphrase, "Secret plans");
    const std::string sealedTags = corvada::sealString(kPassphrase, "inner, circle");
    w.form().loadIndex(kForumId,
                       "1,0\n" + indexPost("x", "!~!~!" + sealedTags, "!~!~!" + sealedTitle) +
                           indexPost("x", "t", "re: !~!~!" + sealedTitle),
                       false);
    EXPECT_EQ(w.titles(), (std::vector<std::string>{"Secret plans", "re: !~!~!" + sealedTitle}));
    EXPECT_EQ(w.record(0).tags, "inner, circle");
    // The opened tags "inner, circle" split like plain ones and sort with the other post's "t".
    EXPECT_EQ(texts(w.form().tagsList), (std::vector<std::string>{"circle", "inner", "t"}));
}

// A filtered load with no tag selected lists no post but still fills the tag list with every tag.
TEST(LoadIndex, FilterLoadKeepsTheTagsAndListsOnlyMatchingPosts) {
    PostsWindow w;
    TForm1& f = w.form();
    const std::string index = "1,0\n" + indexPost("x", "news", "n1") + indexPost("x", "sport", "s1") +
                              indexPost("x", "NEWS, food", "n2");
    f.loadIndex(kForumId, index, false);
    f.tagsList->clearSelection();
    f.loadIndex(kForumId, index, true);
    EXPECT_EQ(f.postsList->count(), 0);
    EXPECT_EQ(texts(f.tagsList), (std::vector<std::string>{"food", "news", "sport"}));

    // Row 1 of the sorted tags food, news, sport is "news". It matches "NEWS, food" ignoring case,
    // so n2 is listed too, and the selection survives the reload.
    PostsWindow::select(f.tagsList, {1});  // "news"
    f.loadIndex(kForumId, index, true);
    EXPECT_EQ(w.titles(), (std::vector<std::string>{"n1", "n2"}));
    EXPECT_EQ(f.tagsList->selectedItems().size(), 1);
}

// Marks belong to the posts of the open forum: every reload keeps them, also where a post moved
// to another row; tags created for the next post go.
TEST(LoadIndex, ReloadsKeepMarksByContentIdAndDropCreatedTags) {
    // The loop checks both an unfiltered and a filtered reload. Every post carries "t", and "t" is
    // selected, so the filtered run lists all three posts as well.
    PostsWindow w;
    TForm1& f = w.form();
    const std::string posts = indexPost("x", "t", "p1", "QmP1") + indexPost("x", "t", "p2", "QmP2");
    f.loadIndex(kForumId, "1,0\n" + posts, false);
    // Row 1 is p2 (QmP2). The reload puts p0 in front, so the mark has to follow the cid to row 2.
    f.setPostIgnored(1, true);
    for (bool filter : {false, true}) {
        PostsWindow::select(f.tagsList, {0});  // t
        // Creating "fresh" puts it among the new tags; each reload must empty that list again.
        f.newTag->setText(QStringLiteral("fresh"));
        f.newTagBtnClick();
        ASSERT_EQ(f.view.forum.newTags(), std::vector<std::string>{"fresh"}) << filter;
        f.loadIndex(kForumId, "1,0\n" + indexPost("y", "t", "p0", "QmP0") + posts, filter);
        ASSERT_EQ(w.titles(), (std::vector<std::string>{"p0", "p1", "p2"})) << filter;
        EXPECT_TRUE(w.record(2).ignored) << filter;
        EXPECT_FALSE(w.record(0).ignored || w.record(1).ignored) << filter;
        EXPECT_TRUE(f.view.forum.newTags().empty()) << filter;
    }
}

// With no text and no stored index.txt, nothing is listed and the balance label stays hidden.
TEST(LoadIndex, EmptyTextReadsTheStoredIndexOrLeavesTheListsEmpty) {
    PostsWindow w;
    TForm1& f = w.form();
    f.loadIndex(kForumId, "", false);
    EXPECT_EQ(f.postsList->count(), 0);
    EXPECT_TRUE(f.balanceQuibsLabel->isHidden());

    // The stored header ends in "\r\n". The label shows "77" with no carriage return, and the
    // title keeps its surrounding blanks.
    spit(w.forumPath("index.txt"), "77,0\r\n" + indexPost("x", "t", " stored "));
    f.loadIndex(kForumId, "", false);
    EXPECT_EQ(w.titles(), (std::vector<std::string>{" stored "}));
    EXPECT_EQ(f.balanceQuibsLabel->text(), "Current balance: 77 Quibs");
}

TEST(RefreshIndex, StoresAndLoadsTheServiceIndex) {
    ForumService svc;
    PostsWindow w(svc.urls());
    svc.registerForum(w.form().session().uhash);
    w.form().RefreshLabel->clicked();
    EXPECT_TRUE(w.app.dialogs.shown.empty());
    const std::string stored = slurp(w.forumPath("index.txt"));
    // index.txt stores the service's answer: the text before its first comma is the balance the
    // service holds for the forum.
    EXPECT_EQ(stored.substr(0, stored.find(',')),
              std::to_string(*svc.service->balance(kForumId)));
    EXPECT_EQ(w.form().balanceQuibsLabel->text().toStdString(),
              "Current balance: " + std::to_string(*svc.service->balance(kForumId)) + " Quibs");
    EXPECT_EQ(w.form().view.currentForumId(), kForumId);
}

// Both boxes appear, in this order: the membership question first, then the failed refresh. The
// view falls back to "defaults", and index.txt keeps its old text.
TEST(RefreshIndex, RefusedMemberSeesBothMessagesAndReturnsToTheScratchPad) {
    ForumService svc;
    PostsWindow w(svc.urls());  // the forum is not registered: the service answers nothing
    spit(w.forumPath("index.txt"), "old index");
    w.form().RefreshLabel->clicked();
    EXPECT_EQ(w.app.dialogs.messages(),
              (std::vector<std::string>{
                  std::string("There is a problem accessing this Forum: [") + kForumId +
                      "]\nAre you sure, you are member of that forum?",
                  "Could not refresh the index\nPlease try again"}));
    EXPECT_EQ(w.form().view.currentForumId(), "defaults");
    EXPECT_EQ(slurp(w.forumPath("index.txt")), "old index");
}

// The service sends part of the index and stalls: Cancel leaves the list, the chosen tag and
// post, the balance and index.txt as they were, with no box.
TEST(RefreshIndex, CancelLeavesTheOpenForumAsItWas) {
    // The service sends a partial index and then stalls, so the refresh is still running when
    // Cancel is pressed.
    const QuickProgress quick;
    SlowServer slow({"90,0\n" + indexPost("y", "t", "never listed") + std::string(20000, ' '), true, 40});
    PostsWindow w({slow.url(), "", "", ""});
    TForm1& f = w.form();
    // The sorted tags are misc, news, so item 1 selected below is "news".
    const std::string stored = "12,0\r\n" + indexPost("x", "news", "first") + indexPost("x", "misc", "second");
    spit(w.forumPath("index.txt"), stored);
    f.loadIndex(kForumId, "", false);
    f.tagsList->item(1)->setSelected(true);
    f.postsList->setCurrentRow(1);
    f.postsListClick();
    const QString caption = f.currentPostTitleEtc->text();
    const QList<QListWidgetItem*> chosenTags = f.tagsList->selectedItems();
    ASSERT_FALSE(chosenTags.isEmpty());
    const QString chosenTag = chosenTags[0]->text();
    w.app.dialogs.clear();

    // The press is arranged before the click because the click returns only once the refresh has
    // ended.
    const auto press = cancelNextProgress(QStringLiteral("Refreshing the index"), true);
    f.RefreshLabel->clicked();
    const auto ended = std::chrono::steady_clock::now();
    ASSERT_TRUE(press->pressed);
    // The refresh must end within kCancelEndsWithin of the moment Cancel was pressed.
    EXPECT_LT(ended - press->at, kCancelEndsWithin);
    EXPECT_TRUE(w.app.dialogs.shown.empty());
    EXPECT_EQ(slurp(w.forumPath("index.txt")), stored);
    EXPECT_EQ(w.titles(), (std::vector<std::string>{"first", "second"}));
    EXPECT_EQ(f.postsList->currentRow(), 1);
    EXPECT_EQ(f.currentPostTitleEtc->text(), caption);
    ASSERT_EQ(f.tagsList->selectedItems().size(), chosenTags.size());
    EXPECT_EQ(f.tagsList->selectedItems()[0]->text(), chosenTag);
    EXPECT_EQ(f.balanceQuibsLabel->text(), "Current balance: 12 Quibs");
    EXPECT_EQ(f.view.currentForumId(), kForumId);
}

// A forum read before opens on what is kept, at once: no description fetched when one is kept,
// no progress window, no box. The service is asked behind the list and its answer added there.
void selectForum(TForm1& f) {
    // Scratch pad mode and a fresh forum list make sure the joined list holds this forum's entry
    // before it is selected. A failed ASSERT here returns only from this helper.
    f.enterScratchPadMode();
    f.refreshForumList();
    ASSERT_TRUE(f.joinedForumList->selectForum(QString::fromLatin1(kForumId)));
}

// With both index.txt and description.rtf present, the forum can open on kept data with no
// description fetch.
void keepForum(const PostsWindow& w, const std::string& index) {
    spit(w.forumPath("index.txt"), index);
    spit(w.forumPath("description.rtf"), "{\\rtf1 About this forum}");
}

// A loopback port bound but never listening: every connection to it is refused, and no other
// program can take it while the test runs.
class DeadPort {
public:
    // sin_port is zero after value-initialisation, so bind lets the kernel pick a free loopback
    // port, and getsockname reads that port back. The socket never listens, so connections to it
    // are refused. The constructor throws if socket, bind or getsockname fails.
    DeadPort() : fd_(::socket(AF_INET, SOCK_STREAM, 0)) {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&a), len) != 0 ||
            ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len) != 0)
            throw std::runtime_error("no loopback port");
        port_ = ntohs(a.sin_port);
    }
    // Closing the socket gives the port back.
    ~DeadPort() { ::close(fd_); }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_); }

private:
    int fd_;
    int port_ = 0;
};

// Each way the service can be out of reach; behind the dead proxy the service itself would
// answer, so a forum that refreshed anyway would show it.
TEST(OpenKeptForum, TheServiceUnreachableShowsTheKeptPostsAndAQuietLine) {
    struct Cut {
        const char* name;
        bool throughDeadProxy;
    };
    // With no URLs the window's service is out of reach. Through the dead proxy, the service is
    // the scripted server, which would answer.
    for (const Cut cut : {Cut{"a closed port", false}, Cut{"a dead proxy", true}}) {
        SCOPED_TRACE(cut.name);
        ScriptedServer srv;
        srv.on("/getcompiledIndex.php",
               ScriptedServer::Answer{200, "90,0\n" + indexPost("x", "news", "kept") +
                                               indexPost("y", "news", "arrived", "QmPost2")});
        const DeadPort proxy;
        PostsWindow w(cut.throughDeadProxy ? PostsWindow::Urls{srv.url(), "", "", ""} : PostsWindow::Urls{});
        // The proxy line points every request at the dead port, and NoProxy is left empty.
        if (cut.throughDeadProxy) {
            std::string ini = slurp(w.path("corvada.ini"));
            spit(w.path("corvada.ini"), ini + "\n[NETWORK]\nProxy=" + proxy.url() + "\nNoProxy=\n");
        }
        TForm1& f = w.form();
        const std::string stored = "12,0\r\n" + indexPost("x", "news", "kept");
        keepForum(w, stored);
        selectForum(f);
        w.app.dialogs.clear();

        // The double click shows the kept posts and the kept description at once, before the
        // background refresh ends.
        f.joinedForumListDblClick();
        EXPECT_EQ(f.view.currentForumId(), kForumId);
        EXPECT_EQ(w.titles(), std::vector<std::string>{"kept"});
        EXPECT_EQ(f.PageControl1->currentWidget(), f.currWorkTab);
        EXPECT_TRUE(f.forumDesc->toPlainText().startsWith(QStringLiteral("About this forum")));
        f.waitForOpeningRefresh();

        // The streamed front() is evaluated only when the expectation fails, which means a box was
        // shown and front() exists.
        EXPECT_TRUE(w.app.dialogs.shown.empty()) << w.app.dialogs.shown.front().text;
        // No request reached the scripted server, so in the proxy case the request really went to
        // the dead proxy.
        EXPECT_TRUE(srv.requests().empty());
        EXPECT_EQ(w.titles(), std::vector<std::string>{"kept"});
        EXPECT_EQ(slurp(w.forumPath("index.txt")), stored);
        EXPECT_FALSE(f.refreshStatusLabel->isHidden());
        EXPECT_TRUE(f.refreshStatusLabel->text().startsWith(QStringLiteral("not refreshed: ")))
            << f.refreshStatusLabel->text().toStdString();
        // The forum list says it too, as after a background round that failed.
        const QModelIndex entry = f.joinedForumList->indexOf(QString::fromLatin1(kForumId));
        ASSERT_TRUE(entry.isValid());
        EXPECT_FALSE(entry.data(Qt::ToolTipRole).toString().isEmpty());
    }
}

// The disk is full for everything but the window's own thread: the service's answer arrives and
// cannot be kept. The forum opens on what was kept and says why in its line, with no box.
// Needs libfiu's POSIX wrappers preloaded (the test_posts_window_fulldisk run).
std::thread::id windowThread;

// libfiu calls this before each write it wraps. Any nonzero return makes that write fail, so
// writes off the window thread fail and writes on it go through.
int fullDiskOffTheWindowThread(const char*, int*, void**, unsigned*) {
    return std::this_thread::get_id() == windowThread ? 0 : 1;
}

TEST(OpenKeptForumOnAFullDisk, ShowsTheKeptPostsAndAQuietLine) {
    const char* preload = std::getenv("LD_PRELOAD");
    // Without the preloaded wrappers the failure point would never fire, so the test skips.
    if (!preload || !std::strstr(preload, "fiu")) GTEST_SKIP() << "libfiu's POSIX wrappers are not preloaded";
    ScriptedServer srv;
    srv.on("/getcompiledIndex.php", ScriptedServer::Answer{200, "90,0\n" + indexPost("x", "news", "kept") +
                                                                   indexPost("y", "news", "arrived", "QmPost2")});
    PostsWindow w({srv.url(), "", "", ""});
    TForm1& f = w.form();
    const std::string stored = "12,0\r\n" + indexPost("x", "news", "kept");
    keepForum(w, stored);
    selectForum(f);
    w.app.dialogs.clear();

    // windowThread is set before the failure is enabled because the callback reads it on every
    // write.
    windowThread = std::this_thread::get_id();
    // The failinfo ENOSPC becomes the errno of each failing write.
    ASSERT_EQ(fiu_enable_external("posix/io/rw/write", 1, reinterpret_cast<void*>(std::intptr_t{ENOSPC}), 0,
                                  fullDiskOffTheWindowThread),
              0);
    f.joinedForumListDblClick();
    EXPECT_EQ(w.titles().at(0), "kept");
    f.waitForOpeningRefresh();
    // Writes work again from here, before the checks and the teardown.
    fiu_disable("posix/io/rw/write");

    // Exactly one index request went out: the answer arrived but could not be written to disk.
    EXPECT_EQ(srv.requests("/getcompiledIndex.php").size(), 1u);
    EXPECT_TRUE(w.app.dialogs.shown.empty()) << w.app.dialogs.shown.front().text;
    EXPECT_EQ(f.view.currentForumId(), kForumId);
    EXPECT_EQ(w.titles().at(0), "kept");
    EXPECT_EQ(slurp(w.forumPath("index.txt")), stored);
    EXPECT_FALSE(f.refreshStatusLabel->isHidden());
    const std::string line = f.refreshStatusLabel->text().toStdString();
    EXPECT_EQ(line.rfind("not refreshed: ", 0), 0u) << line;
    // The status line quotes the system's own text for ENOSPC.
    EXPECT_NE(line.find(std::strerror(ENOSPC)), std::string::npos) << line;
}

TEST(OpenKeptForum, ASilentServiceNeverHoldsTheWindowAndItsAnswerIsAddedBehind) {
    ScriptedServer srv;
    PostsWindow w({srv.url(), "", "", ""});
    TForm1& f = w.form();
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    // The handler blocks until release is set. The shared_future is copied into the lambda, so the
    // wait does not depend on this stack frame.
    srv.on("/getcompiledIndex.php", [released](const ScriptedServer::Request&) {
        released.wait();
        return ScriptedServer::Answer{200,
                                      "90,0\n" + indexPost("x", "news", "kept") +
                                          indexPost("y", "news", "arrived", "QmPost2")};
    });
    srv.on("/getdescrip.php", ScriptedServer::Answer{200, "{\\rtf1 Changed since}"});
    keepForum(w, "12,0\r\n" + indexPost("x", "news", "kept"));
    selectForum(f);
    w.app.dialogs.clear();

    f.joinedForumListDblClick();  // returns while the service has not answered
    EXPECT_TRUE(f.openingRefreshRunning());
    // At this point the kept description is shown and getdescrip.php has not been asked yet.
    EXPECT_TRUE(srv.requests("/getdescrip.php").empty());  // the kept description is shown
    EXPECT_TRUE(f.forumDesc->toPlainText().startsWith(QStringLiteral("About this forum")));
    EXPECT_EQ(w.titles(), std::vector<std::string>{"kept"});
    EXPECT_EQ(f.balanceQuibsLabel->text(), "Current balance: 12 Quibs");
    // Release comes first, since waitForOpeningRefresh would otherwise wait on a handler that
    // never returns.
    release.set_value();
    f.waitForOpeningRefresh();

    EXPECT_TRUE(w.app.dialogs.shown.empty());
    // The answer is merged behind the list: "arrived" is added after the kept post, the balance
    // becomes 90, and the status line hides again.
    EXPECT_EQ(w.titles(), (std::vector<std::string>{"kept", "arrived"}));
    EXPECT_EQ(f.balanceQuibsLabel->text(), "Current balance: 90 Quibs");
    EXPECT_TRUE(f.refreshStatusLabel->isHidden());
    // The service's current description replaced the kept one behind the list.
    EXPECT_TRUE(f.forumDesc->toPlainText().startsWith(QStringLiteral("Changed since")));
    EXPECT_EQ(slurp(w.forumPath("description.rtf")), "{\\rtf1 Changed since}");
}

// Without a kept description and without the service, the forum still opens, saying why in words.
TEST(OpenKeptForum, AMissingDescriptionIsSaidInWordsAndTheForumOpens) {
    PostsWindow w;
    TForm1& f = w.form();
    spit(w.forumPath("index.txt"), "12,0\r\n" + indexPost("x", "news", "kept"));
    // With the description file removed and no reachable service, the description pane falls back
    // to a sentence in words.
    std::remove(w.forumPath("description.rtf").c_str());
    selectForum(f);
    w.app.dialogs.clear();

    f.joinedForumListDblClick();
    f.waitForOpeningRefresh();
    EXPECT_TRUE(w.app.dialogs.shown.empty()) << w.app.dialogs.shown.front().text;
    EXPECT_EQ(f.view.currentForumId(), kForumId);
    EXPECT_EQ(w.titles(), std::vector<std::string>{"kept"});
    EXPECT_TRUE(f.forumDesc->toPlainText().startsWith(
        QStringLiteral("The description of this forum is not on this computer yet")));
}

}  // namespace

// Work behind the window shows on its one status line, with a way to stop it and no box: the
// opening refresh of a forum whose service does not answer says what runs, and "Stop" ends it
// with the kept posts still listed.
TEST(StatusLine, TheOpeningRefreshShowsThereAndStopsFromIt) {
    ScriptedServer srv;
    PostsWindow w({srv.url(), "", "", ""});
    TForm1& f = w.form();
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    // The handler's answer is a header only; it is held back until release, so Stop is pressed
    // while the refresh is still waiting.
    srv.on("/getcompiledIndex.php", [released](const ScriptedServer::Request&) {
        released.wait();
        return ScriptedServer::Answer{200, "90,0\n"};
    });
    keepForum(w, "12,0\r\n" + indexPost("x", "news", "kept"));
    selectForum(f);
    w.app.dialogs.clear();
    EXPECT_TRUE(f.backgroundStatusLabel->isHidden());

    f.joinedForumListDblClick();
    ASSERT_TRUE(f.openingRefreshRunning());
    EXPECT_FALSE(f.backgroundStatusLabel->isHidden());
    EXPECT_EQ(f.backgroundStatusLabel->text(), "Refreshing the index");
    EXPECT_FALSE(f.stopBackgroundLabel->isHidden());
    // Stop ends the refresh at once while the server is still blocked, and hides both the status
    // label and the Stop label.
    emit f.stopBackgroundLabel->clicked();
    EXPECT_FALSE(f.openingRefreshRunning());
    EXPECT_TRUE(f.backgroundStatusLabel->isHidden());
    EXPECT_TRUE(f.stopBackgroundLabel->isHidden());
    EXPECT_EQ(w.titles(), std::vector<std::string>{"kept"});
    EXPECT_TRUE(w.app.dialogs.shown.empty());
    // Setting release ends the handler's wait, which would otherwise never return.
    release.set_value();

    // A refresh that fails says so on the line, quietly.
    PostsWindow closed;  // the service's address is a closed loopback port
    keepForum(closed, "12,0\r\n" + indexPost("x", "news", "kept"));
    selectForum(closed.form());
    closed.app.dialogs.clear();
    closed.form().joinedForumListDblClick();
    closed.form().waitForOpeningRefresh();
    // The failure text replaces "Refreshing the index" on the same label, and with nothing left
    // running the Stop label is hidden.
    EXPECT_TRUE(closed.form().backgroundStatusLabel->text().startsWith("not refreshed: "))
        << closed.form().backgroundStatusLabel->text().toStdString();
    EXPECT_TRUE(closed.form().stopBackgroundLabel->isHidden());
    EXPECT_TRUE(closed.app.dialogs.shown.empty());
}
