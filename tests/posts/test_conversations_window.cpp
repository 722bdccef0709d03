// The posts list as conversations: the toggle kept per forum, the tree it lists, its counts and
// new marks, the tag filter and ignore marks inside threads, sorting whole threads, opening and
// closing replies, a round's tail placed in its thread, and the replies under the post in view.
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QFont>
#include <QHeaderView>
#include <QListWidget>
#include <QScrollBar>
#include <QTest>

#include "app/corvadaMain.h"
#include "app/posts/postslistmodel.h"
#include "net/scopedconfig.h"
#include "postsfixture.h"
#include "posts/forumindex.h"
#include "posts/postfiles.h"
#include "posts/refreshround.h"
#include "posts/tagset.h"
#include "storage/config.h"
#include "storage/forumsecrets.h"
#include "storage/textfile.h"

using namespace corvada::test;
using corvada::PostsListModel;

namespace {

// Two threads: "Question" with a reply ("Yes"), a reply to that ("Why", by Troll) and a later
// reply ("Also"); "Aside" alone, started after "Question" but active before its last reply.
const std::string kIndex = "10,0\n" + indexPost("Member1", "news", "Question", "QmQ", "1700000000") +
                           indexPost("Member2", "sport", "Aside", "QmS", "1700002000") +
                           indexPost("Member2", "misc,~reply:QmQ", "Yes", "QmR", "1700003000") +
                           indexPost("Troll", "news,~reply:QmR", "Why", "QmF", "1700004000") +
                           indexPost("Member1", "sport,~reply:QmQ", "Also", "QmT", "1700005000");

// Each row as the list shows it, top to bottom: its post's title and depth ("Why:2").
std::vector<std::string> tree(TForm1& f) {
    std::vector<std::string> out;
    const QAbstractItemModel* m = f.postsList->model();
    for (int place = 0; place < m->rowCount(); ++place) {
        const int row = f.postsList->rowAtPlace(place);
        out.push_back(f.forumPosts().at(row).title + ":" +
                      std::to_string(m->index(place, 0).data(PostsListModel::kDepthRole).toInt()));
    }
    return out;
}

QModelIndex shownIndex(TForm1& f, const char* cid) {
    const int row = f.forumPosts().rowOf(cid);
    return row < 0 ? QModelIndex() : f.postsList->model()->index(f.postsList->placeOfRow(row), 0);
}

QString titleText(TForm1& f, const char* cid) { return shownIndex(f, cid).data().toString(); }

void clickHeader(TForm1& f, int column) {
    QHeaderView* header = f.postsList->header();
    const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2, header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, at);
}

QAction* listAction(TForm1& f, const char* name) {
    for (QAction* action : f.postsList->actions())
        if (action->objectName() == QLatin1String(name)) return action;
    return nullptr;
}

class Conversations : public ::testing::Test {
protected:
    void SetUp() override {
        spit(w.forumPath("index.txt"), kIndex);
        spit(w.forumPath("description.rtf"), "{\\rtf1 About}");
        open();
    }
    // Opens a forum from the forum list, as the member does.
    void open(const std::string& id = kForumId) {
        f.enterScratchPadMode();
        f.refreshForumList();
        ASSERT_TRUE(f.joinedForumList->selectForum(QString::fromStdString(id)));
        f.joinedForumListDblClick();
        f.waitForOpeningRefresh();
        ASSERT_EQ(f.view.currentForumId(), id);
    }
    void show(const char* cid) {
        const int row = f.forumPosts().rowOf(cid);
        ASSERT_GE(row, 0) << cid;
        f.postsList->setCurrentRow(row, QItemSelectionModel::ClearAndSelect);
        f.postsListClick();
    }

    PostsWindow w;
    TForm1& f = w.form();
};

TEST_F(Conversations, TheToggleNestsRepliesAndIsKeptPerForum) {
    const std::vector<std::string> flat{"Question:0", "Aside:0", "Yes:0", "Why:0", "Also:0"};
    const std::vector<std::string> threads{"Question:0", "Yes:1", "Why:2", "Also:1", "Aside:0"};
    EXPECT_EQ(tree(f), flat);
    EXPECT_FALSE(f.conversationsChkbox->isChecked());
    EXPECT_FALSE(f.conversationsChkbox->isHidden());
    EXPECT_FALSE(f.conversationsChkbox->accessibleName().isEmpty());
    QAction* action = listAction(f, "conversationsAction");
    ASSERT_NE(action, nullptr);
    EXPECT_FALSE(action->isChecked());

    show("QmR");
    f.conversationsChkbox->click();
    EXPECT_EQ(tree(f), threads);
    EXPECT_TRUE(action->isChecked());
    EXPECT_EQ(slurp(w.forumPath("postsview.txt")), "conversations\n");
    // The post in view stays in view and focused where its thread put it.
    EXPECT_EQ(f.forumPosts().shownCid(), "QmR");
    EXPECT_EQ(f.postsList->currentRow(), f.forumPosts().rowOf("QmR"));
    EXPECT_EQ(f.postsList->placeOfRow(f.postsList->currentRow()), 1);

    // A thread's first post says how many replies it has and when the latest came; a post
    // without replies and a reply say nothing more.
    EXPECT_TRUE(titleText(f, "QmQ").startsWith("Question (3 replies, last ")) << titleText(f, "QmQ").toStdString();
    EXPECT_EQ(titleText(f, "QmS"), "Aside");
    EXPECT_EQ(titleText(f, "QmR"), "Yes");
    EXPECT_TRUE(shownIndex(f, "QmF").data(Qt::AccessibleTextRole).toString().contains("reply at level 2"));

    // Another forum keeps its own choice: the flat list.
    const std::string other = "otherforum2024";
    const std::string otherFolder = w.path("data/forums/" + other + "/");
    for (const std::string& folder : {otherFolder, otherFolder + "edits", otherFolder + "downloaded"})
        corvada::createFolder(folder);
    corvada::writeSealedText(kPassphrase, otherFolder + "passw.txt");
    spit(otherFolder + "index.txt", kIndex);
    spit(otherFolder + "description.rtf", "{\\rtf1 About}");
    ASSERT_NO_FATAL_FAILURE(open(other));
    EXPECT_EQ(tree(f), flat);
    EXPECT_FALSE(f.conversationsChkbox->isChecked());
    EXPECT_FALSE(action->isChecked());

    // Opened again, the forum lists conversations; the menu turns them off and forgets the file.
    ASSERT_NO_FATAL_FAILURE(open());
    EXPECT_EQ(tree(f), threads);
    EXPECT_TRUE(f.conversationsChkbox->isChecked());
    action->trigger();
    EXPECT_EQ(tree(f), flat);
    EXPECT_FALSE(f.conversationsChkbox->isChecked());
    EXPECT_FALSE(corvada::fileExists(w.forumPath("postsview.txt")));
    ASSERT_NO_FATAL_FAILURE(open());
    EXPECT_EQ(tree(f), flat);
}

// Sorting moves whole threads (by their first post, or by their latest post for the date);
// replies stay under their parent in the order they came, either way round.
TEST_F(Conversations, SortingOrdersThreadsAndKeepsRepliesInTime) {
    f.conversationsChkbox->click();
    clickHeader(f, PostsListModel::kTitleColumn);
    EXPECT_EQ(tree(f), (std::vector<std::string>{"Aside:0", "Question:0", "Yes:1", "Why:2", "Also:1"}));
    clickHeader(f, PostsListModel::kTitleColumn);
    EXPECT_EQ(tree(f), (std::vector<std::string>{"Question:0", "Yes:1", "Why:2", "Also:1", "Aside:0"}));
    clickHeader(f, PostsListModel::kDateColumn);  // newest activity first: "Also" is the latest post
    EXPECT_EQ(tree(f), (std::vector<std::string>{"Question:0", "Yes:1", "Why:2", "Also:1", "Aside:0"}));
    clickHeader(f, PostsListModel::kDateColumn);
    EXPECT_EQ(tree(f), (std::vector<std::string>{"Aside:0", "Question:0", "Yes:1", "Why:2", "Also:1"}));
    // The flat list sorts every post on its own again.
    f.conversationsChkbox->click();
    EXPECT_EQ(tree(f), (std::vector<std::string>{"Question:0", "Aside:0", "Yes:0", "Why:0", "Also:0"}));
}

// The tag filter lists a reply under its nearest listed ancestor; an ignored reply stays in place,
// greyed; a collapsed post's replies go and come back with the keys (mirrored right to left).
TEST_F(Conversations, FilterIgnoreAndCollapsingWorkInsideThreads) {
    f.conversationsChkbox->click();
    show("QmF");
    f.ignoreUserChkbox->click();
    EXPECT_EQ(tree(f), (std::vector<std::string>{"Question:0", "Yes:1", "Why:2", "Also:1", "Aside:0"}));
    EXPECT_TRUE(shownIndex(f, "QmF").data(PostsListModel::kIgnoredRole).toBool());
    EXPECT_EQ(shownIndex(f, "QmF").data(Qt::ForegroundRole).value<QBrush>().color(), QColor(Qt::gray));

    int news = -1;
    ASSERT_TRUE(TForm1::findListItem(f.tagsList, "news", news));
    PostsWindow::select(f.tagsList, {news});
    f.PostsOrDraftsLabelMouseDown(Qt::RightButton);
    ASSERT_TRUE(f.view.forum.filterOn());
    EXPECT_EQ(tree(f), (std::vector<std::string>{"Question:0", "Why:1"}));
    f.PostsOrDraftsLabelMouseDown(Qt::RightButton);
    ASSERT_FALSE(f.view.forum.filterOn());

    show("QmQ");
    f.postsList->setFocus();
    QTest::keyClick(f.postsList, Qt::Key_Left);
    EXPECT_EQ(tree(f), (std::vector<std::string>{"Question:0", "Aside:0"}));
    EXPECT_TRUE(shownIndex(f, "QmQ").data(Qt::AccessibleTextRole).toString().contains("collapsed"));
    QTest::keyClick(f.postsList, Qt::Key_Right);
    EXPECT_EQ(tree(f).size(), 5u);
    // Right on an open post goes to its first reply; Left there closes the reply's own
    // replies, and once closed goes back to the post it answers.
    QTest::keyClick(f.postsList, Qt::Key_Right);
    EXPECT_EQ(f.forumPosts().shownCid(), "QmR");
    QTest::keyClick(f.postsList, Qt::Key_Left);
    EXPECT_EQ(f.forumPosts().shownCid(), "QmR");
    const std::vector<std::string> yesClosed{"Question:0", "Yes:1", "Also:1", "Aside:0"};
    EXPECT_EQ(tree(f), yesClosed);
    QTest::keyClick(f.postsList, Qt::Key_Left);
    EXPECT_EQ(f.forumPosts().shownCid(), "QmQ");

    f.setLayoutDirection(Qt::RightToLeft);
    QTest::keyClick(f.postsList, Qt::Key_Right);  // towards the end of the line: closes
    EXPECT_EQ(tree(f), (std::vector<std::string>{"Question:0", "Aside:0"}));
    // A click on the arrow (at the row's right end now) opens it again.
    const QRect cell = f.postsList->rowRect(f.forumPosts().rowOf("QmQ"));
    QTest::mouseClick(f.postsList->viewport(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(cell.right() - f.postsList->fontMetrics().height() / 2, cell.center().y()));
    EXPECT_EQ(tree(f), yesClosed);
    f.setLayoutDirection(Qt::LeftToRight);

    // Shown from elsewhere (the replies under its parent), a reply in a closed thread is listed.
    QTest::keyClick(f.postsList, Qt::Key_Left);
    ASSERT_EQ(tree(f).size(), 2u);
    ASSERT_EQ(f.repliesList->count(), 2);
    f.repliesList->setCurrentRow(0);
    QTest::keyClick(f.repliesList, Qt::Key_Return);
    EXPECT_EQ(f.forumPosts().shownCid(), "QmR");
    EXPECT_EQ(tree(f), yesClosed);
}

// A round's reply to an old thread goes into it without moving the list; the thread's first
// post is bold and says how many of its replies are new, which count among the new posts, N
// finds it (opening its closed thread), and reading it lifts the mark.
TEST_F(Conversations, ARoundsReplyJoinsItsOldThreadMarkedNew) {
    const ScopedConfig readWhenShown([](corvada::Config& c) { c.readAfterSeconds = 0; });
    f.conversationsChkbox->click();
    show("QmR");
    EXPECT_EQ(f.forumPosts().newCount(), 0);

    const std::string late = indexPost("Member3", "sport,~reply:QmS", "Late", "QmL", "1700006000");
    corvada::ForumRoundResult r{.forumId = kForumId, .error = "", .newPosts = 1, .arrived = 1};
    r.changed = true;
    r.heldPosts = 5;
    r.headerLine = "11,0";
    r.newPostLines = late;
    spit(w.forumPath("index.txt"), "11,0\n" + kIndex.substr(kIndex.find('\n') + 1) + late);
    f.applyRefreshRound({r});

    EXPECT_EQ(tree(f), (std::vector<std::string>{"Question:0", "Yes:1", "Why:2", "Also:1", "Aside:0", "Late:1"}));
    EXPECT_EQ(f.postsList->currentRow(), f.forumPosts().rowOf("QmR"));
    EXPECT_NE(f.postsList->currentRow(), -1);
    EXPECT_EQ(f.forumPosts().shownCid(), "QmR");
    EXPECT_EQ(f.forumPosts().newCount(), 1);
    EXPECT_TRUE(titleText(f, "QmS").startsWith("Aside (1 reply, 1 new, last ")) << titleText(f, "QmS").toStdString();
    EXPECT_TRUE(shownIndex(f, "QmS").data(Qt::FontRole).value<QFont>().bold());
    EXPECT_FALSE(shownIndex(f, "QmQ").data(Qt::FontRole).value<QFont>().bold());

    // Its thread closed, N opens it on the way to the new reply.
    show("QmS");
    f.postsList->setFocus();
    QTest::keyClick(f.postsList, Qt::Key_Left);
    ASSERT_EQ(f.forumPosts().rowOf("QmL"), -1);
    show("QmR");
    spit(corvada::downloadedDocumentPath(w.path(""), kForumId, "QmL"), "{\\rtf1 Late}");
    f.postsList->setFocus();
    QTest::keyClick(f.postsList, Qt::Key_N);
    EXPECT_EQ(f.forumPosts().shownCid(), "QmL");
    EXPECT_EQ(f.forumPosts().newCount(), 0);
    EXPECT_TRUE(titleText(f, "QmS").startsWith("Aside (1 reply, last ")) << titleText(f, "QmS").toStdString();
    EXPECT_FALSE(shownIndex(f, "QmS").data(Qt::FontRole).value<QFont>().bold());
}

// Under the post in view, its direct replies (title, author, date); a click or Enter shows one.
// The flat list lists them too.
TEST_F(Conversations, TheRepliesUnderAPostShowOneOnClick) {
    for (bool threaded : {false, true}) {
        SCOPED_TRACE(threaded);
        if (threaded) f.conversationsChkbox->click();
        show("QmQ");
        ASSERT_FALSE(f.repliesList->isHidden());
        EXPECT_FALSE(f.repliesLabel->isHidden());
        EXPECT_FALSE(f.repliesList->accessibleName().isEmpty());
        ASSERT_EQ(f.repliesList->count(), 2);
        EXPECT_TRUE(f.repliesList->item(0)->text().startsWith("Yes by Member2, "));
        EXPECT_TRUE(f.repliesList->item(1)->text().startsWith("Also by Member1, "));
        QTest::mouseClick(f.repliesList->viewport(), Qt::LeftButton, Qt::NoModifier,
                          f.repliesList->visualItemRect(f.repliesList->item(1)).center());
        EXPECT_EQ(f.forumPosts().shownCid(), "QmT");
        EXPECT_EQ(f.postsList->currentRow(), f.forumPosts().rowOf("QmT"));
        EXPECT_TRUE(f.repliesList->isHidden());  // "Also" has no replies
        show("QmR");
        ASSERT_EQ(f.repliesList->count(), 1);
        f.repliesList->setCurrentRow(0);
        QTest::keyClick(f.repliesList, Qt::Key_Return);
        EXPECT_EQ(f.forumPosts().shownCid(), "QmF");
    }
    // The drafts side shows no post: the replies go with it.
    f.PostsOrDraftsLabelClick();
    EXPECT_TRUE(f.repliesList->isHidden());
    EXPECT_TRUE(f.conversationsChkbox->isHidden());
}

// An older client reads the stored index as today and knows no reserved item: a reply is a plain
// post listed in index order, the reference one more harmless tag item of at most 75
// characters. Our flat list shows it as a plain post too, without the item among the tags.
TEST_F(Conversations, AReplyIsAPlainPostWithoutThreads) {
    const corvada::LoadedIndex stored = corvada::readIndex(slurp(w.forumPath("index.txt")), "", nullptr);
    ASSERT_EQ(stored.posts.size(), 5u);
    EXPECT_EQ(stored.posts[2].title, "Yes");
    const auto items = corvada::splitTagItems(stored.posts[2].tags, /*trimItems=*/true);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[1], "~reply:QmQ");
    EXPECT_LE(items[1].size(), 75u);

    EXPECT_EQ(tree(f), (std::vector<std::string>{"Question:0", "Aside:0", "Yes:0", "Why:0", "Also:0"}));
    for (int i = 0; i < f.tagsList->count(); ++i)
        EXPECT_FALSE(f.tagsList->item(i)->text().startsWith("~")) << f.tagsList->item(i)->text().toStdString();
    show("QmR");
    EXPECT_EQ(f.currentPostTitleEtc->text().left(3), "Yes");
    EXPECT_TRUE(w.app.dialogs.shown.empty());
}

}  // namespace
