// Window frame of the main window: the top row of buttons, the three tabs, the tray icon and
// the "Forums" tab. The other two tabs are built in their own files.
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "app/artwork.h"
#include "app/corvadaMain.h"
#include "app/layouthelpers.h"
#include "app/uitext.h"
#include "storage/config.h"

using corvada::setHint;
using corvada::uiText;

namespace {

// Makes a top-row button with its objectName set for the tests, its hint set through setHint and a
// pointing-hand cursor; callers that want an ordinary button cursor unset it afterwards.
QPushButton* linkButton(QWidget* parent, const char* name, const QString& caption, const QString& hint) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromUtf8(name));
    setHint(b, hint);
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

// The page has no parent here; addTab in buildLayout reparents it to PageControl1, which then owns
// it.
QWidget* page(const char* name) {
    auto* w = new QWidget;
    w->setObjectName(QString::fromUtf8(name));
    return w;
}

}  // namespace

// The order matters: the three pages must exist before the tab builders lay out into them, and
// applyConfiguredTexts dereferences Label16 and joinEmailAddrs, so it runs only after
// buildCreateJoinTab has created them.
void TForm1::buildLayout() {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Corvada"));
    setWindowIcon(corvada::appIcon());

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(6, 6, 6, 6);
    root->setSpacing(4);
    root->addWidget(buildTopRow());

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    TabSheet1 = page("TabSheet1");
    TabSheet2 = page("TabSheet2");
    currWorkTab = page("currWorkTab");
    PageControl1->addTab(TabSheet1, tr("Create/Join"));
    PageControl1->addTab(TabSheet2, tr("Forums"));
    PageControl1->addTab(currWorkTab, tr("Notes"));
    // Stretch factor 1 gives the tabs all spare height, so the top row and the status line keep
    // their natural heights.
    root->addWidget(PageControl1, 1);
    PageControl1->setAccessibleName(tr("Sections"));

    // What runs behind the window, on one quiet line with a way to stop it.
    auto* status = new QHBoxLayout;
    backgroundStatusLabel = new QLabel(this);
    backgroundStatusLabel->setObjectName(QStringLiteral("backgroundStatusLabel"));
    stopBackgroundLabel = new corvada::LinkLabel(tr("Stop"), this);
    stopBackgroundLabel->setObjectName(QStringLiteral("stopBackgroundLabel"));
    stopBackgroundLabel->setFocusPolicy(Qt::TabFocus);
    status->addWidget(backgroundStatusLabel, 1);
    status->addWidget(stopBackgroundLabel);
    root->addLayout(status);
    // Stop reaches the running work only through backgroundStatus_; the label itself holds no
    // state.
    connect(stopBackgroundLabel, &corvada::LinkLabel::clicked, this, [this] { backgroundStatus_.stop(); });
    // Every begin, progress or finish reported to backgroundStatus_ redraws the line through this
    // callback, and the direct call after it shows the initial state before anything has reported.
    backgroundStatus_.changed = [this] { showBackgroundStatus(); };
    showBackgroundStatus();

    buildCreateJoinTab();
    buildForumsTab();
    buildNotesTab();
    applyConfiguredTexts();
    // 749 by 622 is the designed size handed to fitOnPrimaryScreen once every tab is filled.
    corvada::fitOnPrimaryScreen(this, QSize(749, 622));
}

QWidget* TForm1::buildTopRow() {
    auto* row = new QWidget(this);
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    controlForumbtn = linkButton(row, "controlForumbtn", tr("&Control forum"),
                                 tr("Creators can stop/restart membership\r\nand also pause/resume the "
                                    "forum.\r\nClicking here will open a web page"));
    // Control forum and Save credential texts act as ordinary buttons, so the pointing hand from
    // linkButton is removed; both start hidden, and by the header's convention tests check them
    // with isHidden.
    controlForumbtn->unsetCursor();
    controlForumbtn->hide();
    h->addWidget(controlForumbtn);
    saveCredentialsBtn = linkButton(row, "saveCredentialsBtn", tr("Save credential te&xts…"),
                                    tr("Writes the texts that let new members join this forum\r\nto a "
                                       "folder you choose"));
    saveCredentialsBtn->setAccessibleName(tr("Save credential texts"));
    saveCredentialsBtn->unsetCursor();
    saveCredentialsBtn->hide();
    h->addWidget(saveCredentialsBtn);
    // The stretch pushes the four help buttons to the right edge while the two hidden buttons stay
    // on the left.
    h->addStretch(1);
    Button3 = linkButton(row, "Button3", tr("&Documentation"), tr("Do read the documentation at least once"));
    Button4 = linkButton(row, "Button4", tr("Fa&q"),
                         tr("Read our extensive FAQ. It should answer all your questions"));
    Button5 = linkButton(row, "Button5", tr("&Pricing"), tr("Our pricing is very affordable!"));
    Button8 = linkButton(row, "Button8", tr("&About"),
                         tr("This will give a brief idea of who we are\r\nand it will also take you to "
                            "your own notes here"));
    for (QPushButton* b : {Button3, Button4, Button5, Button8}) h->addWidget(b);
    return row;
}

void TForm1::createTrayIcon() {
    SysTrayIcon = new QSystemTrayIcon(corvada::trayIcon(), this);
    SysTrayIcon->setObjectName(QStringLiteral("SysTrayIcon"));
    showTrayCount();
}

void TForm1::showTrayCount() {
    // Returns quietly while the tray icon does not exist yet, since the count is taken from
    // joined_ and not from the icon.
    if (!SysTrayIcon) return;
    const int total = joined_.totalNewPosts();
    QString hint = tr("Dbl click to Show/Hide Corvada");
    // With total 3 the hint reads "Dbl click to Show/Hide Corvada" then, on a second line, the
    // plural form of "3 new post(s)" chosen by %n; with 0 or less only the first line remains.
    if (total > 0) hint += QLatin1Char('\n') + tr("%n new post(s)", nullptr, total);
    SysTrayIcon->setToolTip(hint);
}

void TForm1::buildForumsTab() {
    auto* h = new QHBoxLayout(TabSheet2);
    h->setContentsMargins(4, 4, 4, 4);
    h->setSpacing(0);
    joinedForumList = new corvada::ForumListView(TabSheet2);
    joinedForumList->setObjectName(QStringLiteral("joinedForumList"));
    setHint(joinedForumList,
            tr("List of forums you have created/joined\r\nDouble-click to select it (will refresh "
               "too)\r\nClick to see local description"));
    // The list keeps 170 pixels unless Splitter1, which is given the list and the Left side,
    // changes its width.
    joinedForumList->setFixedWidth(170);
    forumDesc = new corvada::RichMemo(TabSheet2);
    forumDesc->setObjectName(QStringLiteral("forumDesc"));
    forumDesc->setReadOnly(true);
    joinedForumList->setAccessibleName(tr("Forums"));
    forumDesc->setAccessibleName(tr("Forum description"));
    setHint(forumDesc, tr("Description of the selected forum (This is readonly)"));
    Splitter1 = new corvada::SplitterBar(joinedForumList, corvada::SplitterBar::Side::Left, TabSheet2);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    h->addWidget(joinedForumList);
    h->addWidget(Splitter1);
    // Stretch factor 1 lets the read-only description take all the width the list and the splitter
    // leave.
    h->addWidget(forumDesc, 1);
}

// Hints that name configured addresses; refreshed once the configuration has been read.
void TForm1::applyConfiguredTexts() {
    // The configured support address and veilmail value fill the %1 of these two hints, so they
    // show what the configuration held when this ran.
    const corvada::Config& c = corvada::config();
    setHint(Label16,
            tr("Descriptions should be clear on what\r\nthe forum does and how much it costs\r\nto "
               "join. If you are not happy, you should \r\nNOT join the forum. Report bad forums\r\nto "
               "%1 ")
                .arg(QString::fromStdString(c.supportEmail)));
    setHint(joinEmailAddrs,
            tr("Use %1 for a free email alias").arg(QString::fromStdString(c.veilmail)));
}
