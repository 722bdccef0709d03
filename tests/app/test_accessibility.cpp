// What a screen reader finds in the windows, read through Qt's accessibility interfaces: every
// control named with a sensible role, list entries that say what they are, the progress window
// telling its step and bytes, and message boxes that carry their text.
#include <gtest/gtest.h>

#include <QAbstractItemView>

#include <QAccessible>
#include <QProgressBar>

#include <functional>

#include "accessibilitywalk.h"
#include "app/appdialogs.h"
#include "app/corvadaAbout.h"
#include "app/corvadaMain.h"
#include "app/creationDesc.h"
#include "app/posts/keepofflinedialog.h"
#include "app/progressdisplay.h"
#include "app/searchForums.h"
#include "appfixture.h"
#include "posts/refreshround.h"
#include "posts/postsfixture.h"
#include "storage/textfile.h"

using namespace corvada::test;

namespace {

QStringList childNames(QWidget* list) {
    QStringList names;
    // What a screen reader asks for once the list has laid out its rows.
    if (auto* view = qobject_cast<QAbstractItemView*>(list)) view->doItemsLayout();
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(list);
    // A list with columns (the posts list): each row's first cell, which names its post.
    if (QAccessibleTableInterface* table = iface ? iface->tableInterface() : nullptr) {
        for (int row = 0; row < table->rowCount(); ++row)
            if (QAccessibleInterface* cell = table->cellAt(row, 0)) names << cell->text(QAccessible::Name);
        return names;
    }
    for (int i = 0; iface && i < iface->childCount(); ++i)
        if (iface->child(i)->role() == QAccessible::ListItem)
            names << iface->child(i)->text(QAccessible::Name);
    return names;
}

QString accessibleText(QWidget* w, QAccessible::Text which) {
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(w);
    return iface ? iface->text(which) : QString();
}

// Every window the program shows, built as the program shows it, on a window with a forum open.
struct WindowCase {
    const char* name;
    std::function<std::vector<std::string>(PostsWindow&)> faults;
};

std::vector<std::string> progressFaults(PostsWindow& w, const corvada::KeepProgress* keep) {
    corvada::ProgressDisplay display(&w.form(), keep ? corvada::keepOfflineTitle() : "Downloading the post",
                                     keep ? "Stop" : "Cancel");
    if (keep) {
        corvada::showKeepProgress(display, keep);
    } else {
        display.setStep("Fetching from the gateway");
        display.setAmount(1200000, 3400000, corvada::ProgressDisplay::bytesText(1200000, 3400000));
    }
    return accessibilityFaults(&display);
}

// The forum's posts listed and one in view, so the lists have entries and the author is shown;
// the parts hidden meanwhile are walked too.
std::vector<std::string> mainWindowFaults(PostsWindow& w) {
    TForm1& f = w.form();
    f.setNotesMode(corvada::NotesMode::Posts);
    spit(w.forumPath("index.txt"), "5,0\n" + indexPost("alice", "news", "Hello", "QmPost1"));
    f.loadIndex(kForumId, "", false);
    PostsWindow::select(f.postsList, {0});
    f.postsListClick();
    EXPECT_FALSE(f.authorLabel->isHidden());
    f.refreshForumList();
    f.draftsList->addItem("A draft");
    return accessibilityFaults(&f);
}

const WindowCase kWindows[] = {
    {"Main", mainWindowFaults},
    {"Search",
     [](PostsWindow& w) {
         w.app.search().searchResults->addItem("Hello");
         return accessibilityFaults(&w.app.search());
     }},
    {"About", [](PostsWindow& w) { return accessibilityFaults(&w.app.about()); }},
    {"ForumDescription", [](PostsWindow& w) { return accessibilityFaults(&w.app.description()); }},
    {"Progress", [](PostsWindow& w) { return progressFaults(w, nullptr); }},
    {"KeepOffline",
     [](PostsWindow& w) {
         const corvada::KeepProgress progress{3, 10, 250000};
         return progressFaults(w, &progress);
     }},
};

void PrintTo(const WindowCase& c, std::ostream* os) { *os << c.name; }

class AccessibleWindow : public ::testing::TestWithParam<WindowCase> {};

}  // namespace

TEST_P(AccessibleWindow, EveryControlHasANameAndASensibleRole) {
    PostsWindow w;
    EXPECT_EQ(GetParam().faults(w), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Windows, AccessibleWindow, ::testing::ValuesIn(kWindows),
                         [](const auto& info) { return std::string(info.param.name); });

// The label beside a box is what names it, so the create and join halves never mix up.
TEST(AccessibleNames, BoxesAreNamedByTheirLabelsOrByWhatTheyHold) {
    AppFixture app;
    app.start();
    TForm1& f = app.main();
    const std::pair<QWidget*, QString> expected[] = {
        {f.newForumID, "Forum ID:"},
        {f.creationQuibCode, "Deposit setup fee** Enter Quib Code:"},
        {f.joinForumId, "Forum ID:"},
        {f.joinQuibCode, "Deposit joining fee. Enter Quib Code:"},
        {f.forumCredentials, "Enter forum credentials (editor or viewer)"},
        {f.postTitle, "Title:"},
        {f.extraQuibs, "Add Quibs into this forum:"},
        {f.PageControl1, "Sections"},
        {f.searchBtn, "Search"},
        {app.search().searchEdit, "Search this:"},
        {app.description().upi2, "UPI ID again"},
    };
    for (const auto& [widget, name] : expected)
        EXPECT_EQ(accessibleText(widget, QAccessible::Name), name) << widget->objectName().toStdString();
    // Descriptions where the name alone does not say what it means.
    for (QWidget* w : std::initializer_list<QWidget*>{f.balanceQuibsLabel, f.tagsList, f.ignoreUserChkbox})
        EXPECT_FALSE(accessibleText(w, QAccessible::Description).isEmpty()) << w->objectName().toStdString();
}

TEST(AccessibleLists, PostEntriesSayTheirTitleAndWhetherNewOrIgnored) {
    PostsWindow w;
    TForm1& f = w.form();
    f.setNotesMode(corvada::NotesMode::Posts);
    const std::string first = "5,0\n" + indexPost("a", "t", "Old one", "QmOld1") +
                              indexPost("b", "t", "Old two", "QmOld2");
    spit(w.forumPath("index.txt"), first);
    f.loadIndex(kForumId, "", false);
    spit(w.forumPath("index.txt"), first + indexPost("c", "t", "Fresh", "QmNew1"));
    f.loadIndex(kForumId, "", false);
    f.setPostIgnored(1, true);
    EXPECT_EQ(childNames(f.postsList), (QStringList{"Old one", "Old two, ignored", "Fresh, new"}));
}

// Each background round changes what the forum's entry says, as the marker drawn beside it.
TEST(AccessibleLists, ForumEntriesSayTheirNewPostsAndAFailedRefresh) {
    PostsWindow w;
    TForm1& f = w.form();
    f.refreshForumList();
    const QString id = kForumId;
    const struct {
        corvada::ForumRoundResult round;
        QString spoken;
    } rounds[] = {
        {{kForumId, false, "", 3}, id + ", 3 new"},
        {{kForumId, true, "timed out", 0}, id + ", 3 new, not refreshed"},
        {{kForumId, false, "", 0}, id},
        {{kForumId, true, "timed out", 0}, id + ", not refreshed"},
    };
    for (const auto& r : rounds) {
        f.applyRefreshRound({r.round});
        EXPECT_EQ(childNames(f.joinedForumList), QStringList{r.spoken});
    }
    // A forum list built again keeps what the entry says. (Qt's accessible tree learns of the
    // new entries only while a screen reader runs, so the entry itself is asked.)
    f.refreshForumList();
    ASSERT_EQ(f.joinedForumList->count(), 1);
    EXPECT_EQ(f.joinedForumList->indexOf(id).data(Qt::AccessibleTextRole).toString(), id + ", not refreshed");
}

TEST(AccessibleProgress, TheBarIsNamedByTheWorkAndDescribedByItsStepAndBytes) {
    guiApp();
    corvada::ProgressDisplay display(nullptr, "Downloading the post", "Cancel");
    QProgressBar* bar = display.findChild<QProgressBar*>("progressBar");
    ASSERT_NE(bar, nullptr);
    display.setStep("Fetching from the gateway");
    display.setAmount(1200000, 3400000, "1.2 MB of 3.4 MB");
    EXPECT_EQ(accessibleText(bar, QAccessible::Name), "Downloading the post");
    EXPECT_EQ(accessibleText(bar, QAccessible::Description), "Fetching from the gateway, 1.2 MB of 3.4 MB");
    display.setStep("Checking the content id");
    display.setAmount(0, -1, "");
    EXPECT_EQ(accessibleText(bar, QAccessible::Description), "Checking the content id");
}

// The message facility's boxes: their title as the name, the message as the description.
TEST(AccessibleMessages, BoxesCarryTheirTitleAndText) {
    guiApp();
    corvada::AppDialogs dialogs;
    const std::string text = "Cannot write file \"x\": No space left on device";
    const struct {
        const char* kind;
        std::function<void()> show;
        QString name;
    } boxes[] = {
        {"message", [&] { dialogs.message(text); }, "Corvada"},
        {"error", [&] { dialogs.error(text); }, "Error"},
        {"question", [&] { (void)dialogs.askYesNo("Delete the draft?", text); }, "Delete the draft?"},
    };
    for (const auto& box : boxes) {
        QString name, description;
        whenModalOpens([&](QWidget* w) {
            name = accessibleText(w, QAccessible::Name);
            description = accessibleText(w, QAccessible::Description);
            w->close();
        });
        box.show();
        EXPECT_EQ(name, box.name) << box.kind;
        EXPECT_EQ(description, QString::fromStdString(text)) << box.kind;
    }
}

// A link label is a link to a screen reader, and its press action clicks it.
TEST(AccessibleLinks, LinkLabelsAreLinksThatCanBePressed) {
    AppFixture app(makeIni({{"URLS", "Pricing", "https://pricing.test"}}));
    app.start();
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(app.main().Label18);
    ASSERT_NE(iface, nullptr);
    EXPECT_EQ(iface->role(), QAccessible::Link);
    QAccessibleActionInterface* actions = iface->actionInterface();
    ASSERT_NE(actions, nullptr);
    ASSERT_TRUE(actions->actionNames().contains(QAccessibleActionInterface::pressAction()));
    actions->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_TRUE(app.dialogs.urls().empty());  // clicked from the event loop
    QCoreApplication::processEvents();
    EXPECT_EQ(app.dialogs.urls(), std::vector<std::string>{"https://pricing.test"});
    // Without the link look (the About window's lines) it is text.
    EXPECT_EQ(QAccessible::queryAccessibleInterface(app.about().Label10)->role(), QAccessible::StaticText);
}

// A draft already posted is listed as "*Title": it is read as posted, however it got its mark.
TEST(AccessibleLists, DraftEntriesSayWhetherPosted) {
    AppFixture app;
    app.start();
    QListWidget* drafts = app.main().draftsList;
    drafts->clear();
    drafts->addItems({"*Sent already", "Still a draft"});
    drafts->addItem(new QListWidgetItem("Written later"));
    EXPECT_EQ(childNames(drafts), (QStringList{"Sent already, posted", "Still a draft", "Written later"}));
    drafts->item(1)->setText("*Still a draft");
    drafts->item(0)->setText("Sent already");
    EXPECT_EQ(childNames(drafts), (QStringList{"Sent already", "Still a draft, posted", "Written later"}));
}
