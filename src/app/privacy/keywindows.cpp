/*
 * Qt windows for the local key that seals the private files. KeyHomeBox lets the member pick the
 * keyring or a master passphrase, shows a strength hint and emits changed on every edit; each
 * window that holds one enables its main button from isComplete. KeyChoiceWindow wraps the box for
 * the first choice. RecoveryTextWindow shows the recovery text and will not close until the member
 * ticks that it is kept. UnlockWindow opens the key by passphrase or by recovery text plus a new
 * home, and ChangePassphraseWindow reuses the box with only the passphrase fields. Every failure
 * is shown through protectionProblemText.
 */
#include "app/privacy/keywindows.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QTextDocument>
#include <QVBoxLayout>

#include <openssl/crypto.h>

#include "app/userdialogs.h"

namespace corvada {

namespace {

// The object name lets code find the label again, as ChangePassphraseWindow does with
// noKeyringLabel.
QLabel* wrappedLabel(const QString& text, const char* name, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setWordWrap(true);
    return label;
}

QLineEdit* passwordEdit(const char* name, QWidget* parent) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setEchoMode(QLineEdit::Password);
    return edit;
}

// A passphrase taken from a box, wiped when dropped.
struct TypedPassphrase {
    std::string text;
    // Copies the box's text into a std::string that the destructor overwrites with OPENSSL_cleanse
    // before its memory is freed.
    explicit TypedPassphrase(const QLineEdit* edit) : text(edit->text().toStdString()) {}
    ~TypedPassphrase() { OPENSSL_cleanse(text.data(), text.size()); }
};

}  // namespace

// Maps a failed outcome to one translated sentence under the "KeyWindows" context. None gives an
// empty string, and the problemLabel then shows nothing.
QString protectionProblemText(const ProtectionOutcome& outcome) {
    const char* c = "KeyWindows";
    switch (outcome.problem) {
    case ProtectionProblem::None: return {};
    case ProtectionProblem::WrongPassphrase:
        return QCoreApplication::translate(c, "The passphrase does not open the key. Type it again, or use the recovery text.");
    case ProtectionProblem::KeyFileDamaged:
        return QCoreApplication::translate(c, "The key file data/localkey.txt is damaged. Use the recovery text.");
    case ProtectionProblem::KeyFileUnreadable:
        return QCoreApplication::translate(c, "The key file cannot be read: %1").arg(QString::fromStdString(outcome.detail));
    case ProtectionProblem::KeyringUnavailable:
        return QCoreApplication::translate(c, "The desktop's keyring does not answer. Use the recovery text to open your files.");
    case ProtectionProblem::KeyringNotFound:
        return QCoreApplication::translate(c, "The desktop's keyring holds no key for this folder (was it copied from another "
                                              "computer?). Use the recovery text to open your files.");
    case ProtectionProblem::KeyringDamaged:
        return QCoreApplication::translate(c, "The keyring's entry for this folder is not a key. Use the recovery text.");
    case ProtectionProblem::RecoveryMistyped:
        // The plural form follows count, e.g. a 65-character text reads "has 65 characters, not
        // 70".
        if (outcome.recovery.problem == RecoveryProblem::WrongLength)
            return QCoreApplication::translate(c, "The recovery text has %n characters, not 70 (14 groups of five).", "",
                                               int(outcome.recovery.count));
        if (outcome.recovery.problem == RecoveryProblem::WholeMismatch)
            return QCoreApplication::translate(c, "Every group reads, but they do not belong together: check that all 14 "
                                                  "come from one recovery text.");
        // Any other recovery problem names the first group that fails, by its number in
        // outcome.recovery.group.
        return QCoreApplication::translate(c, "Group %1 of the recovery text is mistyped: check its five characters.")
            .arg(outcome.recovery.group);
    case ProtectionProblem::RecoveryOtherFolder:
        return QCoreApplication::translate(c, "This recovery text belongs to another program folder.");
    case ProtectionProblem::WriteFailed:
        return QCoreApplication::translate(c, "The key could not be kept: %1").arg(QString::fromStdString(outcome.detail));
    case ProtectionProblem::NoRandom:
        return QCoreApplication::translate(c, "The system's random generator failed; no key was made.");
    case ProtectionProblem::NotProtected:
        return QCoreApplication::translate(c, "This program folder has no local key.");
    }
    // Reached only for a value outside the listed cases.
    return {};
}

// ---------------------------------------------------------------------------------- KeyHomeBox

KeyHomeBox::KeyHomeBox(bool keyringAvailable, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("keyHomeBox"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    keyringChoice = new QRadioButton(tr("Keep the key in the desktop's &keyring"), this);
    keyringChoice->setObjectName(QStringLiteral("keyringChoice"));
    // Without a keyring the choice stays visible but disabled, and the passphrase choice is
    // checked instead.
    keyringChoice->setEnabled(keyringAvailable);
    keyringChoice->setToolTip(keyringAvailable ? tr("The keyring opens it whenever you are logged in.")
                                               : tr("No keyring of the desktop answers."));
    passphraseChoice = new QRadioButton(tr("Protect with a master &passphrase"), this);
    passphraseChoice->setObjectName(QStringLiteral("passphraseChoice"));
    (keyringAvailable ? keyringChoice : passphraseChoice)->setChecked(true);

    passphraseEdit = passwordEdit("newPassphraseEdit", this);
    passphraseAgainEdit = passwordEdit("newPassphraseAgainEdit", this);
    auto* first = new QLabel(tr("&Master passphrase:"), this);
    first->setBuddy(passphraseEdit);
    auto* again = new QLabel(tr("The &same passphrase again:"), this);
    again->setBuddy(passphraseAgainEdit);
    passphraseEdit->setAccessibleName(tr("Master passphrase"));
    passphraseAgainEdit->setAccessibleName(tr("The same passphrase again"));
    // Empty until update fills it.
    strengthLabel = wrappedLabel({}, "strengthLabel", this);
    // Screen readers read the hint as the box's description.
    passphraseEdit->setAccessibleDescription(tr("How strong it is shows below."));

    layout->addWidget(keyringChoice);
    // Added only when no keyring answers, and named so ChangePassphraseWindow can hide it.
    if (!keyringAvailable) layout->addWidget(wrappedLabel(tr("No keyring of the desktop answers."), "noKeyringLabel", this));
    layout->addWidget(passphraseChoice);
    layout->addWidget(first);
    layout->addWidget(passphraseEdit);
    layout->addWidget(again);
    layout->addWidget(passphraseAgainEdit);
    layout->addWidget(strengthLabel);

    // toggled fires for the button turned on and the one turned off, so one switch runs update
    // twice; each run gives the same result.
    for (QRadioButton* b : {keyringChoice, passphraseChoice}) connect(b, &QRadioButton::toggled, this, [this] { update(); });
    for (QLineEdit* e : {passphraseEdit, passphraseAgainEdit})
        connect(e, &QLineEdit::textChanged, this, [this] { update(); });
    // This first update emits changed before any window has connected to it, so each window also
    // calls its own update once after connecting.
    update();
}

// The keyring choice is always complete. A passphrase needs strength above 0, which update shows
// as too short, and the same text in both boxes.
bool KeyHomeBox::isComplete() const {
    if (keyringChoice->isChecked()) return true;
    const std::string typed = passphraseEdit->text().toStdString();
    return passphraseStrength(typed) > 0 && passphraseEdit->text() == passphraseAgainEdit->text();
}

// The keyring label is set in every case. The passphrase and the Argon2 cost are filled, and cost
// is called, only when the passphrase is chosen. The returned passphrase is a plain copy that the
// caller must wipe.
KeyHome KeyHomeBox::home(const Argon2CostSource& cost) const {
    KeyHome home;
    home.keyring = keyringChoice->isChecked();
    home.keyringLabel = tr("Corvada local key").toStdString();
    if (!home.keyring) {
        home.passphrase = passphraseEdit->text().toStdString();
        home.cost = cost();
    }
    return home;
}

void KeyHomeBox::clearPassphrases() {
    passphraseEdit->clear();
    passphraseAgainEdit->clear();
}

// Disables the passphrase fields and the hint while the keyring is chosen, and then leaves the
// hint empty.
void KeyHomeBox::update() {
    const bool passphrase = passphraseChoice->isChecked();
    for (QWidget* w : {static_cast<QWidget*>(passphraseEdit), static_cast<QWidget*>(passphraseAgainEdit),
                       static_cast<QWidget*>(strengthLabel)})
        w->setEnabled(passphrase);
    QString hint;
    if (passphrase) {
        const std::string typed = passphraseEdit->text().toStdString();
        switch (passphraseStrength(typed)) {
        // Strength 0 shows the minimum length, e.g. "at least 12 characters" if
        // kMinPassphraseLength is 12.
        case 0: hint = tr("Too short: at least %n characters.", "", int(kMinPassphraseLength)); break;
        case 1: hint = tr("Weak: a longer passphrase of several words is much harder to guess."); break;
        case 2: hint = tr("Fair."); break;
        default: hint = tr("Strong."); break;
        }
        // The mismatch note appears only once the second box has text, so it stays quiet while the
        // first box is being typed.
        if (!passphraseAgainEdit->text().isEmpty() && passphraseAgainEdit->text() != passphraseEdit->text())
            hint += QLatin1Char(' ') + tr("The two passphrases differ.");
    }
    strengthLabel->setText(hint);
    // The hint is also the box's accessible description, so screen readers hear it as it changes.
    passphraseEdit->setAccessibleDescription(hint);
    // Emitted on every update, including changes of choice, so owners recompute their buttons.
    emit changed();
}

// ----------------------------------------------------------------------------- KeyChoiceWindow

KeyChoiceWindow::KeyChoiceWindow(bool keyringAvailable, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("keyChoiceWindow"));
    // Wide enough that the explanations read as lines, not as a column.
    setMinimumWidth(fontMetrics().averageCharWidth() * 64);
    setWindowTitle(tr("Protect your private files"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(wrappedLabel(
        tr("Corvada keeps your forum passphrases, kept posts, drafts and notes sealed under a key of this "
           "computer, so that a copy of this folder, a backup or a lost computer shows nothing of them. "
           "Choose where the key is kept."),
        "keyChoiceIntro", this));
    homeBox = new KeyHomeBox(keyringAvailable, this);
    layout->addWidget(homeBox);
    auto* buttons = new QDialogButtonBox(this);
    continueButton = buttons->addButton(tr("&Continue"), QDialogButtonBox::AcceptRole);
    continueButton->setObjectName(QStringLiteral("continueButton"));
    quitButton = buttons->addButton(tr("&Quit"), QDialogButtonBox::RejectRole);
    quitButton->setObjectName(QStringLiteral("quitButton"));
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Continue is enabled only while the box is complete, and the check is rerun on each changed.
    const auto update = [this] { continueButton->setEnabled(homeBox->isComplete()); };
    connect(homeBox, &KeyHomeBox::changed, this, update);
    update();
}

// -------------------------------------------------------------------------- RecoveryTextWindow

RecoveryTextWindow::RecoveryTextWindow(const QString& text, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("recoveryTextWindow"));
    setMinimumWidth(fontMetrics().averageCharWidth() * 64);
    setWindowTitle(tr("Your recovery text"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(wrappedLabel(
        tr("This is the recovery text of your local key. It is shown only now. Print it or write it down and "
           "keep it somewhere safe, away from this computer: with it you open your files on another computer, "
           "or when the keyring or the passphrase is lost. Whoever has it can open them too."),
        "recoveryTextIntro", this));
    recoveryTextView = new QPlainTextEdit(text, this);
    recoveryTextView->setObjectName(QStringLiteral("recoveryTextView"));
    // Read-only but still selectable, so the text can be copied by hand.
    recoveryTextView->setReadOnly(true);
    recoveryTextView->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    recoveryTextView->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    recoveryTextView->setAccessibleName(tr("Recovery text"));
    // The groups read left to right whatever the language's direction.
    recoveryTextView->setLayoutDirection(Qt::LeftToRight);
    recoveryTextView->setTabChangesFocus(true);
    // Capped at four lines of the fixed font.
    recoveryTextView->setMaximumHeight(recoveryTextView->fontMetrics().lineSpacing() * 4);
    layout->addWidget(recoveryTextView);

    auto* row = new QHBoxLayout;
    printButton = new QPushButton(tr("&Print…"), this);
    printButton->setObjectName(QStringLiteral("printButton"));
    copyButton = new QPushButton(tr("C&opy"), this);
    copyButton->setObjectName(QStringLiteral("copyButton"));
    row->addWidget(printButton);
    row->addWidget(copyButton);
    row->addStretch();
    layout->addLayout(row);
    keptCheck = new QCheckBox(tr("I have &kept it"), this);
    keptCheck->setObjectName(QStringLiteral("keptCheck"));
    layout->addWidget(keptCheck);
    continueButton = new QPushButton(tr("&Continue"), this);
    continueButton->setObjectName(QStringLiteral("continueButton"));
    continueButton->setEnabled(false);
    layout->addWidget(continueButton, 0, Qt::AlignRight);

    connect(copyButton, &QPushButton::clicked, this, [this] {
        QApplication::clipboard()->setText(recoveryTextView->toPlainText());
    });
    // The printer is set up only through the print dialog, and a cancelled dialog prints nothing.
    // The page carries a heading line and then the text in the view's fixed font.
    connect(printButton, &QPushButton::clicked, this, [this] {
        QPrinter printer;
        QPrintDialog ask(&printer, this);
        if (ask.exec() != QDialog::Accepted) return;
        QTextDocument page;
        page.setDefaultFont(recoveryTextView->font());
        page.setPlainText(tr("Corvada recovery text") + QStringLiteral("\n\n") + recoveryTextView->toPlainText());
        page.print(&printer);
    });
    // Continue follows the tick both ways.
    connect(keptCheck, &QCheckBox::toggled, continueButton, &QPushButton::setEnabled);
    connect(continueButton, &QPushButton::clicked, this, &QDialog::accept);
}

// Escape and closing the window call reject. Until the kept box is ticked they do nothing, and
// after that they close the window as accepted.
void RecoveryTextWindow::reject() {
    if (keptCheck->isChecked()) accept();
}

// ------------------------------------------------------------------------------- UnlockWindow

UnlockWindow::UnlockWindow(std::string programFolder, Mode mode, bool keyringAvailable, Argon2CostSource cost,
                           const QString& why, QWidget* parent)
    : QDialog(parent), programFolder_(std::move(programFolder)), cost_(std::move(cost)), why_(why) {
    setObjectName(QStringLiteral("unlockWindow"));
    setMinimumWidth(fontMetrics().averageCharWidth() * 64);
    setWindowTitle(tr("Unlock Corvada"));
    // Only a folder protected by a passphrase can be opened with one. Any other folder is opened
    // by recovery text alone, so setMode below forces Recovery.
    passphraseFolder_ = folderProtection(programFolder_) == FolderProtection::Passphrase;
    auto* layout = new QVBoxLayout(this);
    introLabel = wrappedLabel({}, "unlockIntro", this);
    problemLabel = wrappedLabel({}, "problemLabel", this);
    // Problems are drawn in the palette's highlight colour.
    problemLabel->setForegroundRole(QPalette::Highlight);
    passphraseEdit = passwordEdit("passphraseEdit", this);
    passphraseEdit->setAccessibleName(tr("Master passphrase"));
    passphraseLabel = new QLabel(tr("&Master passphrase:"), this);
    passphraseLabel->setBuddy(passphraseEdit);
    recoveryTextEdit = new QPlainTextEdit(this);
    recoveryTextEdit->setObjectName(QStringLiteral("recoveryTextEdit"));
    recoveryTextEdit->setAccessibleName(tr("Recovery text"));
    recoveryTextEdit->setTabChangesFocus(true);
    recoveryTextEdit->setLayoutDirection(Qt::LeftToRight);
    recoveryTextEdit->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    recoveryTextEdit->setMaximumHeight(recoveryTextEdit->fontMetrics().lineSpacing() * 4);
    recoveryLabel = new QLabel(tr("&Recovery text (14 groups of five characters):"), this);
    recoveryLabel->setBuddy(recoveryTextEdit);
    homeBox = new KeyHomeBox(keyringAvailable, this);

    layout->addWidget(introLabel);
    layout->addWidget(passphraseLabel);
    layout->addWidget(passphraseEdit);
    layout->addWidget(recoveryLabel);
    layout->addWidget(recoveryTextEdit);
    layout->addWidget(homeBox);
    layout->addWidget(problemLabel);
    auto* buttons = new QDialogButtonBox(this);
    unlockButton = buttons->addButton(tr("&Unlock"), QDialogButtonBox::AcceptRole);
    unlockButton->setObjectName(QStringLiteral("unlockButton"));
    // The default button, so Enter tries to unlock.
    unlockButton->setDefault(true);
    // ActionRole does not close the dialog; it only switches to recovery mode.
    useRecoveryButton = buttons->addButton(tr("Use the recovery &text"), QDialogButtonBox::ActionRole);
    useRecoveryButton->setObjectName(QStringLiteral("useRecoveryButton"));
    quitButton = buttons->addButton(tr("&Quit"), QDialogButtonBox::RejectRole);
    quitButton->setObjectName(QStringLiteral("quitButton"));
    layout->addWidget(buttons);

    // Unlock runs unlock() and not accept, so a failure keeps the window open with its problem
    // shown.
    connect(unlockButton, &QPushButton::clicked, this, [this] { unlock(); });
    connect(useRecoveryButton, &QPushButton::clicked, this, [this] { setMode(Mode::Recovery); });
    connect(quitButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(passphraseEdit, &QLineEdit::textChanged, this, [this] { updateButtons(); });
    connect(recoveryTextEdit, &QPlainTextEdit::textChanged, this, [this] { updateButtons(); });
    connect(homeBox, &KeyHomeBox::changed, this, [this] { updateButtons(); });
    setMode(passphraseFolder_ ? mode : Mode::Recovery);
}

void UnlockWindow::setMode(Mode mode) {
    mode_ = mode;
    const bool recovery = mode == Mode::Recovery;
    // In recovery mode the reason given by the caller, if any, comes before the instruction.
    introLabel->setText(
        recovery ? (why_.isEmpty() ? QString() : why_ + QLatin1Char(' ')) +
                       tr("Type the recovery text you kept when the key was made, and choose where the key is kept "
                          "from now on.")
                 : tr("Your private files are locked. Type your master passphrase to open them."));
    passphraseLabel->setVisible(!recovery);
    passphraseEdit->setVisible(!recovery);
    recoveryLabel->setVisible(recovery);
    recoveryTextEdit->setVisible(recovery);
    homeBox->setVisible(recovery);
    useRecoveryButton->setVisible(!recovery);
    // A problem from the other mode is cleared on each switch.
    problemLabel->clear();
    (recovery ? static_cast<QWidget*>(recoveryTextEdit) : static_cast<QWidget*>(passphraseEdit))->setFocus();
    updateButtons();
}

// Recovery needs some text other than blanks and a complete key home. Passphrase mode needs any
// text.
void UnlockWindow::updateButtons() {
    unlockButton->setEnabled(mode_ == Mode::Recovery
                                 ? !recoveryTextEdit->toPlainText().trimmed().isEmpty() && homeBox->isComplete()
                                 : !passphraseEdit->text().isEmpty());
}

void UnlockWindow::unlock() {
    // Repeats the button's own condition, so unlock never runs with input that updateButtons would
    // refuse.
    if (!unlockButton->isEnabled()) return;
    std::optional<LocalKey> key;
    ProtectionOutcome outcome;
    if (mode_ == Mode::Passphrase) {
        // The typed copy is wiped when this block ends, whether or not it worked.
        const TypedPassphrase typed(passphraseEdit);
        outcome = unlockWithPassphrase(programFolder_, typed.text, &key);
        // Selecting the text lets the next attempt overwrite it.
        if (!outcome.ok()) passphraseEdit->selectAll();
    } else {
        KeyHome home = homeBox->home(cost_);
        outcome = unlockWithRecoveryText(programFolder_, recoveryTextEdit->toPlainText().toStdString(), home, &key);
        // The new passphrase copied out of the box is wiped as soon as the unlock has used it.
        OPENSSL_cleanse(home.passphrase.data(), home.passphrase.size());
    }
    if (!outcome.ok()) {
        problemLabel->setText(protectionProblemText(outcome));
        // The accessible name repeats the problem so screen readers announce it.
        problemLabel->setAccessibleName(problemLabel->text());
        return;
    }
    // On success every typed secret is cleared before the window closes.
    passphraseEdit->clear();
    homeBox->clearPassphrases();
    recoveryTextEdit->clear();
    // The opened key stays in key_ for the caller after accept.
    key_ = std::move(key);
    accept();
}

// --------------------------------------------------------------------- ChangePassphraseWindow

ChangePassphraseWindow::ChangePassphraseWindow(std::string programFolder, Argon2CostSource cost, QWidget* parent)
    : QDialog(parent), programFolder_(std::move(programFolder)), cost_(std::move(cost)) {
    setObjectName(QStringLiteral("changePassphraseWindow"));
    setWindowTitle(tr("Change passphrase"));
    auto* layout = new QVBoxLayout(this);
    oldPassphraseEdit = passwordEdit("oldPassphraseEdit", this);
    oldPassphraseEdit->setAccessibleName(tr("Current passphrase"));
    auto* oldLabel = new QLabel(tr("C&urrent passphrase:"), this);
    oldLabel->setBuddy(oldPassphraseEdit);
    // Passing false checks the passphrase choice. With both choices hidden, only the new
    // passphrase fields, their hint and their check remain.
    homeBox = new KeyHomeBox(false, this);
    homeBox->keyringChoice->hide();
    homeBox->passphraseChoice->hide();
    if (auto* note = homeBox->findChild<QLabel*>(QStringLiteral("noKeyringLabel"))) note->hide();
    problemLabel = wrappedLabel({}, "problemLabel", this);
    layout->addWidget(oldLabel);
    layout->addWidget(oldPassphraseEdit);
    layout->addWidget(homeBox);
    layout->addWidget(problemLabel);
    // The Change button is wired to change() and not to accept, so a refused change keeps the
    // window open.
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
    changeButton = buttons->addButton(tr("C&hange"), QDialogButtonBox::AcceptRole);
    changeButton->setObjectName(QStringLiteral("changeButton"));
    layout->addWidget(buttons);
    connect(changeButton, &QPushButton::clicked, this, [this] { change(); });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    const auto update = [this] {
        changeButton->setEnabled(!oldPassphraseEdit->text().isEmpty() && homeBox->isComplete());
    };
    connect(homeBox, &KeyHomeBox::changed, this, update);
    connect(oldPassphraseEdit, &QLineEdit::textChanged, this, update);
    update();
}

void ChangePassphraseWindow::change() {
    if (!changeButton->isEnabled()) return;
    const TypedPassphrase oldOne(oldPassphraseEdit), newOne(homeBox->passphraseEdit);
    // The cost source is asked again on each attempt, and both typed passphrases are wiped when
    // this function returns.
    const ProtectionOutcome outcome = changePassphrase(programFolder_, oldOne.text, newOne.text, cost_());
    if (!outcome.ok()) {
        // A wrong current passphrase gets its own wording, which states that nothing changed.
        problemLabel->setText(outcome.problem == ProtectionProblem::WrongPassphrase
                                  ? tr("The current passphrase is not right; nothing was changed.")
                                  : protectionProblemText(outcome));
        problemLabel->setAccessibleName(problemLabel->text());
        oldPassphraseEdit->selectAll();
        return;
    }
    oldPassphraseEdit->clear();
    homeBox->clearPassphrases();
    // The member is told of the change before the window closes.
    dialogs().message(tr("The master passphrase is changed.").toStdString());
    accept();
}

}  // namespace corvada
