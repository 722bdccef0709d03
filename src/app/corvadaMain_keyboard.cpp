// The main window from the keyboard: the shortcuts of the shortcut table, Enter and the arrow
// keys on the lists, the labels' mnemonics and the order Tab walks.
#include <QAction>
#include <QShortcut>

#include "app/corvadaMain.h"
#include "app/corvadaapplication.h"
#include "app/listkeys.h"
#include "app/shortcuts.h"

using corvada::addShortcut;
using corvada::driveListByKeys;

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
}
