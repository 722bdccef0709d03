// The windows from the keyboard: the shortcut table against the keys the windows carry and the
// README, mnemonics, and the order Tab walks.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QImage>
#include <QFile>
#include <QShortcut>
#include <QTest>
#include <QWindow>

#include <map>
#include <set>

#include "app/corvadaMain.h"
#include "app/creationDesc.h"
#include "app/searchForums.h"
#include "app/shortcuts.h"
#include "drafts/notesmode.h"
#include "appfixture.h"

using namespace corvada::test;
using corvada::ShortcutWindow;

namespace {

// Every key sequence the actions and shortcuts of a window carry, with the name of its owner.
std::multimap<QString, QString> carriedKeys(const QWidget& window) {
    std::multimap<QString, QString> keys;
    for (const QAction* a : window.findChildren<QAction*>())
        for (const QKeySequence& k : a->shortcuts()) keys.emplace(k.toString(), a->objectName());
    for (const QShortcut* s : window.findChildren<QShortcut*>())
        for (const QKeySequence& k : s->keys()) keys.emplace(k.toString(), s->objectName());
    return keys;
}

// The names of the buttons and of the labels with a buddy reached by each Alt key.
std::multimap<QString, QString> mnemonics(const QList<QWidget*>& widgets) {
    std::multimap<QString, QString> keys;
    for (QWidget* w : widgets) {
        QString text;
        if (auto* b = qobject_cast<QAbstractButton*>(w)) text = b->text();
        if (auto* l = qobject_cast<QLabel*>(w); l && l->buddy()) text = l->text();
        const QKeySequence key = QKeySequence::mnemonic(text);
        if (!key.isEmpty()) keys.emplace(key.toString(), w->objectName());
    }
    return keys;
}

std::string clashes(const std::multimap<QString, QString>& keys) {
    std::string out;
    for (auto it = keys.begin(); it != keys.end(); ++it)
        if (keys.count(it->first) > 1) out += it->first.toStdString() + " " + it->second.toStdString() + "; ";
    return out;
}

std::vector<std::string> tabWalk(QWidget* from, int steps) {
    std::vector<std::string> names;
    from->setFocus(Qt::TabFocusReason);
    for (int i = 0; i < steps; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        names.push_back(QApplication::focusWidget()->objectName().toStdString());
    }
    return names;
}

}  // namespace

// The table gives no key twice within one window, and each window carries exactly the keys of
// its entries, on the entry's own action or shortcut, with no other action holding one of them.
TEST(Shortcuts, NoTwoOfOneWindowShareAKey) {
    AppFixture app;
    app.start();
    const std::pair<const QWidget*, ShortcutWindow> windows[] = {{&app.main(), ShortcutWindow::Main},
                                                                {&app.search(), ShortcutWindow::Search}};
    for (const auto& [window, which] : windows) {
        const std::multimap<QString, QString> carried = carriedKeys(*window);
        EXPECT_EQ(clashes(carried), "") << window->objectName().toStdString();
        std::multimap<QString, QString> listed;
        for (const corvada::Shortcut& s : corvada::shortcuts())
            if (s.window == which)
                for (const QKeySequence& k : corvada::shortcutKeys(s)) listed.emplace(k.toString(), s.name);
        EXPECT_EQ(clashes(listed), "");
        // Keys read by the control in focus clash with none, and no shortcut carries them.
        std::erase_if(listed, [](const auto& entry) {
            return corvada::shortcutNamed(entry.second.toLatin1().constData()).readInFocus;
        });
        EXPECT_EQ(carried, listed) << window->objectName().toStdString();
    }
}

TEST(Shortcuts, ReadmeTableIsTheCodesTable) {
    QFile readme(QStringLiteral(CORVADA_SOURCE_DIR "/README.md"));
    ASSERT_TRUE(readme.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(readme.readAll());
    EXPECT_TRUE(text.contains(corvada::shortcutsMarkdown()))
        << "README.md should hold this table:\n" << corvada::shortcutsMarkdown().toStdString();
}

// What shows at once (the top row and one tab) never shares an Alt key, and a label's Alt key
// always has a control to go to.
TEST(Mnemonics, NoClashWithinWhatShowsAtOnce) {
    AppFixture app;
    app.start();
    TForm1& f = app.main();
    const auto all = f.findChildren<QWidget*>();
    for (QWidget* page : {f.TabSheet1, f.TabSheet2, f.currWorkTab}) {
        QList<QWidget*> shown;
        for (QWidget* w : all)
            if (page->isAncestorOf(w) || !f.PageControl1->isAncestorOf(w)) shown.push_back(w);
        EXPECT_EQ(clashes(mnemonics(shown)), "") << page->objectName().toStdString();
    }
    for (QWidget* dialog : std::initializer_list<QWidget*>{&app.search(), &app.description()})
        EXPECT_EQ(clashes(mnemonics(dialog->findChildren<QWidget*>())), "")
            << dialog->objectName().toStdString();
    for (const QWidget* window : std::initializer_list<const QWidget*>{&f, &app.search(), &app.description()})
        for (const QLabel* l : window->findChildren<QLabel*>()) {
            if (l->textFormat() != Qt::RichText && !QKeySequence::mnemonic(l->text()).isEmpty()) {
                EXPECT_NE(l->buddy(), nullptr) << l->objectName().toStdString();
            }
        }
}

// The Alt keys leave the words as they were.
TEST(Mnemonics, CaptionsKeepTheirWording) {
    AppFixture app;
    app.start();
    TForm1& f = app.main();
    TForm5& s = app.search();
    TForm3& d = app.description();
    const std::pair<QString, const char*> captions[] = {
        {f.Button3->text(), "Documentation"},
        {f.Button4->text(), "Faq"},
        {f.Button5->text(), "Pricing"},
        {f.Button8->text(), "About"},
        {f.controlForumbtn->text(), "Control forum"},
        {f.Label3->text(), "Forum ID:"},
        {f.Label4->text(), "Forum ID:"},
        {f.Label5->text(), "Deposit setup fee** Enter Quib Code:"},
        {f.Label6->text(), "Deposit joining fee. Enter Quib Code:"},
        {f.Label14->text(), "Show user IDs after "},
        {f.Label17->text(), "Email (optional. for notifications)"},
        {f.Label13->text(), "Enter forum credentials (editor or viewer)"},
        {f.createForumBtn->text(), "One final step to create a forum!"},
        {f.joinForumBtn->text(), "One final step to join a forum"},
        {f.ignoreUserChkbox->text(), "ignore"},
        {f.newTagBtn->text(), "New"},
        {f.Label20->text(), "Title:"},
        {f.editPostBtn->text(), "Create/Edit"},
        {f.sendPostBtn->text(), "Post!"},
        {s.caseSensitive->text(), "Case Sensitive"},
        {s.RegularExp->text(), "Regular Expression"},
        {s.rawSearch->text(), "Raw RTF (read every file)"},
        {s.Label2->text(), "Search this:"},
        {s.Search->text(), "Search"},
        {d.Label2->text(), "Give UPI ID"},
        {d.Label3->text(), "UPI ID again"},
        {d.Label8->text(), "Email (optional)"},
        {d.Button1->text(), "Create!"},
    };
    for (const auto& [shown, words] : captions) EXPECT_EQ(withoutMnemonic(shown).toStdString(), words);
    EXPECT_TRUE(f.Label12->text().startsWith(QStringLiteral("Set mi&nimum joining fee")));
}

// Tab walks the join form in reading order, out of the credential box to the Join button, and
// leaves what was typed as it was.
TEST(TabOrder, JoinFormInReadingOrderAndTheCredentialBoxLetsTabGo) {
    AppFixture app;
    app.start();
    TForm1& f = app.main();
    f.PageControl1->setCurrentWidget(f.TabSheet1);
    f.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
    EXPECT_EQ(tabWalk(f.newForumID, 7),
              (std::vector<std::string>{"creationQuibCode", "Label7", "minFees", "minHideMemberCount",
                                        "createForumBtn", "Label18", "joinForumId"}));
    EXPECT_EQ(tabWalk(f.joinForumId, 7),
              (std::vector<std::string>{"Label16", "joinQuibCode", "Label8", "joinEmailAddrs",
                                        "forumCredentials", "joinForumBtn", "Label19"}));
    f.forumCredentials->setFocus(Qt::TabFocusReason);
    QTest::keyClicks(f.forumCredentials, QStringLiteral("abc"));
    QTest::keyClick(f.forumCredentials, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), f.joinForumBtn);
    EXPECT_EQ(f.forumCredentials->toPlainText(), QStringLiteral("abc"));
    // Alt and a label's letter go to its box.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_E, Qt::AltModifier);
    EXPECT_EQ(QApplication::focusWidget(), f.forumCredentials);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F, Qt::AltModifier);
    EXPECT_EQ(QApplication::focusWidget(), f.joinForumId);
}

// The Notes tab of an open forum in Posts mode: the forum strip, the lists, the post and the
// tags, then the title row; the search window from its options to its button.
TEST(TabOrder, NotesTabAndSearchWindowInReadingOrder) {
    AppFixture app;
    app.start();
    TForm1& f = app.main();
    f.view.openForumId("SomeForumOfMine");
    f.setNotesMode(corvada::NotesMode::Posts);
    f.PageControl1->setCurrentWidget(f.currWorkTab);
    f.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
    EXPECT_EQ(tabWalk(f.RefreshLabel, 13),
              (std::vector<std::string>{"PostsOrDraftsLabel", "conversationsChkbox", "searchBtn", "postsList",
                                        "ignoreUserChkbox", "authorLabel", "currentPost", "tagsLabel",
                                        "tagsList", "newTag", "newTagBtn", "postTitle", "sendPostBtn"}));
    TForm5& s = app.search();
    s.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&s));
    EXPECT_EQ(tabWalk(s.caseSensitive, 6),
              (std::vector<std::string>{"RegularExp", "rawSearch", "searchEdit", "Search",
                                        "qt_tabwidget_tabbar", "caseSensitive"}));
}

namespace {

// From the focus start-up leaves, with each key sent to the window as the desktop sends it (the
// window hands it to whatever holds the focus): a control holds it and draws it, Ctrl+Tab and
// Ctrl+Shift+Tab change tabs, and Alt+F reaches the join form's forum id.
TEST(StartupKeys, KeysWorkFromWhereTheFocusStartsAndTheFocusIsDrawn) {
    AppFixture app;
    app.start();
    TForm1& f = app.main();
    f.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
    QWidget* start = QApplication::focusWidget();
    ASSERT_NE(start, nullptr) << "nothing holds the focus after start-up";
    EXPECT_EQ(start->window(), &f);
    // The focus is drawn from the start, before any Tab: the control looks otherwise without it.
    EXPECT_TRUE(f.testAttribute(Qt::WA_KeyboardFocusChange));
    const QImage focused = start->grab().toImage();
    (start == f.Button3 ? f.Button8 : f.Button3)->setFocus(Qt::OtherFocusReason);
    ASSERT_FALSE(start->hasFocus());
    EXPECT_NE(start->grab().toImage(), focused) << start->objectName().toStdString();
    start->setFocus(Qt::OtherFocusReason);

    QWindow* window = f.windowHandle();
    const int first = f.PageControl1->currentIndex();
    QTest::keyClick(window, Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(f.PageControl1->currentIndex(), (first + 1) % f.PageControl1->count());
    QTest::keyClick(window, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(f.PageControl1->currentIndex(), first);
    QTest::keyClick(window, Qt::Key_F, Qt::AltModifier);
    EXPECT_EQ(QApplication::focusWidget(), f.joinForumId);
    EXPECT_EQ(f.PageControl1->currentWidget(), f.TabSheet1);
}

// A document view draws a frame while it has the focus (a read-only one shows no caret).
TEST(FocusFrame, DocumentViewsShowTheFocus) {
    AppFixture app;
    app.start();
    TForm1& f = app.main();
    f.activateWindow();
    for (corvada::RichMemo* view : {f.forumDesc, f.currentPost}) {
        f.PageControl1->setCurrentWidget(f.currWorkTab->isAncestorOf(view) ? f.currWorkTab : f.TabSheet2);
        view->show();
        f.joinedForumList->setFocus();
        QApplication::processEvents();
        ASSERT_FALSE(view->hasFocus());
        const QImage without = view->grab().toImage();
        view->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
        ASSERT_TRUE(view->hasFocus()) << view->objectName().toStdString();
        const QImage with = view->grab().toImage();
        // The frame takes the highlight colour; the text area does not change.
        const QColor highlight = view->palette().color(QPalette::Active, QPalette::Highlight);
        const int middle = with.height() / 2;
        EXPECT_EQ(QColor(with.pixel(0, middle)), highlight) << view->objectName().toStdString();
        EXPECT_NE(QColor(without.pixel(0, middle)), highlight) << view->objectName().toStdString();
        EXPECT_EQ(with.pixel(with.width() / 2, with.height() / 2), without.pixel(with.width() / 2, with.height() / 2));
    }
}

}  // namespace
