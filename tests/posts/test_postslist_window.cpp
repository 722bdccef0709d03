// Showing posts, counting the selection, ignore marks, tags created by the user and picking
// posts by tags.
#include <gtest/gtest.h>

#include <QTest>

#include "app/corvadaMain.h"
#include "postsfixture.h"
#include "posts/datetext.h"
#include "storage/textfile.h"

using namespace corvada::test;

namespace {

std::vector<std::string> texts(const QListWidget* list, bool selectedOnly = false) {
    std::vector<std::string> out;
    for (int i = 0; i < list->count(); ++i)
        if (!selectedOnly || list->item(i)->isSelected())
            out.push_back(list->item(i)->text().toStdString());
    return out;
}

// Four posts: two by Member1, one undisclosed author, one with an odd timestamp.
class PostsList : public ::testing::Test {
protected:
    void SetUp() override {
        f.loadIndex(kForumId,
                    "10,3600\n" + indexPost("Member1", "news, sport", "First", "QmA", "86400") +
                        indexPost("--", "sport", "Second", "QmB", "90061") +
                        indexPost("Member1", "food,news", "Third", "QmC", "later") +
                        indexPost("Member2", "misc", "Fourth", "QmD", "0"),
                    false);
    }
    void show(int row) {
        f.postsList->setCurrentRow(row);
        f.postsListClick();
    }

    PostsWindow w;
    TForm1& f = w.form();
};

TEST_F(PostsList, ShowingAPostFillsCaptionAuthorTitleAndItsTags) {
    show(0);
    EXPECT_EQ(f.currentPostTitleEtc->text(), "First - " + *corvada::postDateText("86400", 3600));
    EXPECT_EQ(f.postTitle->text(), "First");
    EXPECT_FALSE(f.authorLabel->isHidden());
    EXPECT_EQ(f.authorLabel->text(), "Member1");
    EXPECT_EQ(f.authorLabel->toolTip(),
              "Member1\nDbl-Click to apply ignore status to all posts from this author");
    EXPECT_EQ(f.currentPost->toPlainText(),
              "File not yet downloaded from IPFS cloud. Double click to download it");
    // "news, sport" selects "news" only: items are compared with their blanks.
    EXPECT_EQ(texts(f.tagsList, true), (std::vector<std::string>{"news"}));

    show(1);
    EXPECT_TRUE(f.authorLabel->isHidden());
    EXPECT_EQ(texts(f.tagsList, true), (std::vector<std::string>{"sport"}));

    show(2);  // timestamp is not a number: the post shows without a date
    EXPECT_EQ(f.currentPostTitleEtc->text(), "Third");
    EXPECT_EQ(texts(f.tagsList, true), (std::vector<std::string>{"food", "news"}));
}

TEST_F(PostsList, ShowingADownloadedPostLoadsItsDocument) {
    spit(w.forumPath("downloaded/QmD.rtf"), "{\\rtf1\\ansi Stored body}");
    show(3);
    EXPECT_EQ(f.currentPost->toPlainText().trimmed(), "Stored body");
}

TEST_F(PostsList, PressWithSeveralSelectedShowsTheCount) {
    PostsWindow::select(f.postsList, {0, 2});
    QTest::mousePress(f.postsList->viewport(), Qt::LeftButton, Qt::ControlModifier,
                      PostsWindow::rowCenter(f.postsList, 1));
    EXPECT_EQ(f.selectedPostCount, 2);
    EXPECT_EQ(f.tagCountLabel->text(), "(2)");
    EXPECT_FALSE(f.tagCountLabel->isHidden());

    PostsWindow::select(f.postsList, {1});
    f.postsListMouseDown();
    EXPECT_TRUE(f.tagCountLabel->isHidden());
}

TEST_F(PostsList, CheckingIgnoreMarksEverySelectedPost) {
    PostsWindow::select(f.postsList, {0, 1, 3});
    QTest::mouseClick(f.ignoreUserChkbox, Qt::LeftButton);
    ASSERT_TRUE(f.ignoreUserChkbox->isChecked());
    EXPECT_TRUE(w.record(0).ignored && w.record(1).ignored && w.record(3).ignored);
    EXPECT_FALSE(w.record(2).ignored);

    show(1);
    EXPECT_EQ(f.currentPost->toPlainText(), "This post is currently ignored");
}

TEST_F(PostsList, ShowingAPostSetsTheBoxWithoutCopyingMarks) {
    w.record(3).ignored = true;
    PostsWindow::select(f.postsList, {3, 0});
    f.postsListClick();
    EXPECT_TRUE(f.ignoreUserChkbox->isChecked());
    EXPECT_FALSE(w.record(0).ignored);
}

TEST_F(PostsList, AuthorDoubleClickAppliesTheBoxToAllTheirPosts) {
    w.record(3).ignored = true;
    show(0);
    f.ignoreUserChkbox->setChecked(true);
    QTest::mouseDClick(f.authorLabel, Qt::LeftButton);
    EXPECT_TRUE(w.record(0).ignored && w.record(2).ignored);  // Third was never selected
    EXPECT_FALSE(w.record(1).ignored);
    EXPECT_TRUE(w.record(3).ignored);  // another author keeps its mark
}

TEST_F(PostsList, NewTagsAreCleanedAddedOnceInOrderAndOnlyThoseCanBeDeleted) {
    struct Case {
        const char* typed;
        const char* added;  // "" = nothing added
    } cases[] = {{"a,b", "a b"}, {"  Zed  ", "Zed"}, {"NEWS", ""}, {" , ", ""}, {"x,", "x "}};
    for (const auto& c : cases) {
        const auto before = texts(f.tagsList);
        f.newTag->setText(QString::fromUtf8(c.typed));
        QTest::mouseClick(f.newTagBtn, Qt::LeftButton);
        EXPECT_TRUE(f.newTag->text().isEmpty()) << c.typed;
        EXPECT_EQ(texts(f.tagsList).size(), before.size() + (*c.added ? 1 : 0)) << c.typed;
    }
    EXPECT_EQ(texts(f.tagsList),
              (std::vector<std::string>{"a b", "food", "misc", "news", "sport", "x ", "Zed"}));

    auto releaseOver = [&](const char* tag, Qt::MouseButton button) {
        int row = -1;
        ASSERT_TRUE(TForm1::findListItem(f.tagsList, tag, row));
        const QPoint at = PostsWindow::rowCenter(f.tagsList, row);
        QTest::mousePress(f.tagsList->viewport(), button, Qt::NoModifier, at);
        QTest::mouseRelease(f.tagsList->viewport(), button, Qt::NoModifier, at);
    };
    releaseOver("news", Qt::RightButton);  // from the index: stays
    releaseOver("a b", Qt::LeftButton);    // left button: stays
    EXPECT_EQ(texts(f.tagsList).size(), 7u);
    releaseOver("a b", Qt::RightButton);
    EXPECT_EQ(texts(f.tagsList),
              (std::vector<std::string>{"food", "misc", "news", "sport", "x ", "Zed"}));
}

TEST_F(PostsList, FilteringPicksPostsWithAnySelectedTagAndCountsThem) {
    PostsWindow::select(f.tagsList, {0, 3});  // food, sport
    f.postsList->setCurrentRow(3, QItemSelectionModel::NoUpdate);
    f.tagsLabel->clicked();
    EXPECT_EQ(texts(f.postsList, true), (std::vector<std::string>{"Second", "Third"}));
    EXPECT_EQ(f.tagCountLabel->text(), "(2)");
    EXPECT_FALSE(f.tagCountLabel->isHidden());
    // Showing the focused post reset the tag selection to its tags.
    EXPECT_EQ(texts(f.tagsList, true), (std::vector<std::string>{"misc"}));
}

TEST_F(PostsList, DoubleClickOnATagPicksExactlyItsPosts) {
    f.tagsList->setCurrentRow(2);  // news
    f.tagsListDblClick();
    // "news, sport" carries " sport", not "sport"; "news" matches both of these.
    EXPECT_EQ(texts(f.postsList, true), (std::vector<std::string>{"First", "Third"}));
    EXPECT_EQ(f.tagCountLabel->text(), "(2)");

    f.tagsList->setCurrentRow(3);  // sport
    f.tagsListDblClick();
    EXPECT_EQ(texts(f.postsList, true), (std::vector<std::string>{"Second"}));
    EXPECT_EQ(f.tagCountLabel->text(), "(1)");  // forced after a double click
}

TEST_F(PostsList, AFilterThatPicksNothingHidesTheCount) {
    PostsWindow::select(f.postsList, {0, 1, 2});
    f.postsListMouseDown();
    ASSERT_FALSE(f.tagCountLabel->isHidden());
    f.newTag->setText("unused");
    f.newTagBtnClick();
    int row = -1;
    ASSERT_TRUE(TForm1::findListItem(f.tagsList, "unused", row));
    PostsWindow::select(f.tagsList, {row});
    f.tagsLabelClick();
    EXPECT_TRUE(f.postsList->selectedItems().isEmpty());
    EXPECT_TRUE(f.tagCountLabel->isHidden());
}

TEST(FindListItem, ExactCaseSensitiveFirstMatch) {
    guiApp();
    QListWidget list;
    int index = 7;
    EXPECT_FALSE(TForm1::findListItem(&list, "a", index));
    EXPECT_EQ(index, -1);
    list.addItems({"News", "news", "news"});
    EXPECT_TRUE(TForm1::findListItem(&list, "news", index));
    EXPECT_EQ(index, 1);
    EXPECT_FALSE(TForm1::findListItem(&list, "NEWS", index));
    EXPECT_EQ(index, -1);
}

}  // namespace
