// The main window from the keyboard: the shortcuts of the shortcut table, Enter and the arrow
// keys on the lists, the labels' mnemonics and the order Tab walks.
#include <QAction>
#include <QKeyEvent>
#include <QShortcut>
#include <QTabBar>

#include "app/corvadaMain.h"
#include "app/corvadaapplication.h"
#include "app/listkeys.h"
#include "app/shortcuts.h"

using corvada::addShortcut;
using corvada::driveListByKeys;

namespace {

// The labels' Alt keys act only while their tab shows, so one pressed on another tab (Alt+F for
// the join form's forum id, right after start-up on the "Forums" tab) would do nothing. Such a
// key, once no control and no shortcut took it, shows the first tab with a box labelled with
// that letter and puts the focus in the box.
class OtherTabsMnemonics : public QObject {
public:
    OtherTabsMnemonics(QTabWidget* tabs, QObject* parent) : QObject(parent), tabs_(tabs) {}

protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (e->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(e);
            if (key->modifiers() == Qt::AltModifier && key->key() >= Qt::Key_A && key->key() <= Qt::Key_Z &&
                reachBox(QKeySequence(QKeyCombination(Qt::AltModifier, Qt::Key(key->key()))))) {
                key->accept();
                return true;
            }
        }
        return QObject::eventFilter(watched, e);
    }

private:
    bool reachBox(const QKeySequence& mnemonic) {
        for (int i = 0; i < tabs_->count(); ++i) {
            QWidget* page = tabs_->widget(i);
            if (page == tabs_->currentWidget() || !tabs_->isTabEnabled(i) || !tabs_->isTabVisible(i)) continue;
            for (QLabel* label : page->findChildren<QLabel*>()) {
                QWidget* box = label->buddy();
                if (!box || !box->isEnabled() || !label->isVisibleTo(page) || !box->isVisibleTo(page) ||
                    QKeySequence::mnemonic(label->text()) != mnemonic)
                    continue;
                tabs_->setCurrentIndex(i);
                box->setFocus(Qt::ShortcutFocusReason);
                return true;
            }
        }
        return false;
    }

    QTabWidget* tabs_;
};

}  // namespace

void TForm1::installKeyboard() {
    // Window-wide keys; the others act only while the control they stand for shows, so that in
    // Drafts mode the posts keys do nothing.
    addShortcut(this, "findAction", [this] { searchBtnClick(); });
    addShortcut(this, "quitAction", [this] { close(); });
    addShortcut(this, "helpAction", [this] { Button3Click(); });
    addShortcut(RefreshLabel, "refreshAction", [this] { RefreshLabelClick(); });
    addShortcut(postsList, "downloadPostAction", [this] { postsListDblClick(); });
    addShortcut(sendPostBtn, "publishAction", [this] {
        if (sendPostBtn->isEnabled()) sendPostBtn->click();
    });
    addShortcut(composeBtn, "composeAction", [this] { composeBtnClick(); });
    addShortcut(tagsList, "filterTagsAction", [this] { tagsLabelClick(); });
    addShortcut(ignoreUserChkbox, "toggleIgnoreAction", [this] {
        if (ignoreUserChkbox->isEnabled()) ignoreUserChkbox->click();
    });
    // The author's link acts on a double click; from the keyboard Enter or Space does it.
    connect(authorLabel, &corvada::LinkLabel::keyActivated, this,
            corvada::guarded([this] { authorLabelClick(); }));
    for (const char* name : {"keepForumOfflineAction", "exportForumAction", "markAllReadAction",
                              "replyAction", "quoteAction"})
        if (auto* action = findChild<QAction*>(QString::fromLatin1(name))) corvada::applyShortcut(action);

    // Whatever holds the focus (at start-up nothing inside the tabs does), Ctrl+Tab changes tabs.
    const auto stepTab = [this](int step) {
        const int count = PageControl1->count();
        for (int i = 1; i < count; ++i) {
            const int index = (PageControl1->currentIndex() + step * i + count) % count;
            if (PageControl1->isTabEnabled(index) && PageControl1->isTabVisible(index)) {
                PageControl1->setCurrentIndex(index);
                return;
            }
        }
    };
    addShortcut(this, "nextTabAction", [stepTab] { stepTab(1); });
    addShortcut(this, "previousTabAction", [stepTab] { stepTab(-1); });
    // The Menu key and Shift+F10 do what a right click does: the posts list's menu (set up with
    // the list), a new tag removed, a draft deleted.
    corvada::openMenuByKeys(tagsList, [this] { tagsListMouseUp(Qt::RightButton); });
    corvada::openMenuByKeys(draftsList, [this] { draftsListMouseUp(Qt::RightButton); });

    driveListByKeys(postsList, nullptr, [this] { postsListDblClick(); });
    driveListByKeys(joinedForumList, [this] { joinedForumListClick(); },
                    [this] { joinedForumListDblClick(); });
    driveListByKeys(tagsList, nullptr, [this] { tagsListDblClick(); });
    driveListByKeys(draftsList, [this] { draftsListClick(); }, [this] { draftsListClick(); });

    // Tab moves on from the multi-line boxes instead of typing a tab into them.
    forumCredentials->setTabChangesFocus(true);
    forumDesc->setTabChangesFocus(true);
    currentPost->setTabChangesFocus(true);

    for (auto [label, buddy] : std::initializer_list<std::pair<QLabel*, QWidget*>>{
             {Label3, newForumID}, {Label5, creationQuibCode}, {Label12, minFees},
             {Label14, minHideMemberCount}, {Label4, joinForumId}, {Label6, joinQuibCode},
             {Label17, joinEmailAddrs}, {Label13, forumCredentials}, {Label20, postTitle}})
        label->setBuddy(buddy);
    // Keys reach the window once its controls have passed them on.
    installEventFilter(new OtherTabsMnemonics(PageControl1, this));
}

