// Loading a forum index into the window, and refreshing it from the service.
#include <gtest/gtest.h>

#include "app/corvadaMain.h"
#include "postsfixture.h"
#include "posts/postfiles.h"
#include "service/server.h"
#include "storage/sealed.h"
#include "storage/textfile.h"

using namespace corvada::test;

namespace {

std::vector<std::string> texts(const QListWidget* list) {
    std::vector<std::string> out;
    for (int i = 0; i < list->count(); ++i) out.push_back(list->item(i)->text().toStdString());
    return out;
}

TEST(LoadIndex, HeaderOnlyShowsTheBalanceAndEmptiesBothLists) {
    PostsWindow w;
    TForm1& f = w.form();
    f.loadIndex(kForumId, "1,0\n" + indexPost("a", "old", "old post"), false);
    f.loadIndex(kForumId, "4200,-30\n", false);
    EXPECT_EQ(f.postsList->count(), 0);
    EXPECT_EQ(f.tagsList->count(), 0);
    EXPECT_EQ(f.balanceQuibsLabel->text(), "Current balance: 4200 Quibs");
    EXPECT_FALSE(f.balanceQuibsLabel->isHidden());
    EXPECT_EQ(f.view.timeOffset, -30);
    EXPECT_TRUE(w.app.dialogs.shown.empty());
}

TEST(LoadIndex, HeaderWithoutCommaAndTrailingIncompleteGroup) {
    PostsWindow w;
    TForm1& f = w.form();
    f.view.timeOffset = 99;
    f.loadIndex(kForumId,
                "no figures here\n" + indexPost("a", "t", "one") + indexPost("b", "t", "two") +
                    "c\nt\nthree\nQm3\n",
                false);
    EXPECT_EQ(f.balanceQuibsLabel->text(), "Current balance: no figures here Quibs");
    EXPECT_EQ(f.view.timeOffset, 0);
    EXPECT_EQ(w.titles(), (std::vector<std::string>{"one", "two"}));
}

TEST(LoadIndex, TagsAreSplitTrimmedFoldedAndSortedIgnoringCase) {
    PostsWindow w;
    TForm1& f = w.form();
    f.loadIndex(kForumId,
                "1,0\n" + indexPost("  bob ", " a, b,,c, ", "  blanks kept  ") +
                    indexPost("x", "News,zeta", "2") + indexPost("x", "news,Alpha", "3"),
                false);
    EXPECT_EQ(texts(f.tagsList), (std::vector<std::string>{"a", "Alpha", "b", "c", "News", "zeta"}));
    EXPECT_EQ(w.titles()[0], "  blanks kept  ");
    EXPECT_EQ(w.record(0).author, "bob");
    EXPECT_EQ(w.record(0).tags, "a, b,,c,");
}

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
    EXPECT_EQ(texts(w.form().tagsList), (std::vector<std::string>{"circle", "inner", "t"}));
}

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

    PostsWindow::select(f.tagsList, {1});  // "news"
    f.loadIndex(kForumId, index, true);
    EXPECT_EQ(w.titles(), (std::vector<std::string>{"n1", "n2"}));
    EXPECT_EQ(f.tagsList->selectedItems().size(), 1);
}

TEST(LoadIndex, EveryLoadClearsMarksAndCreatedTags) {
    PostsWindow w;
    TForm1& f = w.form();
    const std::string index = "1,0\n" + indexPost("x", "t", "p1") + indexPost("x", "t", "p2");
    for (bool filter : {false, true}) {
        f.loadIndex(kForumId, index, false);
        w.record(0).ignored = w.record(1).ignored = true;
        f.view.newTags = {QStringLiteral("fresh")};
        PostsWindow::select(f.tagsList, {0});
        f.loadIndex(kForumId, index, filter);
        ASSERT_EQ(f.postsList->count(), 2);
        EXPECT_FALSE(w.record(0).ignored || w.record(1).ignored) << filter;
        EXPECT_TRUE(f.view.newTags.isEmpty()) << filter;
    }
}

TEST(LoadIndex, EmptyTextReadsTheStoredIndexOrLeavesTheListsEmpty) {
    PostsWindow w;
    TForm1& f = w.form();
    f.loadIndex(kForumId, "", false);
    EXPECT_EQ(f.postsList->count(), 0);
    EXPECT_TRUE(f.balanceQuibsLabel->isHidden());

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
    EXPECT_EQ(stored.substr(0, stored.find(',')),
              std::to_string(*svc.service->balance(kForumId)));
    EXPECT_EQ(w.form().balanceQuibsLabel->text().toStdString(),
              "Current balance: " + std::to_string(*svc.service->balance(kForumId)) + " Quibs");
    EXPECT_EQ(w.form().view.currentForumId, kForumId);
}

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
    EXPECT_EQ(w.form().view.currentForumId, "defaults");
    EXPECT_EQ(slurp(w.forumPath("index.txt")), "old index");
}

}  // namespace
