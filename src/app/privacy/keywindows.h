#pragma once
// The windows of the local key's life: the first-start choice of where the key lives, the
// recovery text shown once, the unlock window (passphrase, or the recovery text) and changing
// the passphrase. Each window does its one step through storage/folderprotection.h; the
// start-up gate and the lock decide which one shows (privacygate.h).
#include <QDialog>

#include <functional>
#include <optional>
#include <string>

#include "storage/folderprotection.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

namespace corvada {

// The cost of a new key file: measured on this machine in the program, cheap in tests.
using Argon2CostSource = std::function<Argon2Cost()>;

// Where a new (or recovered) key is to be kept: the keyring when one answers, or a master
// passphrase typed twice with a hint of its strength.
class KeyHomeBox : public QWidget {
    Q_OBJECT
public:
    KeyHomeBox(bool keyringAvailable, QWidget* parent = nullptr);
    // Whether the choice can be taken: the keyring, or two equal passphrases long enough.
    bool isComplete() const;
    KeyHome home(const Argon2CostSource& cost) const;
    void clearPassphrases();

    QRadioButton* keyringChoice;
    QRadioButton* passphraseChoice;
    QLineEdit* passphraseEdit;
    QLineEdit* passphraseAgainEdit;
    QLabel* strengthLabel;

signals:
    void changed();

private:
    void update();
};

// First start (or an existing folder without a key): the member chooses where the key lives.
class KeyChoiceWindow : public QDialog {
    Q_OBJECT
public:
    KeyChoiceWindow(bool keyringAvailable, QWidget* parent = nullptr);
    KeyHomeBox* homeBox;
    QPushButton* continueButton;
    QPushButton* quitButton;
};

// The recovery text, shown once: printable, copied with a button, and only left once the
// member says it is kept.
class RecoveryTextWindow : public QDialog {
    Q_OBJECT
public:
    explicit RecoveryTextWindow(const QString& text, QWidget* parent = nullptr);
    void reject() override;  // Escape does not skip the text

    QPlainTextEdit* recoveryTextView;
    QPushButton* printButton;
    QPushButton* copyButton;
    QCheckBox* keptCheck;
    QPushButton* continueButton;
};

// A protected folder's unlock: the master passphrase, or the recovery text (which keeps the key
// anew: under a new passphrase or in the keyring). Accepted once the key is open.
class UnlockWindow : public QDialog {
    Q_OBJECT
public:
    enum class Mode { Passphrase, Recovery };
    // why: shown above the recovery text when the folder cannot be opened any other way ("" for
    // none).
    UnlockWindow(std::string programFolder, Mode mode, bool keyringAvailable, Argon2CostSource cost,
                 const QString& why = {}, QWidget* parent = nullptr);
    void setMode(Mode mode);
    Mode mode() const { return mode_; }
    const std::optional<LocalKey>& key() const { return key_; }

    QLabel* introLabel;
    QLabel* problemLabel;
    QLabel* passphraseLabel;
    QLineEdit* passphraseEdit;
    QLabel* recoveryLabel;
    QPlainTextEdit* recoveryTextEdit;
    KeyHomeBox* homeBox;
    QPushButton* unlockButton;
    QPushButton* useRecoveryButton;
    QPushButton* quitButton;

private:
    void unlock();
    void updateButtons();

    std::string programFolder_;
    Mode mode_ = Mode::Passphrase;
    bool passphraseFolder_ = false;
    Argon2CostSource cost_;
    QString why_;
    std::optional<LocalKey> key_;
};

// "Change passphrase…": the current passphrase and the new one twice.
class ChangePassphraseWindow : public QDialog {
    Q_OBJECT
public:
    ChangePassphraseWindow(std::string programFolder, Argon2CostSource cost, QWidget* parent = nullptr);

    QLineEdit* oldPassphraseEdit;
    KeyHomeBox* homeBox;  // the passphrase half only
    QLabel* problemLabel;
    QPushButton* changeButton;

private:
    void change();
    std::string programFolder_;
    Argon2CostSource cost_;
};

// The member's words for a failed step ("" for none).
QString protectionProblemText(const ProtectionOutcome& outcome);

}  // namespace corvada
