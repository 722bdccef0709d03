// The start-up gate of the private files and its windows, driven offscreen: the first-start
// choice and the recovery text, the unlock window (passphrase, recovery text) and changing the
// passphrase.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QAction>
#include <QMenu>
#include <QShortcut>
#include <QTest>
#include <QTimer>

#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

#include "app/corvadaMain.h"
#include "app/privacy/idlelock.h"
#include "app/userinputhold.h"
#include "app/privacy/keywindows.h"
#include "app/privacy/privacygate.h"
#include "accessibilitywalk.h"
#include "app/translations.h"
#include "appfixture.h"
#include "pseudowalk.h"
#include "storage/privatefile.h"
#include "storage/programfolder.h"
#include "support/recordingdialogs.h"
#include "support/tempdir.h"

using namespace corvada;
using corvada::test::filesUnder;
using corvada::test::guiApp;
using corvada::test::TempDir;

namespace {

// Every gate call, window and protectFolder call in this file takes this one fixed cost source, so
// a folder protected in setup is read back by the windows with the same cost.
const Argon2CostSource kQuick = [] { return Argon2Cost{1, 1024}; };

// Runs each step on the modal window up at the time, in order, one step per tick; a step that
// leaves its window open hands the same window to the next one. Steps left over fail the test.
class ModalScript {
public:
    // The timer ticks every 10 ms from the moment the script is built. While a modal window runs
    // its own event loop, these ticks are what let the test act before the call that opened the
    // window has returned.
    explicit ModalScript(std::vector<std::function<void(QWidget*)>> steps) : steps_(std::move(steps)) {
        timer_.setInterval(10);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            // A tick does nothing between windows or after the last step. A step that leaves its
            // window visible gets that same window handed to the following step on a later tick.
            if (!modal || !modal->isVisible() || next_ >= steps_.size()) return;
            // The index moves on before the step runs, so a step that stops early on a failed
            // ASSERT still counts as done and is never retried.
            steps_[next_++](modal);
        });
        timer_.start();
    }
    // The check runs when the script goes out of scope. A scope that ends before the gate or lock
    // call returns would report steps left over.
    ~ModalScript() { EXPECT_EQ(next_, steps_.size()) << "steps left over"; }

private:
    std::vector<std::function<void(QWidget*)>> steps_;
    size_t next_ = 0;
    QTimer timer_;
};

template <class T>
T* child(QWidget* window, const char* name) {
    // On a missing control this records a non-fatal failure naming it and still returns null to
    // the caller.
    T* found = window->findChild<T*>(QString::fromLatin1(name));
    EXPECT_TRUE(found) << name;
    return found;
}

// setText replaces the whole text at once and emits textChanged, not textEdited. The window checks
// these tests rely on (strength, mismatch) must therefore react to textChanged.
void typeInto(QWidget* window, const char* name, const QString& text) { child<QLineEdit>(window, name)->setText(text); }

class KeyWindowsTest : public ::testing::Test {
protected:
    // guiApp is called first so a QApplication exists before any window. The vault is forced
    // unprotected so no key from an earlier test is present.
    void SetUp() override {
        guiApp();
        std::filesystem::create_directories(home.file("data"));
        PrivateKeyVault::setUnprotected();
    }
    // The vault is reset again after each test, because the gate tests leave it unlocked.
    void TearDown() override { PrivateKeyVault::setUnprotected(); }

    std::string folder() const { return home.path(); }
    // The key the vault holds now.
    std::string vaultKey() const {
        // The buffer has the vault's key size. An empty string means copyKey found nothing to
        // copy, which then compares unequal to any real key.
        unsigned char bytes[PrivateKeyVault::kKeySize];
        if (!PrivateKeyVault::copyKey(bytes)) return {};
        return std::string(reinterpret_cast<const char*>(bytes), sizeof bytes);
    }
    // A passphrase folder made without the windows; its key's recovery text.
    std::string protectWith(const std::string& passphrase) {
        std::optional<LocalKey> key;
        // The folder is protected directly, with no window and with the same quick cost, so the
        // unlock tests start from an existing key file.
        EXPECT_TRUE(protectFolder(folder(), {false, passphrase, kQuick(), ""}, &key).ok());
        return recoveryText(*key);
    }

    TempDir home;
    test::RecordingDialogs dialogs;
};

// Step one checks the choice window's refusals: a short passphrase, then a repeat that differs
// only in its last letter's case, each leaving continue disabled. Step two checks that the
// recovery window stays open on reject, copies to the clipboard, and only enables continue once
// keptCheck is ticked.
TEST_F(KeyWindowsTest, FirstStartChoosesAPassphraseAndShowsTheRecoveryTextOnce) {
    QString shownText;
    ModalScript script({
        [](QWidget* w) {
            ASSERT_EQ(w->objectName(), "keyChoiceWindow");
            auto* passphrase = child<QRadioButton>(w, "passphraseChoice");
            passphrase->setChecked(true);
            auto* next = child<QPushButton>(w, "continueButton");
            typeInto(w, "newPassphraseEdit", "short");
            EXPECT_FALSE(next->isEnabled());
            EXPECT_TRUE(child<QLabel>(w, "strengthLabel")->text().startsWith("Too short"));
            typeInto(w, "newPassphraseEdit", "a long enough passphrase");
            typeInto(w, "newPassphraseAgainEdit", "a long enough passphrasE");
            EXPECT_FALSE(next->isEnabled());
            EXPECT_TRUE(child<QLabel>(w, "strengthLabel")->text().contains("differ"));
            typeInto(w, "newPassphraseAgainEdit", "a long enough passphrase");
            ASSERT_TRUE(next->isEnabled());
            next->click();
        },
        [&shownText](QWidget* w) {
            ASSERT_EQ(w->objectName(), "recoveryTextWindow");
            auto* next = child<QPushButton>(w, "continueButton");
            EXPECT_FALSE(next->isEnabled());
            // Escape does not skip the text before it is kept.
            static_cast<QDialog*>(w)->reject();
            EXPECT_TRUE(w->isVisible());
            child<QPushButton>(w, "copyButton")->click();
            shownText = child<QPlainTextEdit>(w, "recoveryTextView")->toPlainText();
            EXPECT_EQ(QApplication::clipboard()->text(), shownText);
            child<QCheckBox>(w, "keptCheck")->click();
            ASSERT_TRUE(next->isEnabled());
            next->click();
        },
    });
    // This call blocks while the script drives both windows, and it returns only after the second
    // step clicks continue.
    ASSERT_EQ(openPrivateFiles(folder(), kQuick), GateOutcome::Opened);
    EXPECT_EQ(PrivateKeyVault::state(), PrivacyState::Unlocked);
    EXPECT_EQ(folderProtection(folder()), FolderProtection::Passphrase);
    // The text shown is the key now in the vault, and the passphrase typed opens the key file.
    std::optional<LocalKey> fromText, fromFile;
    ASSERT_TRUE(keyFromRecoveryText(shownText.toStdString(), &fromText).ok());
    // The recovery text decodes to exactly the bytes the vault now holds, compared over
    // kLocalKeySize bytes.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(fromText->data()), kLocalKeySize), vaultKey());
    ASSERT_TRUE(unlockWithPassphrase(folder(), "a long enough passphrase", &fromFile).ok());
    EXPECT_TRUE(*fromFile == *fromText);
}

TEST_F(KeyWindowsTest, QuittingTheChoiceLeavesTheFolderAsItWas) {
    // The file list is taken before the gate, so anything quitting might write would show up as a
    // difference.
    const auto before = filesUnder(folder());
    ModalScript script({[](QWidget* w) {
        ASSERT_EQ(w->objectName(), "keyChoiceWindow");
        child<QPushButton>(w, "quitButton")->click();
    }});
    EXPECT_EQ(openPrivateFiles(folder(), kQuick), GateOutcome::Quit);
    // Quitting leaves no key in the vault; the state stays Unprotected.
    EXPECT_EQ(PrivateKeyVault::state(), PrivacyState::Unprotected);
    EXPECT_EQ(filesUnder(folder()), before);
}

TEST_F(KeyWindowsTest, UnlockWindowRefusesAWrongPassphraseAndOpensWithTheRightOne) {
    protectWith("the right passphrase");
    // The snapshot is taken after protection, so it holds the key file. A refused attempt and a
    // successful unlock must both leave it untouched.
    const auto before = filesUnder(folder());
    ModalScript script({
        [](QWidget* w) {
            ASSERT_EQ(w->objectName(), "unlockWindow");
            typeInto(w, "passphraseEdit", "the wrong passphrase");
            child<QPushButton>(w, "unlockButton")->click();
        },
        [&before, this](QWidget* w) {
            // Still open, saying why, with nothing unlocked or changed.
            ASSERT_EQ(w->objectName(), "unlockWindow");
            EXPECT_TRUE(child<QLabel>(w, "problemLabel")->text().contains("does not open"));
            EXPECT_EQ(PrivateKeyVault::state(), PrivacyState::Unprotected);
            EXPECT_EQ(filesUnder(folder()), before);
            typeInto(w, "passphraseEdit", "the right passphrase");
            child<QPushButton>(w, "unlockButton")->click();
        },
    });
    ASSERT_EQ(openPrivateFiles(folder(), kQuick), GateOutcome::Opened);
    EXPECT_EQ(PrivateKeyVault::state(), PrivacyState::Unlocked);
    EXPECT_EQ(filesUnder(folder()), before);
}

TEST_F(KeyWindowsTest, RecoveryTextOpensAForgottenPassphraseFolderUnderANewPassphrase) {
    const std::string text = protectWith("forgotten passphrase");
    // The first step does not check the window's name; it only switches the unlock window into its
    // recovery form.
    ModalScript script({
        [](QWidget* w) { child<QPushButton>(w, "useRecoveryButton")->click(); },
        [](QWidget* w) {
            EXPECT_FALSE(child<QLineEdit>(w, "passphraseEdit")->isVisible());
            // A text too short to decode must be refused in the window rather than closing it.
            child<QPlainTextEdit>(w, "recoveryTextEdit")->setPlainText("ABCDE-FGHJK");
            typeInto(w, "newPassphraseEdit", "brand new passphrase");
            typeInto(w, "newPassphraseAgainEdit", "brand new passphrase");
            child<QPushButton>(w, "unlockButton")->click();
        },
        [&text](QWidget* w) {
            EXPECT_TRUE(child<QLabel>(w, "problemLabel")->text().contains("not 70"));
            // The full text lowercased is accepted, so decoding ignores letter case.
            child<QPlainTextEdit>(w, "recoveryTextEdit")->setPlainText(QString::fromStdString(text).toLower());
            child<QPushButton>(w, "unlockButton")->click();
        },
    });
    ASSERT_EQ(openPrivateFiles(folder(), kQuick), GateOutcome::Opened);
    EXPECT_EQ(PrivateKeyVault::state(), PrivacyState::Unlocked);
    std::optional<LocalKey> key;
    // After recovery the folder answers only to the new passphrase; the old one now gives
    // WrongPassphrase.
    EXPECT_EQ(unlockWithPassphrase(folder(), "forgotten passphrase", &key).problem, ProtectionProblem::WrongPassphrase);
    ASSERT_TRUE(unlockWithPassphrase(folder(), "brand new passphrase", &key).ok());
}

TEST_F(KeyWindowsTest, AFolderWhoseKeyFileIsGoneAsksForTheRecoveryTextAtOnce) {
    const std::string text = protectWith("passphrase one");
    // With the key file gone, the gate opens the unlock window straight in recovery form, with no
    // button to switch to it.
    std::filesystem::remove(home.file("data/localkey.txt"));
    ModalScript script({[&text](QWidget* w) {
        ASSERT_EQ(w->objectName(), "unlockWindow");
        EXPECT_TRUE(child<QLabel>(w, "unlockIntro")->text().contains("missing"));
        EXPECT_FALSE(child<QPushButton>(w, "useRecoveryButton")->isVisible());
        child<QPlainTextEdit>(w, "recoveryTextEdit")->setPlainText(QString::fromStdString(text));
        // Here passphraseChoice picks how the recovered folder is protected again, and the folder
        // ends passphrase-protected under the new text.
        child<QRadioButton>(w, "passphraseChoice")->setChecked(true);
        typeInto(w, "newPassphraseEdit", "passphrase two!");
        typeInto(w, "newPassphraseAgainEdit", "passphrase two!");
        child<QPushButton>(w, "unlockButton")->click();
    }});
    ASSERT_EQ(openPrivateFiles(folder(), kQuick), GateOutcome::Opened);
    EXPECT_EQ(folderProtection(folder()), FolderProtection::Passphrase);
}

TEST_F(KeyWindowsTest, ChangePassphraseRefusesAWrongCurrentOneWithNothingChanged) {
    protectWith("old passphrase");
    const auto before = filesUnder(folder());
    // The window is used without exec, so each click runs the change synchronously and its outcome
    // is checked right away.
    ChangePassphraseWindow window(folder(), kQuick);
    window.oldPassphraseEdit->setText("not the old one");
    window.homeBox->passphraseEdit->setText("new passphrase");
    window.homeBox->passphraseAgainEdit->setText("new passphrase");
    window.changeButton->click();
    // A wrong current passphrase is reported in problemLabel and changes no file.
    EXPECT_TRUE(window.problemLabel->text().contains("nothing was changed"));
    EXPECT_EQ(filesUnder(folder()), before);

    window.oldPassphraseEdit->setText("old passphrase");
    window.changeButton->click();
    EXPECT_EQ(window.result(), QDialog::Accepted);
    std::optional<LocalKey> key;
    EXPECT_TRUE(unlockWithPassphrase(folder(), "new passphrase", &key).ok());
    // Over both clicks exactly one message reaches the recorded dialogs.
    EXPECT_EQ(dialogs.messages().size(), 1u);
}

// In the mirrored pseudo-translation every window of the key's life is mirrored, reaches every
// text through translation without cutting one, and names each control for screen readers.
TEST_F(KeyWindowsTest, WindowsAreTranslatedMirroredAndNamed) {
    protectWith("some passphrase");
    // The pseudo-translation is installed before the windows are built, so their texts and
    // direction come from it. It is set back to English at the end so later tests see English.
    installTranslations("ar_XB");
    KeyChoiceWindow choice(true);
    RecoveryTextWindow text(QStringLiteral("ABCDE-FGHJK"));
    UnlockWindow unlock(folder(), UnlockWindow::Mode::Passphrase, false, kQuick);
    // The recovery-form window is built alongside the passphrase one, so both layouts of
    // UnlockWindow are walked.
    UnlockWindow recovery(folder(), UnlockWindow::Mode::Recovery, true, kQuick, QStringLiteral("[x]"));
    ChangePassphraseWindow change(folder(), kQuick);
    change.homeBox->passphraseEdit->setText(QStringLiteral("x"));  // the strength hint shows
    for (QDialog* w : std::initializer_list<QDialog*>{&choice, &text, &unlock, &recovery, &change}) {
        w->show();
        QApplication::processEvents();
        const std::string name = w->objectName().toStdString();
        EXPECT_TRUE(w->isRightToLeft()) << name;
        // The recovery text is data, and reads left to right in any language.
        test::expectClean(test::walk(w, {QStringLiteral("recoveryTextView")}), name.c_str());
        const std::vector<std::string> faults = test::accessibilityFaults(w);
        EXPECT_TRUE(faults.empty()) << name << ": " << (faults.empty() ? "" : faults.front());
        w->hide();
    }
    // The recovery text view keeps left-to-right even inside a mirrored window.
    EXPECT_FALSE(text.recoveryTextView->isRightToLeft());
    installTranslations("en");
}

// The main window started on a passphrase folder whose key is in the vault, with the welcome
// document in view.
class LockTest : public ::testing::Test {
protected:
    // Each lock test starts unlocked on a protected home with the welcome document loaded.
    void SetUp() override {
        app.start();
        std::optional<LocalKey> key;
        // The key returned by protectFolder is put in the vault directly, as if the user had just
        // unlocked.
        ASSERT_TRUE(protectFolder(app.home.path(), {false, "lock passphrase", kQuick(), ""}, &key).ok());
        PrivateKeyVault::unlock(key->data());
        app.main().loadRtfIntoView(2, ProgramFolder(app.home.path()).welcomeDocument());
        // A non-empty document is required so that its clearing by a lock can be seen.
        ASSERT_FALSE(app.main().currentPost->toPlainText().isEmpty());
    }
    void TearDown() override { PrivateKeyVault::setUnprotected(); }

    // The steps the unlock window gets while locked: what the lock left, then the passphrase.
    std::vector<std::function<void(QWidget*)>> unlockSteps(bool* sawLocked) {
        // The single step records, at the moment the unlock window shows, whether the lock really
        // happened: vault locked, main window hidden, document cleared and idle watch stopped. It
        // then unlocks with the right passphrase.
        return {[this, sawLocked](QWidget* w) {
            ASSERT_EQ(w->objectName(), "unlockWindow");
            *sawLocked = PrivateKeyVault::state() == PrivacyState::Locked && !app.main().isVisible() &&
                         app.main().currentPost->toPlainText().isEmpty() && !app.main().idleWatch()->counting();
            typeInto(w, "passphraseEdit", "lock passphrase");
            child<QPushButton>(w, "unlockButton")->click();
        }};
    }

    test::AppFixture app;
};

TEST_F(LockTest, TrayLockClosesTheDocumentAndTheWindowComesBackOnUnlock) {
    auto* lock = app.main().findChild<QAction*>(QStringLiteral("trayLockAction"));
    ASSERT_TRUE(lock);
    ASSERT_TRUE(app.main().findChild<QShortcut*>(QStringLiteral("lockAction")));
    bool sawLocked = false;
    {
        // The script lives in this block so its leftover-steps check runs right after trigger
        // returns.
        ModalScript script(unlockSteps(&sawLocked));
        lock->trigger();
    }
    EXPECT_TRUE(sawLocked);
    EXPECT_EQ(PrivateKeyVault::state(), PrivacyState::Unlocked);
    EXPECT_TRUE(app.main().isVisible());
    // Unlocking shows the window again but does not reload the document the lock cleared.
    EXPECT_TRUE(app.main().currentPost->toPlainText().isEmpty());
    EXPECT_TRUE(app.main().idleWatch()->counting());
}

TEST_F(LockTest, IdleTimeLocksAndInputPutsItOff) {
    // With a 300 ms limit, the loop below spans about 600 ms. It only stays unlocked if each mouse
    // move restarts the idle count.
    app.main().setLockAfter(std::chrono::milliseconds(300));
    // Input keeps the window unlocked past the idle time...
    for (int i = 0; i < 6; ++i) {
        QTest::qWait(100);
        QMouseEvent move(QEvent::MouseMove, QPointF(5, 5 + i), QPointF(5, 5 + i), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        // The event goes straight to the document's viewport, as real mouse input would reach it.
        QCoreApplication::sendEvent(app.main().currentPost->viewport(), &move);
    }
    EXPECT_EQ(PrivateKeyVault::state(), PrivacyState::Unlocked);
    // ...and without it the lock comes.
    bool sawLocked = false;
    ModalScript script(unlockSteps(&sawLocked));
    // Without input the lock must come and the script unlock it again, all within 5 seconds.
    EXPECT_TRUE(QTest::qWaitFor([&] { return sawLocked && PrivateKeyVault::state() == PrivacyState::Unlocked; }, 5000));
    EXPECT_TRUE(app.main().isVisible());
}

TEST_F(LockTest, NoIdleLockWhileTheExternalEditorRuns) {
    app.main().setLockAfter(std::chrono::milliseconds(200));
    {
        // The editor's run holds the window's input: no key or mouse event reaches the watch.
        const UserInputHold hold;
        // 700 ms is well past the 200 ms limit, so any idle lock during the hold would show here.
        QTest::qWait(700);
        EXPECT_EQ(PrivateKeyVault::state(), PrivacyState::Unlocked);
    }
    bool sawLocked = false;
    ModalScript script(unlockSteps(&sawLocked));
    // Once the hold is released, the idle count runs again and the usual lock-and-unlock cycle
    // completes.
    EXPECT_TRUE(QTest::qWaitFor([&] { return sawLocked && PrivateKeyVault::state() == PrivacyState::Unlocked; }, 5000))
        << "once the editor has ended, idleness locks again";
}

TEST_F(LockTest, NothingToLockWithoutAKeyInTheVault) {
    PrivateKeyVault::setUnprotected();
    // With no key in the vault, a lock request leaves everything as it was: state, document and
    // visible window.
    app.main().lockPrivateFiles();
    EXPECT_EQ(PrivateKeyVault::state(), PrivacyState::Unprotected);
    EXPECT_FALSE(app.main().currentPost->toPlainText().isEmpty());
    EXPECT_TRUE(app.main().isVisible());
}

}  // namespace
