// Start-up of the main window: the fixed sequence run at creation, the step it posts to itself
// for the event loop, and the clean-up at the end.
#include <QCoreApplication>
#include <QTabBar>
#include <QSystemTrayIcon>

#include "app/corvadaAbout.h"
#include "app/corvadaMain.h"
#include "app/failuremessage.h"
#include "app/startupevent.h"
#include "net/proxysettings.h"
#include "platform/machineidentity.h"
#include "storage/programfolder.h"
#include "storage/config.h"
#include "storage/textfile.h"
#include "app/userdialogs.h"
#include "drafts/editorcopy.h"
#include "storage/workspace.h"

void TForm1::FormCreate() {
    session_.programFolder = corvada::programFolder();
    if (session_.programFolder.empty() || session_.programFolder.back() != '/') session_.programFolder += '/';

    view.openForumId("defaults");
    session_.trayAvailable = QSystemTrayIcon::isSystemTrayAvailable();
    if (session_.trayAvailable) SysTrayIcon->setVisible(true);

    enterScratchPadMode();
    currentPostTitleEtc->setText(
        tr("Scratch pad mode. Select a forum from the 'Forum tab' for actual work"));

    const std::string iniPath = session_.programFolder + "corvada.ini";
    if (!corvada::fileExists(iniPath)) {
        // No configuration was read, so the built-in web site is the one to name.
        corvada::dialogs().message(
            tr("Critical error. Important file: corvada.ini is missing\nDownload the full archive of "
               "the Corvada client application\nfrom %1")
                .arg(QString::fromStdString(corvada::defaultConfig().webSite))
                .toStdString());
        // main() sees this and returns without running the event loop. QCoreApplication::exit
        // is no use here: with no loop running yet it would make every later loop return at once.
        terminateRequested_ = true;
        return;
    }

    corvada::protectWorkspace(session_.programFolder);
    corvada::createWorkspace(session_.programFolder);
    // The configuration is read only in the next step, so the welcome placeholder links the
    // built-in web site.
    // A placeholder that cannot be written is reported; start-up goes on without it.
    corvada::succeededOrShown(
        corvada::ensureWelcomeDocument(session_.programFolder, corvada::defaultConfig().webSite));

    const corvada::Config cfg = corvada::readConfigFile(iniPath);
    corvada::setConfig(cfg);
    corvada::watchProxySettings(iniPath);
    session_.editorPath = cfg.editorPath;
    session_.gatewayPrefix = cfg.gatewayPrefix;
    session_.showminimwarn = cfg.showminimwarn;
    applyConfiguredTexts();
    installPrivacyLock(cfg.lockAfterMinutes);

    const std::string counter = corvada::ProgramFolder(session_.programFolder).minimiseCounter();
    if (session_.showminimwarn == 1 && corvada::fileExists(counter)) corvada::deleteFile(counter);

    session_.uhash = corvada::computeMachineIdentity();

    // Drafts whose editor was open when the program was killed get their copy sealed back
    // (before the index looks them over). Needs the folder's key in memory.
    std::vector<std::string> failures;
    corvada::sealBackLeftEditorCopies(session_.programFolder, &failures);
    for (const std::string& failure : failures) corvada::dialogs().message(failure);
    searchIndex();  // starts checking the search index while the window comes up
    startBackgroundRefresh(cfg.refreshMinutes);
    refreshForumList();
    PageControl1->setCurrentWidget(TabSheet2);
    QCoreApplication::postEvent(this, new QEvent(corvada::kDeferredStartupEvent));
}

void TForm1::deferredStartupStep() {
    hide();
    loadRtfIntoView(1, corvada::ProgramFolder(session_.programFolder).welcomeDocument());
    if (Form2) Form2->exec();
    show();
    // The focus starts on the tabs and shows from the start, not only once Tab has been pressed:
    // a member working by keyboard sees where the keys go, and the arrows change tabs at once.
    setAttribute(Qt::WA_KeyboardFocusChange);
    PageControl1->tabBar()->setFocus(Qt::TabFocusReason);
}

void TForm1::FormDestroy() { view.forum.clearNewTags(); }
