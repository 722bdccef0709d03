/*
 * Implements corvadactl recover and the terminal prompts for passphrases. The recovery text is
 * decoded into a key first, and only once it reads is the passphrase asked for through the given
 * PassphraseSource, so a mistyped text never prompts. Both prompts open /dev/tty and read through
 * readHidden with echo off. A program folder that is protected is unlocked with the recovery text
 * and rewrapped by the passphrase; an unprotected one gets its key file written directly from the
 * decoded key. The passphrase is wiped with OPENSSL_cleanse once the key has been written or
 * unlocked.
 */
#include "cli/recovercommand.h"

#include <fcntl.h>
#include <openssl/crypto.h>
#include <termios.h>
#include <unistd.h>

#include <optional>

#include "cli/commandline.h"
#include "cli/unlockfolder.h"
#include "storage/folderprotection.h"
#include "storage/localkey.h"
#include "storage/textfile.h"

namespace corvada::cli {

namespace {

// Turns a failed decode into a message naming what to check; group is the 1-based or 0-based
// number reported by the decoder as it stands, used only by the group-specific cases.
std::string problemText(const RecoveryOutcome& outcome) {
    const std::string group = std::to_string(outcome.group);
    switch (outcome.problem) {
    case RecoveryProblem::WrongLength:
        return "the recovery text has " + std::to_string(outcome.count) +
               " characters, not 70 (14 groups of five): check for a group left out or typed twice";
    case RecoveryProblem::BadCharacter:
        return "group " + group + " of the recovery text holds a character no recovery text has "
               "(they use 0-9 and A-Z without I, L, O and U)";
    case RecoveryProblem::GroupMistyped:
        return "group " + group + " of the recovery text is mistyped (or out of its place): check its five characters";
    case RecoveryProblem::WholeMismatch:
        return "every group of the recovery text reads, but they do not belong together: check that all 14 come "
               "from one text";
    case RecoveryProblem::None:
        break;
    }
    // None, and any value outside the listed ones, give an empty text.
    return "";
}

// One line from the terminal with its echo off (the line break is not part of it); false at
// the end of input.
bool readHidden(int tty, const char* prompt, std::string* line) {
    // The echo goes off (dropping anything typed ahead) before the prompt shows, so an answer
    // typed as soon as the prompt appears is neither echoed nor dropped.
    termios saved{};
    // tcgetattr fails when the descriptor is not a terminal; echo is then left as it is and
    // nothing is restored afterwards.
    const bool isTerminal = tcgetattr(tty, &saved) == 0;
    if (isTerminal) {
        termios quiet = saved;
        quiet.c_lflag &= ~tcflag_t(ECHO);
        tcsetattr(tty, TCSAFLUSH, &quiet);
    }
    (void)!::write(tty, prompt, std::char_traits<char>::length(prompt));
    line->clear();
    char c = 0;
    bool ended = false;
    while (true) {
        const ssize_t n = ::read(tty, &c, 1);
        // End of input or a read error: the call counts as answered if anything was read, so "abc"
        // followed by end of input returns true with "abc", while end of input at once returns
        // false.
        if (n <= 0) {
            ended = line->empty();
            break;
        }
        // Either line break ends the answer and neither is kept.
        if (c == '\n' || c == '\r') break;
        *line += c;
    }
    // Echo is restored before the newline is written, since the Enter typed was not echoed.
    if (isTerminal) tcsetattr(tty, TCSANOW, &saved);
    (void)!::write(tty, "\n", 1);
    return !ended;
}

}  // namespace

// O_NOCTTY keeps /dev/tty from becoming the controlling terminal, and O_CLOEXEC keeps the
// descriptor from child processes.
std::optional<std::string> askNewPassphrase(std::string* why) {
    const int tty = ::open("/dev/tty", O_RDWR | O_CLOEXEC | O_NOCTTY);
    if (tty < 0) {
        *why = "no terminal to ask for the new passphrase on: give --passphrase-file F";
        return std::nullopt;
    }
    std::string first, second;
    // && stops after an unanswered first prompt, so the second is then not shown.
    const bool answered = readHidden(tty, "New master passphrase: ", &first) &&
                          readHidden(tty, "The same passphrase again: ", &second);
    ::close(tty);
    std::optional<std::string> chosen;
    // Reasons are checked in this order: no answer, an empty answer, then a mismatch.
    if (!answered) *why = "no passphrase was given";
    else if (first.empty()) *why = "the passphrase is empty";
    else if (first != second) *why = "the two passphrases differ";
    else chosen = first;
    // chosen holds its own copy, so wiping both typed buffers leaves the returned passphrase
    // intact.
    OPENSSL_cleanse(first.data(), first.size());
    OPENSSL_cleanse(second.data(), second.size());
    return chosen;
}

// Asks once, without confirmation; an empty answer counts as none.
std::optional<std::string> askPassphrase(std::string* why) {
    const int tty = ::open("/dev/tty", O_RDWR | O_CLOEXEC | O_NOCTTY);
    if (tty < 0) {
        *why = "no terminal to ask for the master passphrase on: give --passphrase-file F";
        return std::nullopt;
    }
    std::string typed;
    const bool answered = readHidden(tty, "Master passphrase: ", &typed);
    ::close(tty);
    if (!answered || typed.empty()) {
        *why = "no passphrase was given";
        OPENSSL_cleanse(typed.data(), typed.size());
        return std::nullopt;
    }
    // The passphrase is returned unwiped; recoverCommand wipes it after use.
    return typed;
}

int recoverCommand(const std::string& dataFolder, const PassphraseSource& source, const std::string& recoveryText) {
    std::optional<LocalKey> key;
    // The text is decoded before the passphrase source is called, so nothing is asked or written
    // when it does not read.
    const RecoveryOutcome read = keyFromRecoveryText(recoveryText, &key);
    if (!read.ok()) return failure(problemText(read));
    std::string why;
    std::optional<std::string> passphrase = source(&why);
    if (!passphrase) return failure(why);
    // This check holds for any passphrase source, not only the terminal prompts, which already
    // refuse empty answers.
    if (passphrase->empty()) return failure("the passphrase is empty");
    if (!folderExists(dataFolder) && !createFolder(dataFolder)) return failure("cannot create the folder " + dataFolder);
    // dataFolder must end with a path separator for this key path to land inside it.
    const std::string path = dataFolder + kKeyFileName;
    // A protected folder (its key in a keyring it left behind, or its key file lost) becomes a
    // passphrase folder again, once the text is known to be its key.
    const std::string programFolder = dataFolder.substr(0, dataFolder.size() - std::string("data/").size());
    if (folderProtection(programFolder) != FolderProtection::Unprotected) {
        std::optional<LocalKey> kept;
        const ProtectionOutcome outcome =
            unlockWithRecoveryText(programFolder, recoveryText, {false, *passphrase, measureArgon2Cost(), ""}, &kept);
        // The passphrase is wiped before the outcome is inspected, so every return from this
        // branch leaves it wiped.
        OPENSSL_cleanse(passphrase->data(), passphrase->size());
        if (outcome.problem == ProtectionProblem::RecoveryOtherFolder)
            return failure("this recovery text belongs to another program folder; nothing was changed");
        // An empty detail falls back to a general message.
        if (!outcome.ok()) return failure(outcome.detail.empty() ? "the key could not be kept" : outcome.detail);
        print("The local key is restored into " + path + ", wrapped by the new passphrase.\n");
        return kOk;
    }
    // Unprotected folder: the key decoded from the text is written to the key file at a freshly
    // measured Argon2 cost.
    const KeyFileOutcome written = writeKeyFile(path, *key, *passphrase, measureArgon2Cost());
    OPENSSL_cleanse(passphrase->data(), passphrase->size());
    // WriteFailed reports its detail; any other problem is reported as a random generator failure.
    if (!written.ok())
        return failure(written.problem == KeyFileProblem::WriteFailed ? written.detail
                                                                       : "the random generator failed");
    print("The local key is restored into " + path + ", wrapped by the new passphrase.\n");
    return kOk;
}

}  // namespace corvada::cli
