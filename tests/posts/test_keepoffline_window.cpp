// "Keep for offline reading…" in the window against the reference service: the open forum's
// posts kept (new ones too, ignored ones not), then read and searched with the service gone.
#include <gtest/gtest.h>

#include <QAction>
#include <QListWidget>
#include <QTest>

#include <algorithm>
#include <filesystem>
#include <set>
#include <variant>

#include "app/corvadaMain.h"
#include "app/searchForums.h"
#include "postsfixture.h"
#include "posts/postfiles.h"
#include "posts/publishflow.h"
#include "service/server.h"
#include "search/searchservice.h"
#include "storage/textfile.h"
#include "support/indexedsearch.h"

using namespace corvada;
using namespace corvada::test;

namespace {

class KeepOfflineWindow : public ::testing::Test {
protected:
    KeepOfflineWindow() : w(svc.urls()) {}

    TForm1& f() const { return w.form(); }

    void publish(int n) {
        const std::string draft = w.writeDraft("draft", "{\\rtf1\\ansi heron number " + std::to_string(n) + "}");
        const PublishOutcome outcome = publishDraft(
            {w.path(""), kForumId, f().session().uhash, draft, "Post " + std::to_string(n), "birds,"});
        ASSERT_TRUE(std::holds_alternative<publish::Published>(outcome)) << n;
    }
    void openForumInPostsMode() {
        f().refreshForumList();
        ASSERT_TRUE(f().joinedForumList->selectForum(kForumId));
        f().joinedForumListDblClick();
        f().waitForOpeningRefresh();  // the service is asked behind the kept posts
        ASSERT_EQ(f().view.currentForumId(), kForumId);
        if (f().PostsOrDraftsLabel->text() == QStringLiteral("Drafts")) f().PostsOrDraftsLabelClick();
        ASSERT_EQ(f().PostsOrDraftsLabel->text(), QStringLiteral("Posts"));
    }
    int row(const std::string& title) const {
        const std::vector<std::string> titles = w.titles();
        for (std::size_t i = 0; i < titles.size(); ++i)
            if (titles[i] == title) return int(i);
        ADD_FAILURE() << title << " is not listed";
        return 0;
    }
    void click(const std::string& title) {
        QTest::mouseClick(f().postsList->viewport(), Qt::LeftButton, Qt::NoModifier,
                          PostsWindow::rowCenter(f().postsList, row(title)));
    }
    // Through the posts list's right-click menu, as the member chooses it.
    void keepFromTheMenu() {
        QAction* action = f().postsList->findChild<QAction*>("keepForumOfflineAction");
        ASSERT_NE(action, nullptr);
        ASSERT_TRUE(f().postsList->actions().contains(action));
        EXPECT_EQ(f().postsList->contextMenuPolicy(), Qt::ActionsContextMenu);
        action->trigger();
    }
    bool kept(int n) const { return fileExists(downloadedDocumentPath(w.path(""), kForumId, cids.at(n))); }

    ForumService svc;
    PostsWindow w;
    std::vector<std::string> cids;  // by post number
};

TEST_F(KeepOfflineWindow, KeepsTheForumThenReadsAndSearchesItWithoutTheNetwork) {
    // The start-up check of the search index is over before anything is kept: what the index
    // holds of the kept posts below it was told by the keeping.
    ASSERT_NE(f().searchIndex(), nullptr);
    f().searchIndex()->wait();
    svc.registerForum(f().session().uhash);
    for (int n = 0; n < 3; ++n) ASSERT_NO_FATAL_FAILURE(publish(n));
    ASSERT_NO_FATAL_FAILURE(openForumInPostsMode());
    ASSERT_EQ(f().postsList->count(), 3);
    ASSERT_NO_FATAL_FAILURE(publish(3));  // not listed yet: the action's refresh brings it
    w.app.dialogs.clear();

    // "Post 1" marked ignored; "Post 0" in view, its download only asked for by the click.
    click("Post 1");
    f().ignoreUserChkbox->click();
    click("Post 0");
    ASSERT_EQ(f().currentPost->toPlainText(), QStringLiteral("Please wait... downloading from IPFS"));

    QString inViewDuringSummary;
    w.app.dialogs.onShown = [&](const auto&) { inViewDuringSummary = f().currentPost->toPlainText().trimmed(); };
    ASSERT_NO_FATAL_FAILURE(keepFromTheMenu());
    w.app.dialogs.onShown = nullptr;
    EXPECT_EQ(inViewDuringSummary, "heron number 0") << "the view is up to date behind the summary";
    ASSERT_EQ(f().postsList->count(), 4);
    for (int n = 0; n < 4; ++n) cids.push_back(w.record(row("Post " + std::to_string(n))).cid);
    EXPECT_TRUE(kept(0) && kept(2) && kept(3));
    EXPECT_FALSE(kept(1));
    EXPECT_TRUE(w.record(row("Post 1")).ignored);  // the mark outlives the refresh
    ASSERT_EQ(w.app.dialogs.messages().size(), 1u);
    const std::string summary = w.app.dialogs.messages()[0];
    // The count is of the whole list of four.
    EXPECT_EQ(summary.rfind("3 of 4 posts are kept for offline reading, 1 skipped for an ignore mark.", 0), 0u)
        << summary;
    EXPECT_EQ(f().currentPost->toPlainText().trimmed().toStdString(), "heron number 0");  // the post in view
    const std::string keptFolder = "data/forums/" + std::string(kForumId) + "/downloaded/";
    f().searchIndex()->flush();
    std::vector<std::string> keptNames{cids[0] + ".rtf", cids[2] + ".rtf", cids[3] + ".rtf"};
    std::sort(keptNames.begin(), keptNames.end());
    EXPECT_EQ(indexedNames(w.path(""), keptFolder, "heron"), keptNames);

    // With the mark lifted, a second run keeps only that post.
    click("Post 1");
    f().ignoreUserChkbox->click();
    w.app.dialogs.clear();
    ASSERT_NO_FATAL_FAILURE(keepFromTheMenu());
    for (int n = 0; n < 4; ++n) EXPECT_TRUE(kept(n)) << n;
    ASSERT_EQ(w.app.dialogs.messages().size(), 1u);
    EXPECT_NE(w.app.dialogs.messages()[0].find("Already there: 3"), std::string::npos)
        << w.app.dialogs.messages()[0];

    // No service, no gateway: every post still reads and is found.
    svc.service->stop();
    w.app.dialogs.clear();
    for (int n = 0; n < 4; ++n) {
        click("Post " + std::to_string(n));
        EXPECT_EQ(f().currentPost->toPlainText().trimmed().toStdString(), "heron number " + std::to_string(n));
    }
    QTest::mouseClick(f().searchBtn, Qt::LeftButton);
    TForm5& search = w.app.search();
    search.searchEdit->setText(QStringLiteral("heron"));
    QTest::mouseClick(search.Search, Qt::LeftButton);
    std::set<std::string> found;
    for (int i = 0; i < search.searchResults->count(); ++i)
        found.insert(search.searchResults->item(i)->text().toStdString());
    EXPECT_EQ(found, (std::set<std::string>{"Post 0", "Post 1", "Post 2", "Post 3"}));
    EXPECT_TRUE(w.app.dialogs.shown.empty());

    // The forum left (its folder gone): the forum list built again takes its posts out of the index.
    std::filesystem::remove_all(w.path("data/forums/" + std::string(kForumId)));
    f().refreshForumList();
    f().searchIndex()->flush();
    EXPECT_EQ(indexedNames(w.path(""), keptFolder, "heron"), std::vector<std::string>{});
}

// A refresh the service refuses ends the action as the Refresh link does, before any keeping.
TEST_F(KeepOfflineWindow, KeepsNothingWhenTheIndexCannotBeRefreshed) {
    f().loadIndex(kForumId, "5,0\n" + indexPost("ann", "t", "Listed", "QmListed"), false);
    ASSERT_NO_FATAL_FAILURE(keepFromTheMenu());  // the forum is unknown to the service
    EXPECT_EQ(w.app.dialogs.messages(),
              (std::vector<std::string>{
                  std::string("There is a problem accessing this Forum: [") + kForumId +
                      "]\nAre you sure, you are member of that forum?",
                  "Could not refresh the index\nPlease try again"}));  // and no summary
}

}  // namespace
