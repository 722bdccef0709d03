#pragma once
// corvadactl's command line: the words of one call, read without any library beyond the
// standard one, so the quick commands can be told apart before anything else is loaded.
#include <optional>
#include <string>
#include <vector>

namespace corvada::cli {

constexpr int kOk = 0;
constexpr int kFailed = 1;
constexpr int kBadArguments = 2;

// corvadactl starts corvadactl-full for the commands it does not answer itself, with this
// option and the folder of corvadactl before the command's own words.
inline constexpr char kLaunchedFromOption[] = "--launched-from";

struct Command {
    std::string name;
    std::string passphraseFile;
    bool hasPassphraseFile = false;
    std::string creatorHome, credentialsOut;
    std::string cidVersion = "0";
    std::string forum, to, pdf;
    std::string role, out;  // credentials' --role and --out
    std::string title, tags;
    std::string parallel;  // keep-offline's --parallel, checked by the command
    bool markRead = false;  // new's --mark-read
    bool posts = false, drafts = false;  // search's --posts and --drafts
    std::vector<std::string> operands;
};

// Returns "" when the arguments (args[0] the command's name) are well formed, else the reason.
std::string parse(const std::vector<std::string>& args, Command* cmd);

// The argument checks of cid and verify; "" when the command line is well formed.
std::string cidUsageProblem(const Command& cmd);
std::string verifyUsageProblem(const Command& cmd);

// No command, --help/-h or --version: prints what corvadactl prints for them and returns the exit
// code; any other call gives nothing.
std::optional<int> answerWithoutCommand(const std::vector<std::string>& args);

// Prints the reason and the help text to stderr; returns kBadArguments.
int usageError(const std::string& why);
// Prints the reason to stderr; returns kFailed.
int failure(const std::string& why);
// Writes the bytes to stdout as they are.
void print(const std::string& bytes);

}  // namespace corvada::cli
