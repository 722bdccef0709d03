// Behaviour of the main window itself: minimising into the tray with a limited number of
// warnings, the tray icon, the half-width create panel, the link buttons and "About".
#include <QAction>
#include <QCoreApplication>
#include <QLayout>
#include <QMenu>

#include <algorithm>
#include <charconv>

#include "app/corvadaAbout.h"
#include "app/corvadaMain.h"
#include "app/failuremessage.h"
#include "app/corvadaapplication.h"
#include "storage/programfolder.h"
#include "storage/config.h"
#include "storage/error.h"
#include "storage/textfile.h"
#include "app/userdialogs.h"
#include "platform/translation.h"

using corvada::guarded;

namespace {

constexpr int kMinimiseWarningLimit = 3;

const char* const kMinimiseWarning = QT_TRANSLATE_NOOP(
    "TForm1",
    "The application has been minimized into the system tray\nDouble click on its icon there to "
    "show it again\n\nModify value of \"showminimwarn\" to 0 inside corvada.ini then this dialog "
    "will not be shown again, from next session");

// Whole decimal number with an optional sign, as the counter file holds it.
int toInteger(const std::string& text) {
    int value = 0;
    const char* first = text.data();
    const char* last = first + text.size();
    if (first != last && *first == '+') ++first;
    const auto [end, ec] = std::from_chars(first, last, value);
    if (text.empty() || ec != std::errc() || end != last)
        throw corvada::Error(corvada::withValues(corvada::translated("TForm1", "\"%1\" is an invalid integer"), {text}));
    return value;
}

void open(const std::string& address) { corvada::dialogs().openUrl(address); }

}  // namespace

// Taskbar: Qt has no portable way to keep a shown top-level window out of the taskbar
// (Qt::Tool would do it but also changes how the window manager treats the main window). The
// window therefore keeps its taskbar entry while shown; with a tray it leaves the taskbar by
// being hidden when minimised, which is what the user sees of "not in the taskbar".

void TForm1::connectShellHandlers() {
    connect(Button3, &QPushButton::clicked, this, guarded([this] { Button3Click(); }));
    connect(Button4, &QPushButton::clicked, this, guarded([this] { Button4Click(); }));
    connect(Button5, &QPushButton::clicked, this, guarded([this] { Button5Click(); }));
    connect(Button8, &QPushButton::clicked, this, guarded([this] { Button8Click(); }));
    connect(Label18, &corvada::LinkLabel::clicked, this, guarded([this] { Label18Click(); }));
    for (corvada::LinkLabel* l : {Label7, Label8, Label19})
        connect(l, &corvada::LinkLabel::clicked, this, guarded([this] { Label7Click(); }));
    connect(balanceQuibsLabel, &corvada::LinkLabel::clicked, this,
            guarded([this] { balanceQuibsLabelClick(); }));
    connect(SysTrayIcon, &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) {
                if (reason == QSystemTrayIcon::DoubleClick)
                    corvada::runHandler([this] { SysTrayIconDblClick(); });
            });
    // Some desktops never report double clicks on tray icons; the menu keeps a way back.
    auto* menu = new QMenu(this);
    menu->addAction(tr("Show/Hide Corvada"), this,
                    guarded([this] { SysTrayIconDblClick(); }));
    // A window hidden in the tray has no close button: the menu ends the program as closing does.
    menu->addSeparator();
    menu->addAction(tr("Quit Corvada"), this, guarded([this] { close(); }))
        ->setObjectName(QStringLiteral("trayQuitAction"));
    SysTrayIcon->setContextMenu(menu);
    connect(forumDesc, &corvada::RichMemo::linkAction, this,
            guarded([this] { currentPostLinkAction(forumDesc); }));
    connect(currentPost, &corvada::RichMemo::linkAction, this,
            guarded([this] { currentPostLinkAction(currentPost); }));
    connect(forumCredentials, &QPlainTextEdit::textChanged, this,
            [this] { limitCredentialsLength(); });
}

void TForm1::limitCredentialsLength() {
    constexpr int kMax = 15000;
    const QString text = forumCredentials->toPlainText();
    if (text.size() <= kMax) return;
    forumCredentials->setPlainText(text.left(kMax));
    forumCredentials->moveCursor(QTextCursor::End);
}

void TForm1::hideIntoTray() {
    // Without a tray there would be no way back to a hidden window, so it stays minimised in
    // the taskbar instead.
    if (session().trayAvailable) hide();
}

void TForm1::FormWindowStateChange() {
    if (!(windowState() & Qt::WindowMinimized)) return;
    hideIntoTray();
    if (session().trayAvailable) SysTrayIcon->setVisible(true);
    if (countMinimiseWarning() && session().showminimwarn == 1) corvada::dialogs().message(tr(kMinimiseWarning).toStdString());
}

bool TForm1::countMinimiseWarning() {
    const std::string path = corvada::ProgramFolder(session().programFolder).minimiseCounter();
    if (!corvada::fileExists(path)) {
        // A counter that cannot be written is reported; the warning is shown all the same.
        corvada::succeededOrShown(corvada::writeTextFile(path, "0"));
        return true;
    }
    const int n = toInteger(corvada::readTextFile(path));
    if (n >= kMinimiseWarningLimit) return false;
    corvada::succeededOrShown(corvada::writeTextFile(path, std::to_string(n + 1)));
    return true;
}

void TForm1::SysTrayIconDblClick() {
    hidingFromTray_ = true;
    if (windowState() & Qt::WindowMinimized) {
        setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
        show();
        raise();
        activateWindow();
    } else {
        hideIntoTray();
        setWindowState(windowState() | Qt::WindowMinimized);
    }
    hidingFromTray_ = false;
}

void TForm1::TabSheet1Resize() {
    // Half the tab, but never narrower than the create form needs: a small window scrolls it.
    Panel11->setFixedWidth(std::max(TabSheet1->width() / 2, Panel11->layout()->minimumSize().width()));
}

void TForm1::Button3Click() { open(corvada::config().documentation); }
void TForm1::Button4Click() { open(corvada::config().faq); }
void TForm1::Button5Click() { open(corvada::config().pricing); }
void TForm1::Label18Click() { open(corvada::config().pricing); }
void TForm1::Label7Click() { open(corvada::config().paymentPage); }
void TForm1::balanceQuibsLabelClick() { open(corvada::config().paymentPage); }

void TForm1::Button8Click() {
    joinedForumList->clearSelection();
    joinedForumList->setCurrentIndex({});
    loadRtfIntoView(1, corvada::ProgramFolder(session().programFolder).welcomeDocument());
    // Reading about the program is no reason to leave the forum being read.
    if (Form2) Form2->exec();
}
