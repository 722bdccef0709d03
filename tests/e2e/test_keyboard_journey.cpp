// A member who never touches the mouse: joins a forum, opens it, downloads a post, filters by a
// tag, ignores a post, publishes and searches, with key presses sent to the focused widget only.
// Any mouse event delivered meanwhile fails the test.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QTest>

#include <array>
#include <functional>
#include <memory>

#include "app/corvadaMain.h"
#include "app/creationDesc.h"
#include "app/searchForums.h"
#include "computer.h"
#include "drafts/draftnames.h"
#include "drafts/draftsguikit.h"
#include "forums/credentials.h"
#include "forums/forumrequests.h"
#include "net/transport.h"
#include "service/server.h"
#include "protocol/md5.h"
#include "storage/textfile.h"

using namespace corvada::test;
using corvada::service::Service;
using Messages = std::vector<std::string>;

namespace {

const std::string kForum = "KeyboardGazette2024";

std::string rtfDocument(const std::string& text) {
    return "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fnil Calibri;}}\\pard\\f0 " + text + "\\par\n}\n";
}

// Fails the test on every mouse event delivered to any object while it lives.
class NoMouse : public QObject {
public:
    NoMouse() { qApp->installEventFilter(this); }
    ~NoMouse() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        switch (e->type()) {
            case QEvent::MouseButtonPress: case QEvent::MouseButtonRelease:
            case QEvent::MouseButtonDblClick: case QEvent::Wheel:
                ADD_FAILURE() << "mouse event " << e->type() << " to "
                              << watched->objectName().toStdString();
                break;
            default:
                break;
        }
        return false;
    }
};

// Keys as the user presses them: to whatever has the focus (the active window when nothing has).
QWidget* focused() {
    QWidget* w = QApplication::focusWidget() ? QApplication::focusWidget() : QApplication::activeWindow();
    if (!w) throw std::runtime_error("no window is active");
    return w;
}
void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(focused(), key, modifiers);
}
void press(const QKeySequence& keys) { QTest::keySequence(focused(), keys); }
void type(const QString& text) { QTest::keyClicks(focused(), text); }

// Tab until target has the focus; false when a whole round of the window does not reach it.
bool tabTo(QWidget* target) {
    for (int i = 0; i < 80 && QApplication::focusWidget() != target; ++i) press(Qt::Key_Tab);
    return QApplication::focusWidget() == target;
}

// The offscreen platform has no window manager to hand the activation back to a window once a
// dialog above it has closed; this does what the window manager would.
bool backTo(QWidget& window) {
    if (QApplication::activeWindow() != &window) window.activateWindow();
    return QTest::qWaitForWindowActive(&window);
}

class KeyboardJourney : public ::testing::Test {
protected:
    KeyboardJourney() : service(startJourneyService(1000)) {
        editor = std::make_unique<StandInEditor>(editorControl);
        creator = std::make_unique<Computer>(journeyIni(*service), "creator");
        member = std::make_unique<Computer>(journeyIni(*service), "member");
    }

    // The creator's forum, with two more members joined by request and two tagged posts.
    std::string prepareForum();

    std::unique_ptr<Service> service;
    TempDir editorControl;
    std::unique_ptr<StandInEditor> editor;
    std::unique_ptr<Computer> creator, member;
};

std::string KeyboardJourney::prepareForum() {
    const std::string credentials = createCrowdedForum(*creator, *service, kForum);
    TForm1& f = creator->f();

    creator->openForum(kForum);
    const std::array<std::array<const char*, 3>, 2> posts = {{
        {"Harvest report", "garden", "Seven marrows and one stubborn beetroot."},
        {"Pumpkin diary", "pumpkins", "The pumpkins doubled in size overnight."}}};
    for (const auto& [title, tag, text] : posts) {
        spit(corvada::draftPath(f.session().programFolder, kForum, title), rtfDocument(text));
        creator->showPosts();
        f.tagsList->clearSelection();
        f.newTag->setText(QString::fromUtf8(tag));
        f.newTagBtn->click();
        for (QListWidgetItem* item : f.tagsList->findItems(QString::fromUtf8(tag), Qt::MatchExactly))
            item->setSelected(true);
        f.postTitle->setText(QString::fromUtf8(title));
        f.sendPostBtn->click();
        EXPECT_EQ(creator->takeMessages(),
                  Messages{"Your post [" + std::string(title) + "] was published in the forum " + kForum});
    }
    return credentials;
}

}  // namespace

TEST_F(KeyboardJourney, JoinOpenDownloadFilterIgnorePublishAndSearchWithKeysOnly) {
    const std::string credentials = prepareForum();
    ASSERT_FALSE(credentials.empty());
    member->use();
    TForm1& f = member->f();
    f.show();
    f.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
    NoMouse noMouse;

    // ---- Join: the Create/Join tab, the form's boxes by their Alt keys, the credentials pasted.
    ASSERT_TRUE(tabTo(f.PageControl1->tabBar()));
    for (int i = 0; i < 3 && f.PageControl1->currentWidget() != f.TabSheet1; ++i) press(Qt::Key_Left);
    ASSERT_EQ(f.PageControl1->currentWidget(), f.TabSheet1);
    press(Qt::Key_F, Qt::AltModifier);
    ASSERT_EQ(QApplication::focusWidget(), f.joinForumId);
    type(QString::fromStdString(kForum));
    // "Read the description" is the next stop; Enter follows it and Escape closes the description.
    press(Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), f.Label16);
    QString description;
    std::function<void(QWidget*)> closeDescription = [&](QWidget* dialog) {
        // On a busy machine the fetch's progress window comes first: wait on for the description.
        if (dialog != &member->app.description()) return whenModalOpens(closeDescription);
        description = dialog->windowTitle();
        // To the dialog's own focus: the platform may not have made it the active window yet.
        QTest::keyClick(dialog->focusWidget() ? dialog->focusWidget() : dialog, Qt::Key_Escape);
    };
    whenModalOpens(closeDescription);
    press(Qt::Key_Return);
    EXPECT_EQ(description.toStdString(), "Forum Description [" + kForum + "]");
    ASSERT_TRUE(backTo(f));
    EXPECT_EQ(QApplication::focusWidget(), f.Label16);
    press(Qt::Key_G, Qt::AltModifier);
    ASSERT_EQ(QApplication::focusWidget(), f.joinQuibCode);
    type(QString::fromStdString(service->mintQuibs(10000)));
    press(Qt::Key_E, Qt::AltModifier);
    ASSERT_EQ(QApplication::focusWidget(), f.forumCredentials);
    QApplication::clipboard()->setText(QString::fromStdString(credentials));
    press(QKeySequence(QKeySequence::Paste));
    press(Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), f.joinForumBtn);
    press(Qt::Key_Space);
    EXPECT_EQ(member->takeMessages(), Messages{"Congrats! You have now joined the forum!"});

    // ---- Open it: the Forums tab, the forum by the arrow keys, Enter.
    press(Qt::Key_Tab, Qt::ControlModifier);
    ASSERT_EQ(f.PageControl1->currentWidget(), f.TabSheet2);
    ASSERT_TRUE(tabTo(f.joinedForumList));
    press(Qt::Key_Home);
    press(Qt::Key_Return);
    EXPECT_EQ(member->takeMessages(), Messages{});
    ASSERT_EQ(f.view.currentForumId(), kForum);
    ASSERT_EQ(f.PageControl1->currentWidget(), f.currWorkTab);

    // ---- Download: Posts mode by its link, the first post by Home, Enter.
    ASSERT_TRUE(tabTo(f.PostsOrDraftsLabel));
    if (f.PostsOrDraftsLabel->text() == QStringLiteral("Drafts")) press(Qt::Key_Space);
    ASSERT_EQ(f.PostsOrDraftsLabel->text(), QStringLiteral("Posts"));
    ASSERT_TRUE(tabTo(f.postsList));
    ASSERT_EQ(f.postsList->count(), 2);
    press(Qt::Key_Home);
    ASSERT_EQ(f.postsList->currentRow(), 0);
    const QString firstTitle = f.postsList->rowText(0);
    press(Qt::Key_Return);
    EXPECT_EQ(member->takeMessages(), Messages{});
    EXPECT_TRUE(f.currentPost->toPlainText().contains(firstTitle == QStringLiteral("Harvest report")
                                                          ? QStringLiteral("marrows")
                                                          : QStringLiteral("pumpkins")))
        << f.currentPost->toPlainText().toStdString();

    // ---- Filter by a tag: the tags list, the "garden" tag, Ctrl+T.
    ASSERT_TRUE(tabTo(f.tagsList));
    press(Qt::Key_Home);
    ASSERT_EQ(f.tagsList->currentItem()->text(), QStringLiteral("garden"));
    press(Qt::Key_T, Qt::ControlModifier);
    const std::vector<int> picked = f.postsList->selectedRows();
    ASSERT_EQ(picked.size(), 1u);
    EXPECT_EQ(f.postsList->rowText(picked[0]), QStringLiteral("Harvest report"));

    // ---- Ignore: the pumpkin post in view by the arrow keys, Ctrl+I.
    ASSERT_TRUE(tabTo(f.postsList));
    const int pumpkins = member->postRow(QStringLiteral("Pumpkin diary"));
    ASSERT_GE(pumpkins, 0);
    press(pumpkins == 0 ? Qt::Key_Home : Qt::Key_End);
    ASSERT_EQ(f.postsList->currentRow(), pumpkins);
    press(Qt::Key_I, Qt::ControlModifier);
    EXPECT_TRUE(f.forumPosts().at(pumpkins).ignored);
    EXPECT_TRUE(f.ignoreUserChkbox->isChecked());

    // ---- Publish: a draft written in Drafts mode, then Posts mode, the "garden" tag, Ctrl+Return.
    ASSERT_TRUE(tabTo(f.PostsOrDraftsLabel));
    press(Qt::Key_Space);
    ASSERT_EQ(f.PostsOrDraftsLabel->text(), QStringLiteral("Drafts"));
    press(Qt::Key_T, Qt::AltModifier);
    ASSERT_EQ(QApplication::focusWidget(), f.postTitle);
    press(Qt::Key_A, Qt::ControlModifier);
    type(QStringLiteral("Winter plans"));
    const std::string winter = rtfDocument("Mulch everything before the first frost.");
    editor->willWrite(winter);
    // A button's Alt key clicks it as the mouse would, pressed and released a moment later.
    int edits = 0;
    QObject::connect(f.editPostBtn, &QPushButton::clicked, [&] { ++edits; });
    press(Qt::Key_E, Qt::AltModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return edits == 1; }));
    EXPECT_EQ(member->takeMessages(), Messages{});
    EXPECT_EQ(slurp(corvada::draftPath(f.session().programFolder, kForum, "Winter plans")), winter);
    ASSERT_TRUE(tabTo(f.PostsOrDraftsLabel));
    press(Qt::Key_Space);
    ASSERT_EQ(f.PostsOrDraftsLabel->text(), QStringLiteral("Posts"));
    ASSERT_TRUE(tabTo(f.tagsList));
    press(Qt::Key_End);
    press(Qt::Key_Home);
    ASSERT_EQ(f.tagsList->selectedItems().size(), 1);
    EXPECT_EQ(f.tagsList->selectedItems().first()->text(), QStringLiteral("garden"));
    press(Qt::Key_T, Qt::AltModifier);
    press(Qt::Key_A, Qt::ControlModifier);
    type(QStringLiteral("Winter plans"));
    press(Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(member->takeMessages(),
              Messages{"Your post [Winter plans] was published in the forum " + kForum});
    EXPECT_GE(member->postRow(QStringLiteral("Winter plans")), 0);

    // ---- Search: Ctrl+F opens the search window on its text box, Return searches, and Enter on
    // the result shows its post in the main window.
    TForm5& search = member->app.search();
    press(QKeySequence(QKeySequence::Find));
    ASSERT_TRUE(QTest::qWaitForWindowActive(&search));
    ASSERT_EQ(QApplication::focusWidget(), search.searchEdit);
    type(firstTitle == QStringLiteral("Harvest report") ? QStringLiteral("marrows") : QStringLiteral("pumpkins"));
    press(Qt::Key_Return);
    ASSERT_EQ(search.searchResults->count(), 1);
    ASSERT_TRUE(tabTo(search.searchResults));
    press(Qt::Key_Return);
    ASSERT_GE(f.postsList->currentRow(), 0);
    EXPECT_EQ(f.postsList->rowText(f.postsList->currentRow()), firstTitle);
    EXPECT_EQ(member->takeMessages(), Messages{});
}
