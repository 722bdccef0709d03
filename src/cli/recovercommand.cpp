#include "cli/recovercommand.h"

#include <optional>

#include "cli/commandline.h"
#include "storage/localkey.h"
#include "storage/textfile.h"

namespace corvada::cli {

namespace {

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
    return "";
}

}  // namespace

int recoverCommand(const std::string& dataFolder, const std::string& passphrase, const std::string& recoveryText) {
    std::optional<LocalKey> key;
    const RecoveryOutcome read = keyFromRecoveryText(recoveryText, &key);
    if (!read.ok()) return failure(problemText(read));
    if (passphrase.empty()) return failure("the passphrase file is empty");
    if (!folderExists(dataFolder) && !createFolder(dataFolder)) return failure("cannot create the folder " + dataFolder);
    const std::string path = dataFolder + kKeyFileName;
    const KeyFileOutcome written = writeKeyFile(path, *key, passphrase, measureArgon2Cost());
    if (!written.ok())
        return failure(written.problem == KeyFileProblem::WriteFailed ? written.detail
                                                                       : "the random generator failed");
    print("The local key is restored into " + path + ", wrapped by the new passphrase.\n");
    return kOk;
}

}  // namespace corvada::cli
