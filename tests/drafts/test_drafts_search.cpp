// The search window: scopes, options, titles of the results and selecting them.
#include <QTest>

#include "app/corvadaMain.h"
#include "app/searchForums.h"
#include "app/snippetdelegate.h"
#include "app/windowplacement.h"
#include "search/searchservice.h"
#include "draftsguikit.h"
#include "storage/sealed.h"
#include "storage/textfile.h"
#include "app/waitcursor.h"

namespace corvada::test {
namespace {

using Entries = std::vector<std::string>;

class SearchWindow : public DraftsWindow {
protected:
    TForm5& s() const { return app->search(); }

    // Adds a note or draft of the current mode, listed in its drafts list file as entry.
    void addDraft(const std::string& entry, const std::string& text) {
        std::string title = entry;
        std::erase(title, '*');
        spit(f().draftPath(title), rtfWithText(text));
        f().draftsList->addItem(QString::fromStdString(entry));
        f().saveDraftsList();
    }

    Entries search(const std::string& text, bool caseSensitive = false, bool regex = false,
                   bool completes = true) {
        QTest::mouseClick(f().searchBtn, Qt::LeftButton);
        s().caseSensitive->setChecked(caseSensitive);
        s().RegularExp->setChecked(regex);
        s().searchEdit->setText(QString::fromStdString(text));
        QTest::mouseClick(s().Search, Qt::LeftButton);
        if (completes) {
            EXPECT_EQ(s().PageControl1->currentWidget(), s().TabSheet2);
        }
        EXPECT_EQ(waitCursor().count(), 0);
        return entries(s().searchResults);
    }

    void clickResult(int row) { clickRow(s().searchResults, row, Qt::LeftButton); }
};

TEST_F(SearchWindow, CaptionAndScopeFollowTheMode) {
    addDraft("Shopping", "apples and pears");
    QTest::mouseClick(f().searchBtn, Qt::LeftButton);
    EXPECT_FALSE(s().isHidden());
    EXPECT_EQ(s().windowTitle(), "Search notes");
    EXPECT_EQ(search("apples"), (Entries{"Shopping"}));
    EXPECT_TRUE(s().resultsAreDrafts);

    openForum("ForumOne123", indexOf({{"alice", "news", "Orchard news", "QmOrchard", "1700000000"}}));
    addDraft("Orchard plan", "apples everywhere");
    spit(app->path("data/forums/ForumOne123/downloaded/QmOrchard.rtf"), rtfWithText("apples galore"));
    EXPECT_EQ(search("apples"), (Entries{"Orchard plan"}));
    EXPECT_EQ(s().windowTitle(), "Search drafts of [ForumOne123]");

    f().PostsOrDraftsLabelClick();
    EXPECT_EQ(search("apples"), (Entries{"Orchard news"}));
    EXPECT_EQ(s().windowTitle(), "Search posts of [ForumOne123]");
    EXPECT_FALSE(s().resultsAreDrafts);
}

// The caption is set on opening; a search with the window left open covers what the main window
// shows at the time of the search.
TEST_F(SearchWindow, AWindowLeftOpenSearchesTheModeShownNow) {
    openForum("ForumOne123", indexOf({{"alice", "news", "Orchard news", "QmOrchard", "1700000000"}}));
    addDraft("Orchard plan", "apples everywhere");
    spit(app->path("data/forums/ForumOne123/downloaded/QmOrchard.rtf"), rtfWithText("apples galore"));
    ASSERT_EQ(search("apples"), (Entries{"Orchard plan"}));

    f().PostsOrDraftsLabelClick();
    QTest::mouseClick(s().Search, Qt::LeftButton);
    EXPECT_EQ(entries(s().searchResults), (Entries{"Orchard news"}));
    EXPECT_EQ(s().windowTitle(), "Search drafts of [ForumOne123]");
    EXPECT_FALSE(s().resultsAreDrafts);
}

TEST_F(SearchWindow, CaseAndPatternOptionsAreReadOnEverySearch) {
    addDraft("Pie", "Apple pie");
    addDraft("Tart", "apple tart");
    const struct {
        const char* text;
        bool caseSensitive, regex;
        Entries found;
    } cases[] = {
        {"apple", false, false, {"Pie", "Tart"}},
        {"apple", true, false, {"Tart"}},
        {"A.ple\\s+pie", true, true, {"Pie"}},
        {"A.ple\\s+pie", true, false, {}},
        {"^.*tart$", false, true, {"Tart"}},
        {"(unclosed", false, true, {}},
        {"say \"cheese\"", false, false, {}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> found = search(c.text, c.caseSensitive, c.regex);
        std::sort(found.begin(), found.end());
        EXPECT_EQ(found, c.found) << c.text;
    }
    EXPECT_TRUE(app->dialogs.shown.empty());
}

// Posts are listed under the titles the posts list shows (sealed ones opened), and a click picks
// the post by its content id: also among posts of the same title, and when the tag filter hides it.
TEST_F(SearchWindow, PostsAreListedAsThePostsListShowsThemAndSelectedByContentId) {
    const std::string sealedTitle = "!~!~!" + sealString(kPassphrase, "Secret title");
    openForum("ForumOne123",
              indexOf({{"alice", "news", "Plain title", "QmPlain", "1700000000"},
                       {"bob", "news", sealedTitle, "QmSealed", "1700000100"},
                       {"carol", "sport", "Twin", "QmTwinA", "1700000200"},
                       {"dave", "news", "Twin", "QmTwinB", "1700000300"}}));
    f().PostsOrDraftsLabelClick();
    ASSERT_EQ(entries(f().postsList), (Entries{"Plain title", "Secret title", "Twin", "Twin"}));
    const std::string downloaded = app->path("data/forums/ForumOne123/downloaded/");
    for (const char* cid : {"QmPlain", "QmSealed", "QmTwinA", "QmTwinB", "QmUnknown"})
        spit(downloaded + cid + ".rtf", rtfWithText(std::string("the needle of ") + cid));

    ASSERT_EQ(search("needle"), (Entries{"Plain title", "Secret title", "Twin", "Twin",
                                         "QmUnknown.rtf not found"}));
    const auto shownAfterClicking = [&](int result) {
        clickResult(result);
        EXPECT_EQ(f().postsList->selectedRows().size(), 1u) << result;
        return f().currentPost->toPlainText().toStdString();
    };
    EXPECT_EQ(shownAfterClicking(0), "the needle of QmPlain");
    EXPECT_EQ(f().postTitle->text(), "Plain title");
    EXPECT_EQ(shownAfterClicking(1), "the needle of QmSealed");
    EXPECT_EQ(f().postTitle->text(), "Secret title");
    EXPECT_EQ(shownAfterClicking(3), "the needle of QmTwinB");
    EXPECT_EQ(f().postsList->currentRow(), 3);
    EXPECT_EQ(shownAfterClicking(2), "the needle of QmTwinA");
    EXPECT_EQ(f().postsList->currentRow(), 2);

    // Hidden by the tag filter: the filter is turned off and the post shown.
    f().tagsList->clearSelection();
    f().tagsList->findItems("news", Qt::MatchExactly)[0]->setSelected(true);
    rightClickLabel();
    ASSERT_TRUE(f().view.forum.filterOn());
    ASSERT_EQ(entries(f().postsList), (Entries{"Plain title", "Secret title", "Twin"}));
    EXPECT_EQ(shownAfterClicking(2), "the needle of QmTwinA");
    EXPECT_FALSE(f().view.forum.filterOn());
    EXPECT_EQ(entries(f().postsList), (Entries{"Plain title", "Secret title", "Twin", "Twin"}));
    EXPECT_EQ(f().postsList->currentRow(), 2);

    // A document the index does not list selects nothing.
    clickResult(4);
    EXPECT_TRUE(f().postsList->selectedRows().empty());
    EXPECT_EQ(f().postsList->currentRow(), -1);
    EXPECT_TRUE(app->dialogs.shown.empty());
}

TEST_F(SearchWindow, OpensCleanOnTheSearchTabEveryTime) {
    addDraft("Shopping", "apples and pears");
    ASSERT_EQ(search("apples"), (Entries{"Shopping"}));
    s().hide();
    QTest::mouseClick(f().searchBtn, Qt::LeftButton);
    EXPECT_FALSE(s().isHidden());
    EXPECT_EQ(s().PageControl1->currentWidget(), s().TabSheet1);
    EXPECT_EQ(s().searchResults->count(), 0);
    EXPECT_EQ(s().searchEdit->text(), "apples");  // the text and options stay for the next search
}

TEST_F(SearchWindow, ResultsSelectDraftsIgnoringCaseAndMarks) {
    openForum("ForumOne123", indexOf({{"alice", "news", "Published", "QmPub", "1700000000"}}));
    addDraft("Published", "draft with the needle");
    // The longer text ranks second, where reading the files also lists it.
    addDraft("Working copy", "another needle in a longer working copy");
    f().PostsOrDraftsLabelClick();
    f().PostsOrDraftsLabelClick();  // back to Drafts: marks recomputed
    ASSERT_EQ(entries(f().draftsList), (Entries{"*Published", "Working copy"}));
    f().saveDraftsList();

    // A draft marked as posted is found under its title, which is what the window passes on.
    std::vector<SearchChoice> chosen;
    QObject listener;
    QObject::connect(&s(), &TForm5::resultChosen, &listener,
                     [&](const SearchChoice& c) { chosen.push_back(c); });
    ASSERT_EQ(search("needle"), (Entries{"Published", "Working copy"}));
    clickResult(0);
    ASSERT_EQ(chosen.size(), 1u);
    EXPECT_TRUE(chosen[0].isDraft);
    EXPECT_EQ(chosen[0].draftTitle, "Published");
    ASSERT_NE(f().draftsList->currentItem(), nullptr);
    EXPECT_EQ(f().draftsList->currentItem()->text(), "*Published");
    EXPECT_EQ(f().postTitle->text(), "Published");
    EXPECT_EQ(f().currentPost->toPlainText(), "draft with the needle");

    f().draftsList->item(1)->setText("WORKING COPY");
    clickResult(1);
    ASSERT_EQ(f().draftsList->selectedItems().size(), 1);
    EXPECT_EQ(f().draftsList->selectedItems()[0]->text(), "WORKING COPY");
}

TEST_F(SearchWindow, AccentedWordsAndSplitWordsAreFoundInTheVisibleText) {
    addDraft("Dessert", "");
    spit(f().draftPath("Dessert"), "{\\rtf1\\ansi\\ansicpg1252 Cr\\'e8me br\\u251?l\\'e9e, "
                                   "straw{\\b berr}ies\\par}");
    EXPECT_EQ(search("crème brûlée"), (Entries{"Dessert"}));
    EXPECT_EQ(search("CRÈME"), (Entries{"Dessert"}));
    EXPECT_EQ(search("CRÈME", true), Entries{});
    EXPECT_EQ(search("strawberries"), (Entries{"Dessert"}));
}

// With the index ready, plain words are answered by it: best first, each with a snippet whose
// matched words are highlighted. The raw option still reads the files, RTF codes included.
TEST_F(SearchWindow, IndexedResultsAreRankedWithHighlightedSnippetsAndRawStaysAsBefore) {
    addDraft("Once", "a river story");
    addDraft("Often", "river, river, river everywhere");
    QTest::mouseClick(f().searchBtn, Qt::LeftButton);
    ASSERT_NE(s().searchService(), nullptr);
    s().searchService()->wait();
    ASSERT_TRUE(s().searchService()->state().ready);

    EXPECT_EQ(search("river"), (Entries{"Often", "Once"}));
    const QString snippet = s().searchResults->item(1)->data(SnippetDelegate::kSnippetRole).toString();
    EXPECT_TRUE(snippet.contains(QStringLiteral(">river</b> story"))) << snippet.toStdString();
    const QString spoken = s().searchResults->item(1)->data(Qt::AccessibleDescriptionRole).toString();
    EXPECT_TRUE(spoken.contains(QStringLiteral("river] story"))) << spoken.toStdString();
    EXPECT_TRUE(s().indexState->isHidden());

    // "rtf1" is in every file's bytes but in no document's text.
    EXPECT_EQ(search("rtf1"), Entries{});
    s().rawSearch->setChecked(true);
    std::vector<std::string> raw = search("rtf1");
    std::sort(raw.begin(), raw.end());
    EXPECT_EQ(raw, (Entries{"Often", "Once"}));
    raw = search("riv");  // a part of a word, as the scan finds it
    std::sort(raw.begin(), raw.end());
    EXPECT_EQ(raw, (Entries{"Often", "Once"}));
    // Snippets from the text, or from the RTF codes where only they match.
    for (int row = 0; row < 2; ++row) {
        const QString rawSnippet = s().searchResults->item(row)->data(SnippetDelegate::kSnippetRole).toString();
        EXPECT_TRUE(rawSnippet.contains(QStringLiteral(">riv</b>er")));
    }
    search("rtf1");
    EXPECT_TRUE(s().searchResults->item(0)->data(SnippetDelegate::kSnippetRole).toString().contains(
        QStringLiteral("{\\<b style=\"background-color:#ffe45c;color:#000000\">rtf1</b>")));
    s().rawSearch->setChecked(false);
    EXPECT_EQ(search("riv"), Entries{});
    EXPECT_EQ(search("riv*"), (Entries{"Often", "Once"}));
}

// A damaged index is set aside and rebuilt behind the window; searches give their results
// throughout, read from the files until the index is back.
TEST_F(SearchWindow, ADamagedIndexIsRebuiltAndSearchesWorkMeanwhile) {
    addDraft("Pie", "apple pie");
    QTest::mouseClick(f().searchBtn, Qt::LeftButton);
    s().searchService()->wait();
    spit(app->path("data/searchindex.sqlite"), std::string(8192, 'x'));
    EXPECT_EQ(search("apple"), (Entries{"Pie"}));
    s().searchService()->wait();
    EXPECT_TRUE(s().searchService()->state().ready);
    EXPECT_TRUE(std::filesystem::exists(app->path("data/searchindex.sqlite.damaged")));
    EXPECT_EQ(search("apple"), (Entries{"Pie"}));
    EXPECT_FALSE(s().searchResults->item(0)->data(SnippetDelegate::kSnippetRole).toString().isEmpty());
}

// The window opens beside the post shown, large enough to read results in, and says when a
// search found nothing.
TEST_F(SearchWindow, OpensBesideThePostAndSaysWhenNothingWasFound) {
    addDraft("Pie", "apple pie");
    // A main window at the right of the screen, with room on its left.
    const QRect screen = f().screen()->availableGeometry();
    f().resize(600, 640);
    f().move(screen.right() + 1 - f().frameGeometry().width(), screen.top());
    f().show();
    f().PageControl1->setCurrentWidget(f().currWorkTab);
    f().draftsList->setCurrentRow(0);
    f().draftsListClick();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f()));
    ASSERT_TRUE(f().currentPost->isVisible());
    QTest::mouseClick(f().searchBtn, Qt::LeftButton);
    const QRect post(f().currentPost->mapToGlobal(QPoint(0, 0)), f().currentPost->size());
    EXPECT_FALSE(s().frameGeometry().intersects(post));
    EXPECT_TRUE(s().screen()->availableGeometry().contains(s().frameGeometry()));
    EXPECT_GE(s().width(), 300);
    EXPECT_GE(s().height(), 240);

    EXPECT_EQ(search("zebra"), Entries{});
    EXPECT_FALSE(s().nothingFound->isHidden());
    EXPECT_EQ(s().nothingFound->text(), "Nothing found.");
    EXPECT_EQ(search("apple"), (Entries{"Pie"}));
    EXPECT_TRUE(s().nothingFound->isHidden());
}

TEST(SearchWindowPlace, BesideTheWindowElseBesideThePostElseTheFarCorner) {
    const QSize wanted(460, 520), least(300, 240);
    const QRect screen(0, 0, 1366, 768);
    const struct {
        const char* what;
        QRect window, post, place;
    } cases[] = {
        {"right of the window", {100, 50, 700, 600}, {400, 100, 380, 500}, {800, 50, 460, 520}},
        {"left of the window", {660, 50, 700, 600}, {900, 100, 380, 500}, {200, 50, 460, 520}},
        {"left of the post", {0, 0, 1366, 740}, {700, 100, 600, 600}, {240, 100, 460, 520}},
        {"narrowed left of the post", {0, 0, 1366, 740}, {340, 100, 960, 600}, {0, 100, 340, 520}},
        {"slid up to stay on screen", {0, 0, 1366, 740}, {700, 500, 600, 200}, {240, 248, 460, 520}},
        {"no room: the far corner", {0, 0, 1366, 768}, {100, 20, 1200, 700}, {0, 248, 460, 520}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(placeBeside(wanted, least, c.window, c.post, screen), c.place) << c.what;
}

TEST_F(SearchWindow, MissingTitleListIsReported) {
    spit(f().draftPath("Lost"), rtfWithText("orphan needle"));
    search("needle", false, false, false);
    ASSERT_EQ(app->dialogs.texts("error").size(), 1u);
    EXPECT_NE(app->dialogs.texts("error")[0].find(app->path("data/forums/drafts.txt")),
              std::string::npos);
    EXPECT_EQ(waitCursor().count(), 0);
}

}  // namespace
}  // namespace corvada::test
