// The main window itself: minimising with its warnings, the tray icon, the create panel's
// width, the link buttons and the About button.
#include <gtest/gtest.h>

#include <QResizeEvent>
#include <QTest>

#include "app/corvadaMain.h"
#include "appfixture.h"
#include "storage/textfile.h"

using namespace corvada::test;

namespace {

// The exact text the minimise warning is expected to show, compared whole against every captured
// message, so any change to its wording has to be made here as well.
const std::string kWarning =
    "The application has been minimized into the system tray\nDouble click on its icon there to "
    "show it again\n\nModify value of \"showminimwarn\" to 0 inside corvada.ini then this dialog "
    "will not be shown again, from next session";

// Sets the window state directly, so the form's own reaction to becoming minimised is what runs:
// the warning, the counter file and, with a tray, hiding the window.
void minimise(TForm1& f) { f.setWindowState(Qt::WindowMinimized); }
// With a tray the minimise hid the window (checked in the loop below), so clearing the minimised
// state alone would leave it hidden; show() brings it back before the next round.
void restore(TForm1& f) {
    f.setWindowState(Qt::WindowNoState);
    f.show();
}

// The parameter says whether a system tray is available; the Bool() instantiation below runs each
// test once with false and once with true.
class Minimising : public ::testing::TestWithParam<bool> {};

}  // namespace

// With and without a system tray: the warning comes four times per run and the counter stops at 3.
TEST_P(Minimising, FiveMinimisationsShowFourWarnings) {
    AppFixture app;
    app.start();
    TForm1& f = app.main();
    // Set after start(), so the tray setting applies to the running session rather than to
    // whatever start-up found.
    app.changeSession([this](Session& s) { s.trayAvailable = GetParam(); });
    f.show();

    std::vector<std::string> counts;
    for (int i = 0; i < 5; ++i) {
        minimise(f);
        // Hidden only when there is a tray to come back from.
        EXPECT_EQ(f.isHidden(), GetParam());
        // The counter file is read after each minimise. It reads 0, 1, 2, 3 after the first four
        // and still 3 after the fifth, while only four warnings are captured, so the fifth
        // minimise shows none and leaves the count where it is.
        counts.push_back(slurp(app.path("minimCount.txt")));
        restore(f);
    }
    EXPECT_EQ(app.dialogs.messages(), std::vector<std::string>(4, kWarning));
    EXPECT_EQ(counts, (std::vector<std::string>{"0", "1", "2", "3", "3"}));
}

INSTANTIATE_TEST_SUITE_P(TrayOrNot, Minimising, ::testing::Bool());

TEST(MinimiseWarning, CountedButNotShownWhenSwitchedOff) {
    // Each ini entry is section, key, value; showminimwarn 0 switches the warning off, and the
    // check below shows the counter still goes from 1 to 2.
    AppFixture app(makeIni({{"MINIMDIALOG", "showminimwarn", "0"}}));
    spit(app.path("minimCount.txt"), "1");
    app.start();
    minimise(app.main());
    EXPECT_TRUE(app.dialogs.shown.empty());
    EXPECT_EQ(slurp(app.path("minimCount.txt")), "2");
}

TEST(MinimiseWarning, CounterThatIsNotANumberReportsAnErrorAndStaysUnchanged) {
    AppFixture app(makeIni({{"MINIMDIALOG", "showminimwarn", "0"}}));
    spit(app.path("minimCount.txt"), "many");
    app.start();
    // The ini switches the warning off, but the session value set after start turns it on, so the
    // bad counter is actually read; the error must quote the text "many", and the file is left as
    // it was.
    app.changeSession([](Session& s) { s.showminimwarn = 1; });
    minimise(app.main());
    ASSERT_EQ(app.dialogs.shown.size(), 1u);
    EXPECT_EQ(app.dialogs.shown[0].kind, "error");
    EXPECT_NE(app.dialogs.shown[0].text.find("many"), std::string::npos);
    EXPECT_EQ(slurp(app.path("minimCount.txt")), "many");
}

TEST(TrayIcon, DoubleClicksHideAndShowWithoutWarning) {
    AppFixture app;
    app.start();
    TForm1& f = app.main();
    app.changeSession([](Session& s) { s.trayAvailable = true; });
    f.show();

    // Double-clicking the tray icon toggles between hidden-and-minimised and shown; the end of
    // this test shows that this path never raises the warning or creates the counter file.
    f.SysTrayIconDblClick();
    EXPECT_TRUE(f.isHidden());
    EXPECT_TRUE(f.windowState() & Qt::WindowMinimized);

    f.SysTrayIconDblClick();
    EXPECT_TRUE(f.isVisible());
    EXPECT_FALSE(f.windowState() & Qt::WindowMinimized);

    EXPECT_TRUE(app.dialogs.shown.empty());
    EXPECT_FALSE(corvada::fileExists(app.path("minimCount.txt")));
}

TEST(TrayIcon, WithoutATrayTheWindowIsMinimisedNotHidden) {
    AppFixture app;
    app.start();
    TForm1& f = app.main();
    app.changeSession([](Session& s) { s.trayAvailable = false; });
    f.show();
    // Without a tray there is nothing to come back from, so the double click only toggles the
    // minimised state and the window is never hidden.
    f.SysTrayIconDblClick();
    EXPECT_FALSE(f.isHidden());
    EXPECT_TRUE(f.windowState() & Qt::WindowMinimized);
    f.SysTrayIconDblClick();
    EXPECT_FALSE(f.windowState() & Qt::WindowMinimized);
}

TEST(CreateJoinTab, LeftPanelTakesHalfTheTabWidth) {
    AppFixture app;
    app.start();
    TForm1& f = app.main();
    // With 741 the half is 370 after integer division; 800 checks the even case. The tab is not on
    // screen, so its resize event is sent by hand to run the width rule at once.
    for (int width : {741, 800}) {
        f.TabSheet1->resize(width, 400);
        QResizeEvent resize(QSize(width, 400), QSize());
        QCoreApplication::sendEvent(f.TabSheet1, &resize);
        EXPECT_EQ(f.Panel11->width(), width / 2) << width;
    }
}

TEST(LinkButtons, OpenTheConfiguredAddresses) {
    // Four configured addresses; the expected list below maps Button3, Button4 and Button5 to
    // Documentation, FAQ and Pricing, Label18 to Pricing, and Label7, Label8, Label19 and the
    // balance label to PaymentPage.
    AppFixture app(makeIni({{"URLS", "Documentation", "https://docs.test"},
                            {"URLS", "FAQ", "https://faq.test"},
                            {"URLS", "Pricing", "https://pricing.test"},
                            {"URLS", "PaymentPage", "https://pay.test/quibs"}}));
    app.start();
    TForm1& f = app.main();
    f.show();
    // The labels are clicked with real mouse events, which need the window mapped on screen first.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));

    f.Button3->click();
    f.Button4->click();
    f.Button5->click();
    // The link labels sit on TabSheet1, so it is made current to make them visible before they are
    // clicked.
    f.PageControl1->setCurrentWidget(f.TabSheet1);
    for (QWidget* label : std::initializer_list<QWidget*>{f.Label18, f.Label7, f.Label8, f.Label19})
        QTest::mouseClick(label, Qt::LeftButton);
    f.PageControl1->setCurrentWidget(f.currWorkTab);
    // The title panel and balance label start hidden (see the layout test), so both are shown
    // first so the balance label can take a click.
    f.TitlePanel->show();
    f.balanceQuibsLabel->show();
    QTest::mouseClick(f.balanceQuibsLabel, Qt::LeftButton);

    EXPECT_EQ(app.dialogs.urls(),
              (std::vector<std::string>{"https://docs.test", "https://faq.test", "https://pricing.test",
                                        "https://pricing.test", "https://pay.test/quibs",
                                        "https://pay.test/quibs", "https://pay.test/quibs",
                                        "https://pay.test/quibs"}));
}

TEST(AboutButton, ClearsTheSelectionShowsTheWelcomeAndLeavesTheOpenForumOpen) {
    AppFixture app;
    app.start();
    TForm1& f = app.main();
    // The welcome document the About button is expected to load into forumDesc.
    spit(app.path("data/newForum.rtf"), "{\\rtf1\\ansi Welcome back\\par}");
    // These folders make SomeForumOfMine a joined forum that refreshForumList can list and select.
    for (const char* folder : {"data", "data/forums", "data/forums/SomeForumOfMine"})
        corvada::createFolder(app.path(folder));
    f.refreshForumList();
    ASSERT_TRUE(f.joinedForumList->selectForum("SomeForumOfMine"));
    f.view.openForumId("SomeForumOfMine");
    f.setTabCaption(f.currWorkTab, "SomeForumOfMine");
    f.forumDesc->setPlainText("the forum's own description");

    bool aboutShown = false;
    // Closes the About dialog as soon as it opens, so the click returns and the checks can run.
    whenModalOpens([&](QWidget* w) {
        aboutShown = true;
        w->close();
    });
    f.Button8->click();

    EXPECT_TRUE(aboutShown);
    EXPECT_FALSE(f.joinedForumList->selectedForum());
    EXPECT_TRUE(f.forumDesc->toPlainText().contains("Welcome back"));
    EXPECT_EQ(f.view.currentForumId(), "SomeForumOfMine");
    EXPECT_EQ(f.tabCaption(f.currWorkTab), "SomeForumOfMine");
}

TEST(Credentials, FieldKeepsAtMost15000Characters) {
    AppFixture app;
    app.start();
    // Ten characters over the limit; the field must cut them, leaving exactly 15000.
    app.main().forumCredentials->setPlainText(QString(15010, 'x'));
    EXPECT_EQ(app.main().forumCredentials->toPlainText().size(), 15000);
}

// Other parts of the program and their tests find components by these names. The components
// hidden at design stay hidden through start-up's scratch-pad mode.
TEST(Layout, ComponentsCarryTheirNamesAndInitialVisibility) {
    AppFixture app;
    app.start();
    TForm1& f = app.main();
    const char* const named[] = {
        "Button3", "Button4", "Button5", "Button8", "PageControl1", "Panel11", "newForumID",
        "creationQuibCode", "Label7", "minFees", "minHideMemberCount", "createForumBtn", "Label18",
        "joinForumId", "Label16", "joinQuibCode", "Label8", "joinEmailAddrs", "forumCredentials",
        "joinForumBtn", "Label19", "joinedForumList", "forumDesc", "RefreshLabel",
        "PostsOrDraftsLabel", "searchBtn", "ignoreUserChkbox", "draftsList", "tagsLabel",
        "newTag", "newTagBtn", "tagsList", "currentPostTitleEtc", "currentPost", "Label20",
        "postTitle", "editPostBtn", "tagCountLabel"};
    const char* const hidden[] = {"controlForumbtn", "TitlePanel", "balanceQuibsLabel",
                                  "addQuibsLabel", "extraQuibs", "authorLabel", "postsList",
                                  "mainTagsPanel", "Splitter4", "sendPostBtn"};
    // Every named component must exist; each hidden one must also exist before its visibility is
    // checked.
    for (const char* name : named) EXPECT_NE(f.findChild<QWidget*>(name), nullptr) << name;
    for (const char* name : hidden) {
        QWidget* w = f.findChild<QWidget*>(name);
        ASSERT_NE(w, nullptr) << name;
        EXPECT_TRUE(w->isHidden()) << name;
    }
    EXPECT_EQ(f.windowTitle(), "Corvada");
    EXPECT_EQ(f.size(), QSize(749, 622));
    EXPECT_EQ(f.postsList->selectionMode(), QAbstractItemView::ExtendedSelection);
    EXPECT_EQ(f.tagsList->selectionMode(), QAbstractItemView::ExtendedSelection);
    EXPECT_EQ(f.minFees->minimum(), 100);
    EXPECT_EQ(f.minFees->singleStep(), 100);
    EXPECT_EQ(f.minHideMemberCount->value(), 14);
    EXPECT_EQ(f.newForumID->maxLength(), 25);
    EXPECT_EQ(f.joinQuibCode->maxLength(), 100);
    EXPECT_EQ(f.postTitle->maxLength(), 75);
    EXPECT_TRUE(f.forumDesc->isReadOnly());
    EXPECT_TRUE(f.currentPost->isReadOnly());
    EXPECT_EQ(f.Label19->toolTip(),
              "Quibs are our internal currency (tokens).\nBuy Quibs, get a Quib code and\nuse that "
              "code to make a payment");
}
