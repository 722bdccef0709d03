// corvadactl-full: every command of corvadactl, with the code the desktop client uses (Qt, the
// network, the rich-text engine). corvadactl answers its quick commands itself and starts this
// program for the others; run on its own it answers them all alike.
#include <QStringDecoder>

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "cli/cidcommands.h"
#include "cli/commandline.h"
#include "cli/credentialscommand.h"
#include "cli/exportcommand.h"
#include "cli/searchcommand.h"
#include "cli/keepofflinecommand.h"
#include "cli/publishcommand.h"
#include "cli/recovercommand.h"
#include "cli/refreshcommand.h"
#include "cli/sampleforum.h"
#include "cli/threadcommand.h"
#include "cli/unlockfolder.h"
#include "forums/forumid.h"
#include "net/proxysettings.h"
#include "platform/machineidentity.h"
#include "posts/forumindex.h"
#include "storage/atomicfile.h"
#include "storage/config.h"
#include "storage/error.h"
#include "storage/sealed.h"
#include "storage/textfile.h"
#include "storage/workspace.h"

namespace {

using namespace corvada::cli;

// Only success is returned; the caller prints its own message in place of the reason.
bool writeOutput(const std::string& path, const std::string& bytes) {
    return corvada::replaceFileAtomically(path, bytes).ok();
}

// Any failure deletes out before reporting, so no stale or partial result stays under that name.
int unsealCommand(const std::string& passphrase, const std::string& in, const std::string& out) {
    bool readable = false;
    const std::string sealedText = corvada::readFileBytes(in, &readable);
    std::string plain;
    bool hadMember = false;
    // unsealBytes runs only on a readable file. hadMember tells an archive that opened but holds
    // no document apart from a wrong passphrase.
    const bool opened = readable && corvada::unsealBytes(passphrase, sealedText, &plain, &hadMember);
    if (!opened || !hadMember) {
        corvada::deleteFile(out);
        // The messages follow the step that failed: unreadable input, then a failed unseal, then
        // an archive with no document.
        if (!readable) return failure("cannot read " + in);
        if (!opened) return failure("cannot unseal " + in + ": wrong passphrase or damaged file");
        return failure("cannot unseal " + in + ": the archive holds no sealed document");
    }
    if (!writeOutput(out, plain)) {
        corvada::deleteFile(out);
        return failure("cannot write " + out);
    }
    return kOk;
}

int seedSampleCommand(const Command& cmd) {
    corvada::SampleForumPlan plan;
    // Adds the final slash, e.g. "/tmp/home" becomes "/tmp/home/". usageProblem has already
    // refused an empty creatorHome, so back() has a character to read.
    plan.creatorHome = cmd.creatorHome.back() == '/' ? cmd.creatorHome : cmd.creatorHome + "/";
    plan.credentialsOut = cmd.credentialsOut;
    // The operands are the three Quib codes, counted by usageProblem.
    plan.quibCodes = cmd.operands;
    corvada::seedSampleForum(plan);
    print("The sample forum " + std::string(corvada::kSampleForumId) + " is ready; credential text in " +
          cmd.credentialsOut + "\n");
    return kOk;
}

// Sealed strings hold UTF-8 text typed into the windows. Without its index mark, the input must
// be whole Base64 groups that unseal to UTF-8 without control characters (other than tabs and
// line ends); anything else is the wrong passphrase or no sealed string at all.
std::optional<std::string> unsealToText(const std::string& passphrase, std::string sealed) {
    // The marker is removed only at the very start of the string.
    if (sealed.rfind(corvada::kSealedFieldMarker, 0) == 0) sealed.erase(0, corvada::kSealedFieldMarker.size());
    // The empty text seals to the empty string, whatever the passphrase.
    if (sealed.empty()) return std::string();
    // Base64 comes in groups of four, so a 6-character input is refused before any unsealing is
    // tried.
    const bool base64 = sealed.size() % 4 == 0 &&
                        sealed.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"
                                                 "0123456789+/=") == std::string::npos;
    if (!base64) return std::nullopt;
    // What unsealString returns is judged only as text: bad UTF-8 or control characters mean a
    // wrong passphrase.
    const std::string text = corvada::unsealString(passphrase, sealed);
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString decoded = utf8.decode(QByteArray::fromStdString(text));
    if (utf8.hasError()) return std::nullopt;
    // Each UTF-16 unit is tested; tab, LF and CR are the only controls let through, so a NUL or an
    // escape rejects the result.
    for (const QChar c : decoded)
        if (c.category() == QChar::Other_Control && c != u'\t' && c != u'\n' && c != u'\r')
            return std::nullopt;
    return text;
}

// The passphrase of --passphrase-file F, else asked on the terminal (by ask). A file written by
// echo ends in a line break that is not part of the passphrase.
PassphraseSource passphraseOf(const Command& cmd, std::optional<std::string> (*ask)(std::string*)) {
    // The lambda holds cmd by reference, so it must not outlive the Command; in run it is used
    // only within the call it is passed to.
    return [&cmd, ask](std::string* why) -> std::optional<std::string> {
        if (!cmd.hasPassphraseFile) return ask(why);
        bool readable = false;
        std::string bytes = corvada::readFileBytes(cmd.passphraseFile, &readable);
        if (!readable) {
            *why = "cannot read the passphrase file " + cmd.passphraseFile;
            return std::nullopt;
        }
        while (!bytes.empty() && (bytes.back() == '\n' || bytes.back() == '\r')) bytes.pop_back();
        return bytes;
    };
}

// keep-offline's --parallel: 0 when not given, -1 when not a number from 1 to 32.
int parallelOf(const Command& cmd) {
    if (cmd.parallel.empty()) return 0;
    // Allowing at most two digits keeps stoi in range. "8" gives 8, while "33", "+5" and "008"
    // give -1, and so do "0" and "00" once stoi has read them.
    const bool digits = cmd.parallel.size() <= 2 && cmd.parallel.find_first_not_of("0123456789") == std::string::npos;
    const int parallel = digits ? std::stoi(cmd.parallel) : 0;
    return parallel >= 1 && parallel <= 32 ? parallel : -1;
}

// A deployment's corvada.ini may change the identity salt and names the service. Reading it
// never creates the user's folder; only the commands that work in the folder do.
void loadConfiguration(bool inProgramFolder) {
    // watchProxySettings is given the path whether or not the file exists.
    const std::string ini = inProgramFolder ? corvada::programFolder() + "corvada.ini" : corvada::configurationFile();
    if (corvada::fileExists(ini)) corvada::setConfig(corvada::readConfigFile(ini));
    corvada::watchProxySettings(ini);
}

std::string searchQuery(const Command& cmd) {
    std::string query;
    // Joins the operands with single spaces: "a" and "b c" give "a b c".
    for (const std::string& word : cmd.operands) query += (query.empty() ? "" : " ") + word;
    return query;
}

// The argument checks that need no file; "" when the command line is well formed.
std::string usageProblem(const Command& cmd) {
    // Each command name has its own branch. A name no branch matches reaches the seal family at
    // the end, where anything else is reported as unknown.
    if (cmd.name == "uhash")
        return cmd.hasPassphraseFile || !cmd.operands.empty() ? "uhash takes no arguments" : "";
    if (cmd.name == "seed-sample")
        return cmd.creatorHome.empty() || cmd.credentialsOut.empty() || cmd.operands.size() != 3
                   ? "seed-sample needs --creator-home, --credentials-out and three Quib codes"
                   : "";
    if (cmd.name == "cid") return cidUsageProblem(cmd);
    if (cmd.name == "recover")
        return cmd.operands.empty() ? "" : "recover takes no operands (the recovery text comes on standard input)";
    if (cmd.name == "credentials") {
        if (cmd.forum.empty() || (cmd.role != "editor" && cmd.role != "viewer") || !cmd.operands.empty())
            return "credentials needs --forum ID and --role editor or viewer";
        return corvada::isAcceptableJoinForumId(cmd.forum) ? "" : "a forum id is made of letters and digits";
    }
    if (cmd.name == "export")
        return cmd.forum.empty() || cmd.to.empty() || !cmd.operands.empty() ? "export needs --forum ID and --to DIR" : "";
    if (cmd.name == "keep-offline") {
        if (cmd.forum.empty() || !cmd.operands.empty()) return "keep-offline needs --forum ID";
        return parallelOf(cmd) < 0 ? "--parallel is a number from 1 to 32" : "";
    }
    if (cmd.name == "verify") return verifyUsageProblem(cmd);
    if (cmd.name == "search") {
        // A query of nothing but spaces and tabs counts as none.
        if (searchQuery(cmd).find_first_not_of(" \t") == std::string::npos) return "search needs a QUERY";
        if (cmd.posts && cmd.drafts) return "search takes --posts or --drafts, not both";
        // search checks its id with isLettersAndDigits, where the other forum commands use
        // isAcceptableJoinForumId.
        return corvada::isLettersAndDigits(cmd.forum) ? "" : "--forum needs a forum id";
    }
    if (cmd.name == "refresh" || cmd.name == "new") {
        if (cmd.forum.empty() || !cmd.operands.empty()) return cmd.name + " needs --forum ID";
        if (cmd.markRead && cmd.name != "new") return "--mark-read is an option of new";
        // The id names a folder: nothing but letters and digits may steer it.
        return corvada::isAcceptableJoinForumId(cmd.forum) ? "" : "a forum id is made of letters and digits";
    }
    if (cmd.name == "publish") {
        // publish refuses --to. Both publish and reply reach publishCommand with cmd.to, so that
        // field is what tells a reply apart.
        if (cmd.forum.empty() || corvada::trim(cmd.title).empty() || cmd.operands.size() != 1 || !cmd.to.empty())
            return "publish needs --forum ID, --title TITLE and one FILE";
        return corvada::isAcceptableJoinForumId(cmd.forum) ? "" : "a forum id is made of letters and digits";
    }
    if (cmd.name == "reply") {
        if (cmd.forum.empty() || cmd.to.empty() || corvada::trim(cmd.title).empty() || cmd.operands.size() != 1)
            return "reply needs --forum ID, --to CID, --title TITLE and one FILE";
        return corvada::isAcceptableJoinForumId(cmd.forum) ? "" : "a forum id is made of letters and digits";
    }
    if (cmd.name == "thread") {
        if (cmd.forum.empty() || cmd.operands.size() != 1) return "thread needs --forum ID and one CID";
        return corvada::isAcceptableJoinForumId(cmd.forum) ? "" : "a forum id is made of letters and digits";
    }
    const bool fileCommand = cmd.name == "seal" || cmd.name == "unseal";
    const bool stringCommand = cmd.name == "seal-string" || cmd.name == "unseal-string";
    if (!fileCommand && !stringCommand) return "unknown command " + cmd.name;
    // The seal commands never ask on the terminal, so the file is required.
    if (!cmd.hasPassphraseFile) return cmd.name + " needs --passphrase-file F";
    const size_t wanted = fileCommand ? 2 : 1;
    // seal and unseal take IN and OUT; the string commands take the text itself.
    if (cmd.operands.size() != wanted) return cmd.name + (fileCommand ? " needs IN and OUT" : " needs one text");
    return "";
}

// Runs only after usageProblem has passed, so the operand indexes below exist.
int run(const Command& cmd) {
    if (cmd.name == "uhash") {
        // uhash reads the user's configuration, not the program folder's, as the identity salt may
        // come from there.
        loadConfiguration(false);
        print(corvada::computeMachineIdentity() + "\n");
        return kOk;
    }
    if (cmd.name == "cid") return corvada::cli::cidCommand(cmd.operands[0], cmd.cidVersion == "1" ? 1 : 0);
    if (cmd.name == "verify") return corvada::cli::verifyCommand(cmd.operands[0], cmd.operands[1]);
    // These four read the program folder's configuration. seed-sample returns before any
    // unlocking; the other three need the folder unlocked first.
    if (cmd.name == "seed-sample" || cmd.name == "export" || cmd.name == "keep-offline" || cmd.name == "credentials") {
        loadConfiguration(true);
        if (cmd.name == "seed-sample") return seedSampleCommand(cmd);
        // A nonzero result from unlockProgramFolder is the exit status and ends the command.
        if (const int locked = unlockProgramFolder(corvada::programFolder(), passphraseOf(cmd, askPassphrase)))
            return locked;
        if (cmd.name == "export") return corvada::cli::exportCommand(cmd.forum, cmd.to, cmd.pdf);
        if (cmd.name == "credentials")
            return corvada::cli::credentialsCommand(corvada::programFolder(), cmd.forum, cmd.role == "editor",
                                                    cmd.out);
        // parallelOf gives 0 when --parallel is absent; usageProblem has already refused a -1, and
        // max keeps one from reaching the command.
        return corvada::cli::keepOfflineCommand(cmd.forum, std::max(parallelOf(cmd), 0));
    }
    if (cmd.name == "recover") {
        loadConfiguration(true);
        // Standard input is read to its end before recovery starts. The passphrase comes from
        // --passphrase-file when given, else from askNewPassphrase.
        const std::string text((std::istreambuf_iterator<char>(std::cin)), std::istreambuf_iterator<char>());
        return corvada::cli::recoverCommand(corvada::programFolder() + "data/",
                                            passphraseOf(cmd, corvada::cli::askNewPassphrase), text);
    }
    if (cmd.name == "search" || cmd.name == "refresh" || cmd.name == "new" || cmd.name == "publish" ||
        cmd.name == "reply" || cmd.name == "thread") {
        loadConfiguration(true);
        // The six forum commands below share one unlock; publish and reply differ only in cmd.to.
        if (const int locked = unlockProgramFolder(corvada::programFolder(), passphraseOf(cmd, askPassphrase)))
            return locked;
        if (cmd.name == "publish" || cmd.name == "reply")
            return corvada::cli::publishCommand({cmd.forum, cmd.title, cmd.tags, cmd.operands[0], cmd.to});
        if (cmd.name == "thread")
            return corvada::cli::threadCommand(corvada::programFolder(), cmd.forum, cmd.operands[0]);
        if (cmd.name == "search")
            return corvada::cli::searchCommand({cmd.forum, cmd.posts, cmd.drafts, searchQuery(cmd)});
        if (cmd.name == "new")
            return corvada::cli::newPostsCommand(corvada::programFolder(), cmd.forum, cmd.markRead);
        return corvada::cli::refreshCommand(corvada::programFolder(), cmd.forum,
                                            corvada::computeMachineIdentity());
    }

    // Only seal, unseal, seal-string and unseal-string reach this point, each with
    // --passphrase-file checked by usageProblem. The file's bytes are used as they are, with no
    // line ends removed as passphraseOf does.
    bool readable = false;
    const std::string passphrase = corvada::readFileBytes(cmd.passphraseFile, &readable);
    if (!readable) return failure("cannot read the passphrase file " + cmd.passphraseFile);

    if (cmd.name == "seal-string") {
        // The sealed text is printed with no line end.
        print(corvada::sealString(passphrase, cmd.operands[0]));
    } else if (cmd.name == "unseal-string") {
        const std::optional<std::string> text = unsealToText(passphrase, cmd.operands[0]);
        if (!text) return failure("the text does not unseal with this passphrase");
        print(*text);
    } else if (cmd.name == "unseal") {
        return unsealCommand(passphrase, cmd.operands[0], cmd.operands[1]);
    } else {
        // The remaining case is seal, from operands[0] to operands[1].
        corvada::sealFile(passphrase, cmd.operands[0], cmd.operands[1]);
    }
    return kOk;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace corvada::cli;
    std::vector<std::string> args(argv + 1, argv + argc);
    // corvadactl names the folder it was started from: the program folder is found from there,
    // not from wherever this program is installed.
    if (args.size() >= 2 && args[0] == kLaunchedFromOption) {
        corvada::setLauncherFolder(args[1]);
        // The two launcher words go before anything else reads args, so answerWithoutCommand and
        // parse see the words corvadactl was given.
        args.erase(args.begin(), args.begin() + 2);
    }
    if (const std::optional<int> answered = answerWithoutCommand(args)) return *answered;
    Command cmd;
    const std::string problem = parse(args, &cmd);
    if (!problem.empty()) return usageError(problem);
    // Checks that need no file run before run touches any folder or configuration.
    if (const std::string usage = usageProblem(cmd); !usage.empty()) return usageError(usage);
    try {
        return run(cmd);
    } catch (const corvada::Error& e) {
        return failure(e.what());
    } catch (const std::exception& e) {
        return failure(e.what());
    }
}
