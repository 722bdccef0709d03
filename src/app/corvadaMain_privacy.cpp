// The private files' lock in the main window: "Lock" in the tray menu and by key, the lock after
// an idle time, the way back through the unlock window, and "Change passphrase…".
#include <QAction>
#include <QApplication>
#include <QMenu>

#include "app/corvadaMain.h"
#include "app/corvadaapplication.h"
#include "app/privacy/idlelock.h"
#include "app/privacy/keywindows.h"
#include "app/privacy/privacygate.h"
#include "app/searchForums.h"
#include "app/backgroundrefresher.h"
#include "app/shortcuts.h"
#include "app/userinputhold.h"
#include "search/searchservice.h"
#include "storage/config.h"
#include "storage/privatefile.h"

namespace {

corvada::Argon2CostSource measuredCost() {
    return [] { return corvada::measureArgon2Cost(); };
}

}  // namespace

void TForm1::installPrivacyLock(int lockAfterMinutes) {
    idleWatch_ = new corvada::IdleWatch(this);
    connect(idleWatch_, &corvada::IdleWatch::idle, this, corvada::guarded([this] {
                // Input is held while the external editor runs: the member is at work there, and
                // its copy could not be sealed back into a locked folder.
                if (corvada::UserInputHold::active()) idleWatch_->resume();
                else lockPrivateFiles();
            }));
    setLockAfter(std::chrono::minutes(lockAfterMinutes));
    corvada::addShortcut(this, "lockAction", [this] { lockPrivateFiles(); });

    QMenu* menu = SysTrayIcon->contextMenu();
    QAction* quit = findChild<QAction*>(QStringLiteral("trayQuitAction"));
    if (!menu || !quit) return;
    auto* lock = new QAction(tr("Lock"), menu);
    lock->setObjectName(QStringLiteral("trayLockAction"));
    connect(lock, &QAction::triggered, this, corvada::guarded([this] { lockPrivateFiles(); }));
    auto* change = new QAction(tr("Change passphrase…"), menu);
    change->setObjectName(QStringLiteral("trayChangePassphraseAction"));
    connect(change, &QAction::triggered, this, corvada::guarded([this] { changePassphraseClick(); }));
    menu->insertAction(quit, lock);
    menu->insertAction(quit, change);
    menu->insertSeparator(quit);
    // Offered only where they do something: a key in memory, a key file to rewrap.
    connect(menu, &QMenu::aboutToShow, this, [this, lock, change] {
        lock->setEnabled(corvada::PrivateKeyVault::state() == corvada::PrivacyState::Unlocked);
        change->setVisible(corvada::folderProtection(session_.programFolder) == corvada::FolderProtection::Passphrase);
    });
}

void TForm1::setLockAfter(std::chrono::milliseconds idle) {
    if (idleWatch_) idleWatch_->setIdleAfter(idle);
}

void TForm1::lockPrivateFiles() {
    if (locked_ || corvada::PrivateKeyVault::state() != corvada::PrivacyState::Unlocked) return;
    locked_ = true;
    idleWatch_->pause();
    // The work behind the window stops before the key goes, so none of it meets a locked vault
    // halfway through a file.
    if (refresher_) refresher_->start(0);
    backgroundStatus_.stop();
    if (Form5) {
        Form5->setSearchService(nullptr);
        Form5->hide();
    }
    searchIndex_.reset();
    clearShownPost();
    currentPost->clear();
    forumDesc->clear();
    currentPostTitleEtc->clear();
    draftsList->clearSelection();
    joinedForumList->clearSelection();
    corvada::PrivateKeyVault::lock();
    const bool wasShown = isVisible();
    hide();

    const corvada::GateOutcome unlocked = corvada::unlockAgain(session_.programFolder, measuredCost());
    locked_ = false;
    if (unlocked == corvada::GateOutcome::Quit) {
        close();
        return;
    }
    searchIndex();
    if (refresher_) refresher_->start(corvada::config().refreshMinutes);
    if (wasShown || !session_.trayAvailable) show();
    idleWatch_->resume();
}

void TForm1::changePassphraseClick() {
    if (corvada::folderProtection(session_.programFolder) != corvada::FolderProtection::Passphrase) return;
    corvada::ChangePassphraseWindow window(session_.programFolder, measuredCost(), this);
    window.exec();
}
