// Showing posts, counting the selection, ignore marks, tags created by the user and picking
// posts by tags.
#include <gtest/gtest.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTimer>

#include "app/corvadaMain.h"
#include "app/linklabel.h"
#include "postsfixture.h"
#include "posts/datetext.h"
#include "storage/textfile.h"

using namespace corvada::test;

namespace {

using corvada::test::texts;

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

// A reply names the post it answers above its document; the name is a link that shows that
// post. A forged or damaged reference names nothing, and a parent the filter hides is named only.
TEST(InReplyTo, NamesAListedParentAndShowsItOnClick) {
    PostsWindow w;
    TForm1& f = w.form();
    f.setNotesMode(corvada::NotesMode::Posts);
    f.loadIndex(kForumId,
                "10,0\n" + indexPost("Member1", "news", "Question", "QmQ") +
                    indexPost("Member2", "news, ~reply:QmQ", "Answer", "QmR") +
                    indexPost("--", "sport", "Aside", "QmS") +
                    indexPost("Member1", "misc,~reply:QmS", "On the aside", "QmT") +
                    indexPost("Member2", "misc,~reply:QmW", "Forged: parent later", "QmU") +
                    indexPost("Member2", "misc,~reply:Q!m", "Garbage", "QmV") +
                    indexPost("Member2", "misc,~reply:QmNone", "Unknown parent", "QmW") +
                    indexPost("Member2", "misc,~reply:QmQ,~reply:QmS", "Two parents", "QmX"),
                false);
    corvada::LinkLabel* label = f.inReplyToLabel;
    const auto show = [&](const char* cid) {
        const int row = f.forumPosts().rowOf(cid);
        ASSERT_GE(row, 0) << cid;
        f.postsList->setCurrentRow(row);
        f.postsListClick();
    };

    for (const char* cid : {"QmQ", "QmU", "QmV", "QmW", "QmX"}) {
        show(cid);
        EXPECT_TRUE(label->isHidden()) << cid;
        EXPECT_TRUE(label->text().isEmpty()) << cid;
    }
    show("QmR");
    EXPECT_FALSE(label->isHidden());
    EXPECT_EQ(label->text(), "In reply to Question by Member1");
    EXPECT_EQ(label->accessibleName(), label->text());
    EXPECT_TRUE(label->linkLook());
    EXPECT_EQ(label->focusPolicy(), Qt::TabFocus);
    show("QmT");
    EXPECT_EQ(label->text(), "In reply to Aside");  // its author is not disclosed

    // A click (or Enter on the focused link) selects and shows the parent, which answers nothing.
    show("QmR");
    emit label->clicked();
    EXPECT_EQ(f.postsList->currentRow(), f.forumPosts().rowOf("QmQ"));
    EXPECT_TRUE(f.currentPostTitleEtc->text().startsWith("Question"));
    EXPECT_TRUE(label->isHidden());

    // With the filter on "misc" the aside is not listed: its reply names it without a link.
    int misc = -1;
    ASSERT_TRUE(TForm1::findListItem(f.tagsList, "misc", misc));
    PostsWindow::select(f.tagsList, {misc});
    f.PostsOrDraftsLabelMouseDown(Qt::RightButton);
    ASSERT_TRUE(f.view.forum.filterOn());
    ASSERT_EQ(f.forumPosts().rowOf("QmS"), -1);
    show("QmT");
    EXPECT_EQ(label->text(), "In reply to Aside");
    EXPECT_FALSE(label->linkLook());
    const int row = f.postsList->currentRow();
    emit label->clicked();
    EXPECT_EQ(f.postsList->currentRow(), row);
    EXPECT_TRUE(f.view.forum.filterOn());

    // The drafts side shows no post: the line goes with it.
    f.PostsOrDraftsLabelClick();
    EXPECT_TRUE(label->isHidden());
}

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

// A post opening with a large bold heading leaves nothing of its look to the notes shown for
// the next posts.
TEST_F(PostsList, NotesAfterAHeadingAreInTheViewsPlainFont) {
    spit(w.forumPath("downloaded/QmD.rtf"), "{\\rtf1\\ansi\\fs56\\b Big heading\\b0\\fs20\\par body\\par}");
    for (int row : {0, 2}) {  // not downloaded; ignored
        show(3);
        ASSERT_TRUE(QTextCursor(f.currentPost->document()).charFormat().font().bold());
        if (row == 2) {
            f.postsList->setCurrentRow(2);
            f.ignoreUserChkbox->click();
        }
        show(row);
        const QTextCharFormat note = QTextCursor(f.currentPost->document()).block().begin().fragment().charFormat();
        EXPECT_LT(note.fontWeight(), QFont::Bold) << row;
        EXPECT_FALSE(note.hasProperty(QTextFormat::FontPointSize)) << row;
        EXPECT_FALSE(f.currentPost->toPlainText().isEmpty());
    }
}

// A right click highlights the post under it and shows it, as a left click does, before the
// menu opens: the "ignore" box then marks the post it shows.
TEST_F(PostsList, RightClickShowsTheHighlightedPostBeforeItsMenu) {
    f.postsList->show();
    show(0);
    ASSERT_EQ(f.postTitle->text(), "First");
    QTimer closer;  // the menu opens in a loop of its own
    QObject::connect(&closer, &QTimer::timeout, [] {
        if (QWidget* menu = QApplication::activePopupWidget()) menu->close();
    });
    closer.start(20);
    const QPoint at = f.postsList->rowRect(2).center();
    QTest::mousePress(f.postsList->viewport(), Qt::RightButton, {}, at);
    QContextMenuEvent menu(QContextMenuEvent::Mouse, at, f.postsList->viewport()->mapToGlobal(at));
    QCoreApplication::sendEvent(f.postsList->viewport(), &menu);
    QTest::mouseRelease(f.postsList->viewport(), Qt::RightButton, {}, at);
    QCoreApplication::processEvents();

    EXPECT_EQ(texts(f.postsList, true), (std::vector<std::string>{"Third"}));
    EXPECT_EQ(f.postTitle->text(), "Third");
    EXPECT_TRUE(f.currentPostTitleEtc->text().startsWith(QStringLiteral("Third")));
    f.ignoreUserChkbox->click();
    EXPECT_TRUE(w.record(2).ignored);
    EXPECT_FALSE(w.record(0).ignored);
    EXPECT_EQ(f.currentPost->toPlainText(), "File not yet downloaded from IPFS cloud. Double click to download it");
    show(2);
    EXPECT_TRUE(f.ignoreUserChkbox->isChecked());
}

// Long titles, the first one too (whose size the list takes for every row): every row ends at
// the list's edge and none makes the list scroll sideways.
TEST_F(PostsList, LongTitlesAreAllElidedAtTheListsEdge) {
    std::string index = "10,3600\n";
    for (int n = 0; n < 4; ++n)
        index += indexPost("Member1", "misc", "Title " + std::to_string(n) + std::string(size_t(40 + 30 * n), 'w'),
                           "QmLong" + std::to_string(n), "86400");
    for (int load = 0; load < 2; ++load) {  // a reload lays the rows out afresh
        f.loadIndex(kForumId, index, false);
        QCoreApplication::processEvents();
        const int width = f.postsList->viewport()->width();
        for (int row = 0; row < f.postsList->count(); ++row)
            EXPECT_LE(f.postsList->rowRect(row).right(), width) << row;
        EXPECT_EQ(f.postsList->horizontalScrollBar()->maximum(), 0);
    }
}

TEST_F(PostsList, PressWithSeveralSelectedShowsTheCount) {
    PostsWindow::select(f.postsList, {0, 2});
    QTest::mousePress(f.postsList->viewport(), Qt::LeftButton, Qt::ControlModifier,
                      PostsWindow::rowCenter(f.postsList, 1));
    EXPECT_EQ(f.view.selectedPostCount, 2);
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
    f.setPostIgnored(3, true);
    PostsWindow::select(f.postsList, {3, 0});
    f.postsListClick();
    EXPECT_TRUE(f.ignoreUserChkbox->isChecked());
    EXPECT_FALSE(w.record(0).ignored);
}

// A double click on the author's name, or Enter on it from the keyboard.
class AuthorLabel : public PostsList, public ::testing::WithParamInterface<bool> {};

TEST_P(AuthorLabel, AppliesTheBoxToAllTheirPosts) {
    f.setPostIgnored(3, true);
    show(0);
    f.ignoreUserChkbox->setChecked(true);
    if (GetParam()) {
        QTest::keyClick(f.authorLabel, Qt::Key_Return);
    } else {
        QTest::mouseDClick(f.authorLabel, Qt::LeftButton);
    }
    EXPECT_TRUE(w.record(0).ignored && w.record(2).ignored);  // Third was never selected
    EXPECT_FALSE(w.record(1).ignored);
    EXPECT_TRUE(w.record(3).ignored);  // another author keeps its mark
}

INSTANTIATE_TEST_SUITE_P(MouseOrKeyboard, AuthorLabel, ::testing::Bool());

TEST_F(PostsList, NewTagsAreCleanedAddedOnceInOrderAndOnlyThoseCanBeDeleted) {
    struct Case {
        const char* typed;
        const char* added;  // "" = nothing added
    } cases[] = {{"a,b", "a b"}, {"  Zed  ", "Zed"}, {"NEWS", ""}, {" , ", ""}, {"x,", "x "},
                 {" ~Reply:QmA", ""}};  // a reply's reference is never a tag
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
    show(3);
    PostsWindow::select(f.tagsList, {0, 3});
    f.tagsLabel->clicked();
    EXPECT_EQ(texts(f.postsList, true), (std::vector<std::string>{"Second", "Third"}));
    EXPECT_EQ(f.tagCountLabel->text(), "(2)");
    EXPECT_FALSE(f.tagCountLabel->isHidden());
    // The chosen tags stay selected, and the post shown (Fourth was not picked) is the first
    // one picked.
    EXPECT_EQ(texts(f.tagsList, true), (std::vector<std::string>{"food", "sport"}));
    ASSERT_NE(f.postsList->currentRow(), -1);
    EXPECT_EQ(f.postsList->rowText(f.postsList->currentRow()), "Second");
    EXPECT_TRUE(f.currentPostTitleEtc->text().startsWith("Second - "));
    EXPECT_EQ(f.postTitle->text(), "Second");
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

// A post is shown (its tags selected), then another tag is double-clicked and the posts list
// filtered with a right click on "Posts": each step works on the tags the user chose last, and
// the post in view is always the highlighted one.
TEST_F(PostsList, FilterActionsKeepTheChosenTagsAndShowTheHighlightedPost) {
    const std::string index =
        "10,0\n" + indexPost("Member1", "islands,weather", "Weather", "QmW") +
        indexPost("Member2", "recipes", "Recipe", "QmR") + indexPost("Member3", "weather", "Storm", "QmS");
    spit(w.forumPath("index.txt"), index);
    f.loadIndex(kForumId, "", false);
    f.setNotesMode(corvada::NotesMode::Posts);
    show(0);
    ASSERT_EQ(texts(f.tagsList, true), (std::vector<std::string>{"islands", "weather"}));

    int recipes = -1;
    ASSERT_TRUE(TForm1::findListItem(f.tagsList, "recipes", recipes));
    f.tagsList->setCurrentRow(recipes);
    f.tagsListDblClick();
    EXPECT_EQ(texts(f.postsList, true), (std::vector<std::string>{"Recipe"}));
    ASSERT_NE(f.postsList->currentRow(), -1);
    EXPECT_EQ(f.postsList->rowText(f.postsList->currentRow()), "Recipe");
    EXPECT_TRUE(f.currentPostTitleEtc->text().startsWith("Recipe - "));
    EXPECT_EQ(f.postTitle->text(), "Recipe");
    EXPECT_EQ(texts(f.tagsList, true), (std::vector<std::string>{"recipes"}));

    f.postTitle->setText("My next post");  // typed for publishing: a reload keeps it
    f.PostsOrDraftsLabelMouseDown(Qt::RightButton);
    ASSERT_TRUE(f.view.forum.filterOn());
    EXPECT_EQ(f.postTitle->text(), "My next post");
    EXPECT_EQ(w.titles(), (std::vector<std::string>{"Recipe"}));
    EXPECT_EQ(texts(f.tagsList, true), (std::vector<std::string>{"recipes"}));
    ASSERT_NE(f.postsList->currentRow(), -1);
    EXPECT_EQ(f.postsList->rowText(f.postsList->currentRow()), "Recipe");  // still shown and highlighted
    EXPECT_TRUE(f.currentPostTitleEtc->text().startsWith("Recipe - "));

    // Two tags picked by hand and applied with "Tags": the right clicks use both of them.
    f.PostsOrDraftsLabelMouseDown(Qt::RightButton);
    ASSERT_FALSE(f.view.forum.filterOn());
    PostsWindow::select(f.tagsList, {0, 1});  // islands, recipes
    f.tagsLabelClick();
    EXPECT_EQ(texts(f.tagsList, true), (std::vector<std::string>{"islands", "recipes"}));
    EXPECT_EQ(texts(f.postsList, true), (std::vector<std::string>{"Weather", "Recipe"}));
    f.PostsOrDraftsLabelMouseDown(Qt::RightButton);
    EXPECT_EQ(w.titles(), (std::vector<std::string>{"Weather", "Recipe"}));
    EXPECT_EQ(texts(f.tagsList, true), (std::vector<std::string>{"islands", "recipes"}));
    f.PostsOrDraftsLabelMouseDown(Qt::RightButton);
    EXPECT_EQ(w.titles(), (std::vector<std::string>{"Weather", "Recipe", "Storm"}));
    EXPECT_EQ(texts(f.tagsList, true), (std::vector<std::string>{"islands", "recipes"}));
}

// Nothing of a post stays in view once no post is focused or the filter has taken it away.
TEST_F(PostsList, NoStaleViewOrTickWithoutAFocusedPost) {
    const auto expectNothingShown = [&](const char* when) {
        EXPECT_TRUE(f.currentPostTitleEtc->text().isEmpty()) << when;
        EXPECT_TRUE(f.currentPost->toPlainText().isEmpty()) << when;
        EXPECT_FALSE(f.ignoreUserChkbox->isChecked()) << when;
        EXPECT_TRUE(f.authorLabel->isHidden()) << when;
    };
    f.setPostIgnored(0, true);
    show(0);
    ASSERT_TRUE(f.ignoreUserChkbox->isChecked());
    f.postsList->setCurrentRow(-1, QItemSelectionModel::Clear);
    f.postsListClick();
    expectNothingShown("no focused post");

    // A filter that picks nothing highlights nothing, so it shows nothing.
    show(3);
    f.newTag->setText("unused");
    f.newTagBtnClick();
    int unused = -1;
    ASSERT_TRUE(TForm1::findListItem(f.tagsList, "unused", unused));
    PostsWindow::select(f.tagsList, {unused});
    f.tagsLabelClick();
    expectNothingShown("a filter that picks nothing");

    // The right-click filter hides the shown post: the view lets it go.
    spit(w.forumPath("index.txt"),
         "10,0\n" + indexPost("Member1", "news", "First", "QmA") + indexPost("Member2", "misc", "Fourth", "QmD"));
    f.loadIndex(kForumId, "", false);
    f.setNotesMode(corvada::NotesMode::Posts);
    show(1);
    int news = -1;
    ASSERT_TRUE(TForm1::findListItem(f.tagsList, "news", news));
    PostsWindow::select(f.tagsList, {news});
    f.PostsOrDraftsLabelMouseDown(Qt::RightButton);
    ASSERT_EQ(w.titles(), std::vector<std::string>{"First"});
    EXPECT_EQ(f.postsList->currentRow(), -1);
    expectNothingShown("the shown post filtered out");
}

TEST_F(PostsList, IgnoredPostsAreGreyedAndStruckThroughWhileTheirMarkLives) {
    const auto looksIgnored = [&](int row) {
        const QModelIndex index = f.postsList->model()->index(row, 0);
        return index.data(Qt::FontRole).value<QFont>().strikeOut() &&
               index.data(Qt::ForegroundRole).value<QBrush>().color() !=
                   f.postsList->palette().color(QPalette::Text);
    };
    PostsWindow::select(f.postsList, {1});
    QTest::mouseClick(f.ignoreUserChkbox, Qt::LeftButton);
    show(0);
    f.ignoreUserChkbox->setChecked(true);
    QTest::mouseDClick(f.authorLabel, Qt::LeftButton);  // First and Third, by Member1
    EXPECT_EQ(w.titles(), (std::vector<std::string>{"First", "Second", "Third", "Fourth"}));
    for (int row : {0, 1, 2}) EXPECT_TRUE(looksIgnored(row)) << row;
    EXPECT_FALSE(looksIgnored(3));

    PostsWindow::select(f.postsList, {1});
    QTest::mouseClick(f.ignoreUserChkbox, Qt::LeftButton);  // unticked: the mark goes
    EXPECT_FALSE(looksIgnored(1));

    f.loadIndex(kForumId, "10,0\n" + indexPost("Member1", "news", "First", "QmA"), false);
    EXPECT_TRUE(looksIgnored(0));  // a reload keeps the marks of the posts listed again
}

// At the default window size the caption shows the longest title a post can be given, and its
// date, whole.
TEST_F(PostsList, CaptionShowsALongTitleAndItsDateWholeAtTheDefaultSize) {
    ASSERT_EQ(f.size(), QSize(749, 622));
    const std::string title =
        "A rather long title for the weekly report on planning, harbours and weather";
    ASSERT_EQ(title.size(), 75u);
    f.loadIndex(kForumId, "10,0\n" + indexPost("Member1", "news", title, "QmA", "1700000000"), false);
    // The fixture's window shows the posts side; the caption row is shown as in Posts mode.
    f.currentPostTitleEtc->show();
    f.ignoreUserChkbox->show();
    show(0);
    QCoreApplication::processEvents();
    QLabel* caption = f.currentPostTitleEtc;
    const QString text = caption->text();
    ASSERT_TRUE(text.endsWith(*corvada::postDateText("1700000000", 0)));
    const QRect room = caption->contentsRect();
    const QRect needed = caption->fontMetrics().boundingRect(
        QRect(0, 0, room.width(), 10000), int(Qt::AlignLeft | Qt::TextWordWrap), text);
    EXPECT_LE(needed.width(), room.width());
    EXPECT_LE(needed.height(), room.height());
    EXPECT_TRUE(caption->isVisible());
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
    EXPECT_TRUE(f.postsList->selectedRows().empty());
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
