// The posts list's columns: author, date, its marks, and the order it is shown in.
#include <gtest/gtest.h>

#include <QAction>
#include <QHeaderView>
#include <QIcon>
#include <QImage>
#include <QSortFilterProxyModel>
#include <QTest>

#include "app/corvadaMain.h"
#include "app/posts/postslistmodel.h"
#include "postsfixture.h"
#include "app/artwork.h"
#include "posts/datetext.h"
#include "storage/forumsecrets.h"
#include "storage/textfile.h"

using namespace corvada::test;
using corvada::PostsListModel;

namespace {

// 2026-03-10 09:30 on the wall clock; the index header's offset (3600) moves every post an hour.
const QDateTime kNow(QDate(2026, 3, 10), QTime(9, 30, 0));
std::string stamp(const QDateTime& wallClock) {
    return std::to_string(QDateTime(wallClock.date(), wallClock.time(), Qt::UTC).toSecsSinceEpoch() - 3600);
}

PostsListModel& model(TForm1& f) {
    auto* sorted = static_cast<QSortFilterProxyModel*>(f.postsList->model());
    return *static_cast<PostsListModel*>(sorted->sourceModel());
}

// What the list shows in one column, top to bottom.
std::vector<std::string> shown(TForm1& f, int column = PostsListModel::kTitleColumn) {
    std::vector<std::string> out;
    const QAbstractItemModel* m = f.postsList->model();
    for (int row = 0; row < m->rowCount(); ++row) out.push_back(m->index(row, column).data().toString().toStdString());
    return out;
}

void clickHeader(TForm1& f, int column) {
    QHeaderView* header = f.postsList->header();
    const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2, header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, at);
}

const std::string kIndex = "10,3600\n" + indexPost("Member1", "news", "Beta", "QmA", stamp(kNow.addSecs(-5 * 60))) +
                           indexPost("--", "news", "alpha", "QmB", stamp(kNow.addDays(-1))) +
                           indexPost("Carol", "news", "Gamma", "QmC", stamp(kNow.addSecs(-3 * 3600))) +
                           indexPost("bob", "news", "delta", "QmD", "later");

TEST(PostsColumns, TitleAuthorAndHowLongAgo) {
    PostsWindow w;
    TForm1& f = w.form();
    model(f).setClock([] { return kNow; });
    f.loadIndex(kForumId, kIndex, false);

    EXPECT_EQ(f.postsList->model()->headerData(0, Qt::Horizontal).toString(), "Title");
    EXPECT_EQ(f.postsList->model()->headerData(1, Qt::Horizontal).toString(), "Author");
    EXPECT_EQ(f.postsList->model()->headerData(2, Qt::Horizontal).toString(), "Date");
    EXPECT_EQ(shown(f), (std::vector<std::string>{"Beta", "alpha", "Gamma", "delta"}));  // index order
    EXPECT_EQ(shown(f, PostsListModel::kAuthorColumn),
              (std::vector<std::string>{"Member1", "not disclosed", "Carol", "bob"}));
    // A timestamp that is no number has no date.
    EXPECT_EQ(shown(f, PostsListModel::kDateColumn),
              (std::vector<std::string>{"5 minutes ago", "yesterday", "3 hours ago", ""}));
    // The full date is a hover away.
    EXPECT_EQ(f.postsList->model()->index(1, PostsListModel::kDateColumn).data(Qt::ToolTipRole).toString(),
              *corvada::postDateText(stamp(kNow.addDays(-1)), 3600));
    // The columns fit side by side in the list as the window first shows it.
    QHeaderView* header = f.postsList->header();
    EXPECT_LE(header->sectionViewportPosition(2) + header->sectionSize(2), f.postsList->viewport()->width());
    EXPECT_GT(header->sectionSize(0), header->sectionSize(1));
}

TEST(PostsColumns, KeptAndNewPostsAreMarkedBesideTheTitleAndSaidAloud) {
    PostsWindow w;
    TForm1& f = w.form();
    spit(w.forumPath("downloaded/QmC.rtf"), "{\\rtf1 kept}");
    f.loadIndex(kForumId, kIndex, false);
    const QAbstractItemModel* m = f.postsList->model();
    const auto mark = [&](int row) {
        return m->index(row, 0).data(Qt::DecorationRole).value<QIcon>().pixmap(16, 16).toImage();
    };
    const auto spoken = [&](int row) { return m->index(row, 0).data(Qt::AccessibleTextRole).toString().toStdString(); };
    EXPECT_TRUE(m->index(2, 0).data(PostsListModel::kKeptRole).toBool());
    EXPECT_FALSE(m->index(0, 0).data(PostsListModel::kKeptRole).toBool());
    EXPECT_EQ(spoken(2), "Gamma, kept");
    EXPECT_EQ(spoken(0), "Beta");
    // Every state its own shape; none only a colour on the same shape as another.
    const QImage none = mark(0), kept = mark(2);
    EXPECT_NE(none, kept);
    EXPECT_EQ(none, mark(1));
    EXPECT_NE(corvada::postMarkIcon(true, false).pixmap(16, 16).toImage(), none);
    EXPECT_NE(corvada::postMarkIcon(true, false).pixmap(16, 16).toImage(), kept);
    EXPECT_NE(corvada::postMarkIcon(true, true).pixmap(16, 16).toImage(), kept);
}

TEST(PostsColumns, EachHeaderSortsAgainReversesThirdGoesBackToIndexOrder) {
    PostsWindow w;
    TForm1& f = w.form();
    f.loadIndex(kForumId, kIndex, false);
    f.postsList->setCurrentRow(2);  // Gamma
    f.postsListClick();
    using Titles = std::vector<std::string>;
    // Titles and authors sort from A first, dates from the newest.
    const struct {
        int column;
        Titles first, second;
    } cases[] = {
        {PostsListModel::kTitleColumn, {"alpha", "Beta", "delta", "Gamma"}, {"Gamma", "delta", "Beta", "alpha"}},
        // "not disclosed" sorts as its words; letter case is ignored.
        {PostsListModel::kAuthorColumn, {"delta", "Gamma", "Beta", "alpha"}, {"alpha", "Beta", "Gamma", "delta"}},
        // A post without a date sorts as the oldest.
        {PostsListModel::kDateColumn, {"Beta", "Gamma", "alpha", "delta"}, {"delta", "alpha", "Gamma", "Beta"}},
    };
    for (const auto& c : cases) {
        clickHeader(f, c.column);
        EXPECT_EQ(shown(f), c.first) << c.column;
        clickHeader(f, c.column);
        EXPECT_EQ(shown(f), c.second) << c.column;
        clickHeader(f, c.column);
        EXPECT_EQ(shown(f), (Titles{"Beta", "alpha", "Gamma", "delta"})) << c.column;
    }
    // The rows of the window's handlers stay the posts', whatever the order shown: the post
    // picked before is still the focused one, and shows.
    clickHeader(f, PostsListModel::kTitleColumn);
    EXPECT_EQ(f.postsList->currentRow(), 2);
    EXPECT_EQ(f.postsList->placeOfRow(2), 3);
    EXPECT_EQ(w.titles(), (Titles{"Beta", "alpha", "Gamma", "delta"}));
    EXPECT_EQ(f.postTitle->text(), "Gamma");

    // From the keyboard: the list's menu sorts the same way.
    QAction* byDate = f.postsList->findChild<QAction*>("sortByDateAction");
    ASSERT_NE(byDate, nullptr);
    byDate->trigger();
    EXPECT_EQ(shown(f), cases[2].first);
    byDate->trigger();
    EXPECT_EQ(shown(f), cases[2].second);
    f.postsList->findChild<QAction*>("sortByIndexAction")->trigger();
    EXPECT_EQ(shown(f), (Titles{"Beta", "alpha", "Gamma", "delta"}));
}

TEST(PostsColumns, TheChosenOrderIsKeptPerForum) {
    PostsWindow w;
    TForm1& f = w.form();
    const std::string other = "otherforum2024";
    const std::string otherFolder = w.path("data/forums/" + other + "/");
    for (const std::string& folder : {otherFolder, otherFolder + "edits", otherFolder + "downloaded"})
        corvada::createFolder(folder);
    corvada::writeSealedText(kPassphrase, otherFolder + "passw.txt");
    for (const std::string& folder : {w.forumPath(""), otherFolder}) {
        spit(folder + "index.txt", kIndex);
        spit(folder + "description.rtf", "{\\rtf1 About}");
    }
    const auto open = [&](const std::string& id) {
        f.enterScratchPadMode();
        f.refreshForumList();
        ASSERT_TRUE(f.joinedForumList->selectForum(QString::fromStdString(id)));
        f.joinedForumListDblClick();
        f.waitForOpeningRefresh();
        ASSERT_EQ(f.view.currentForumId(), id);
    };
    const std::vector<std::string> indexOrder{"Beta", "alpha", "Gamma", "delta"};
    const std::vector<std::string> newestFirst{"Beta", "Gamma", "alpha", "delta"};

    ASSERT_NO_FATAL_FAILURE(open(kForumId));
    EXPECT_EQ(shown(f), indexOrder);
    clickHeader(f, PostsListModel::kDateColumn);
    EXPECT_EQ(shown(f), newestFirst);
    EXPECT_EQ(slurp(w.forumPath("postsorder.txt")), "date descending\n");

    ASSERT_NO_FATAL_FAILURE(open(other));
    EXPECT_EQ(shown(f), indexOrder);
    EXPECT_FALSE(corvada::fileExists(otherFolder + "postsorder.txt"));

    ASSERT_NO_FATAL_FAILURE(open(kForumId));
    EXPECT_EQ(shown(f), newestFirst);
    // Back to index order: nothing is kept for it.
    clickHeader(f, PostsListModel::kDateColumn);
    clickHeader(f, PostsListModel::kDateColumn);
    EXPECT_EQ(shown(f), indexOrder);
    EXPECT_FALSE(corvada::fileExists(w.forumPath("postsorder.txt")));
}

}  // namespace
