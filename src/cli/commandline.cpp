/*
 * Reads corvadactl's words into a Command and holds the shared ways of ending a call. parse fills
 * fields option by option and keeps every other word as an operand; the per-command checks then
 * judge the filled Command. usageError, failure and print write to stderr or stdout, and the first
 * two give the exit status.
 */
#include "cli/commandline.h"

#include <cstdio>

#include "cli/usage.h"

namespace corvada::cli {

std::string parse(const std::vector<std::string>& args, Command* cmd) {
    // args must hold at least the command's name, which answerWithoutCommand makes sure of before
    // parse runs.
    cmd->name = args[0];
    bool optionsEnded = false;
    // An option given twice keeps its last value, and an option's value is taken whole even when
    // it starts with '-', as in --title -x.
    for (size_t i = 1; i < args.size(); ++i) {
        const std::string& a = args[i];
        // After "--" every word is an operand, so a file named "-x" can still be named.
        if (!optionsEnded && a == "--") {
            optionsEnded = true;
        } else if (!optionsEnded && a == "--passphrase-file") {
            if (i + 1 >= args.size()) return "--passphrase-file needs a file name";
            cmd->passphraseFile = args[++i];
            cmd->hasPassphraseFile = true;
        } else if (!optionsEnded && a.rfind("--passphrase-file=", 0) == 0) {
            // 18 is the length of "--passphrase-file=", so "--passphrase-file=pw" gives "pw".
            cmd->passphraseFile = a.substr(18);
            cmd->hasPassphraseFile = true;
        } else if (!optionsEnded && (a == "--creator-home" || a == "--credentials-out")) {
            if (i + 1 >= args.size()) return a + " needs a path";
            (a == "--creator-home" ? cmd->creatorHome : cmd->credentialsOut) = args[++i];
        } else if (!optionsEnded && (a == "--forum" || a == "--to" || a == "--pdf")) {
            if (i + 1 >= args.size()) return a + " needs a value";
            (a == "--forum" ? cmd->forum : a == "--to" ? cmd->to : cmd->pdf) = args[++i];
        } else if (!optionsEnded && (a == "--role" || a == "--out")) {
            if (i + 1 >= args.size()) return a + " needs a value";
            (a == "--role" ? cmd->role : cmd->out) = args[++i];
        } else if (!optionsEnded && a == "--mark-read") {
            cmd->markRead = true;
        } else if (!optionsEnded && (a == "--posts" || a == "--drafts")) {
            (a == "--posts" ? cmd->posts : cmd->drafts) = true;
        } else if (!optionsEnded && (a == "--title" || a == "--tags")) {
            if (i + 1 >= args.size()) return a + " needs a value";
            (a == "--title" ? cmd->title : cmd->tags) = args[++i];
        } else if (!optionsEnded && a == "--parallel") {
            if (i + 1 >= args.size()) return "--parallel needs a number";
            cmd->parallel = args[++i];
        } else if (!optionsEnded && a == "--cid-version") {
            if (i + 1 >= args.size()) return "--cid-version needs 0 or 1";
            cmd->cidVersion = args[++i];
        } else if (!optionsEnded && a.rfind("--cid-version=", 0) == 0) {
            // 14 is the length of "--cid-version="; cidUsageProblem judges the value later.
            cmd->cidVersion = a.substr(14);
        } else if (!optionsEnded && a.size() > 1 && a[0] == '-') {
            return "unknown option " + a;
        } else {
            cmd->operands.push_back(a);
        }
    }
    return "";
}

std::string cidUsageProblem(const Command& cmd) {
    if (cmd.operands.size() != 1) return "cid needs one FILE";
    // Only the exact texts "0" and "1" pass, so "01" is refused.
    return cmd.cidVersion != "0" && cmd.cidVersion != "1" ? "--cid-version is 0 or 1" : "";
}

std::string verifyUsageProblem(const Command& cmd) {
    return cmd.operands.size() != 2 ? "verify needs CID and FILE" : "";
}

// Only args[0] is looked at, so in "corvadactl cid --help" the --help reaches parse and is an
// unknown option.
std::optional<int> answerWithoutCommand(const std::vector<std::string>& args) {
    if (args.empty()) return usageError("no command given");
    if (args[0] == "--help" || args[0] == "-h") {
        print(kUsage);
        return kOk;
    }
    if (args[0] == "--version") {
        print("corvadactl " CORVADA_VERSION_TEXT "\n");
        return kOk;
    }
    return std::nullopt;
}

int usageError(const std::string& why) {
    std::fprintf(stderr, "corvadactl: %s\n\n%s", why.c_str(), kUsage);
    return kBadArguments;
}

int failure(const std::string& why) {
    std::fprintf(stderr, "corvadactl: %s\n", why.c_str());
    return kFailed;
}

// Every byte is written, NUL included, with no line end added; the flush keeps buffered output
// from being lost when the process ends or is replaced.
void print(const std::string& bytes) {
    std::fwrite(bytes.data(), 1, bytes.size(), stdout);
    std::fflush(stdout);
}

}  // namespace corvada::cli
