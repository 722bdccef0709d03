// corvadactl: the command-line companion of Corvada. It seals and unseals with exactly the code
// the desktop client uses, prints this computer's identity, and computes and checks IPFS CIDs.
#include <QStringDecoder>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "cli/cidcommands.h"
#include "cli/exportcommand.h"
#include "cli/searchcommand.h"
#include "cli/keepofflinecommand.h"
#include "cli/publishcommand.h"
#include "cli/refreshcommand.h"
#include "cli/sampleforum.h"
#include "corvada_version.h"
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

constexpr int kOk = 0;
constexpr int kFailed = 1;
constexpr int kBadArguments = 2;

const char kUsage[] =
    "corvadactl " CORVADA_VERSION_TEXT " - sealed files, sealed strings and machine identity\n"
    "\n"
    "Usage:\n"
    "  corvadactl seal --passphrase-file F IN OUT\n"
    "      Seal the file IN into the sealed file OUT.\n"
    "  corvadactl unseal --passphrase-file F IN OUT\n"
    "      Unseal the sealed file IN into OUT. On a wrong passphrase or a damaged file the\n"
    "      exit status is 1 and OUT does not exist afterwards.\n"
    "  corvadactl seal-string --passphrase-file F TEXT\n"
    "      Print the sealed string of TEXT (no line end is added).\n"
    "  corvadactl unseal-string --passphrase-file F SEALED\n"
    "      Print the text of a sealed string (no line end is added). SEALED may carry the\n"
    "      \"!~!~!\" mark of a title or tag as the forum index stores it. When it does not\n"
    "      unseal to text with this passphrase the exit status is 1. The empty string (an\n"
    "      empty title) unseals to the empty text.\n"
    "  corvadactl uhash\n"
    "      Print this computer's machine identity.\n"
    "  corvadactl seed-sample --creator-home DIR --credentials-out FILE CODE CODE CODE\n"
    "      Create the sample forum TheZanyJournal on the service named in corvada.ini, with\n"
    "      its creator's files under DIR, and write its editor credential text to FILE.\n"
    "      CODE: three unused Quib codes (creating, two sample members).\n"
    "  corvadactl cid [--cid-version 0|1] FILE\n"
    "      Print the CID IPFS (Kubo, default settings) gives FILE: CIDv0 by default, CIDv1\n"
    "      with raw leaves for --cid-version 1.\n"
    "  corvadactl verify CID FILE\n"
    "      Check that FILE, the file itself or a CAR archive of it, is the content CID names,\n"
    "      within the sizes a post can have. Exit status 0 when it is, 1 when it is not.\n"
    "  corvadactl keep-offline --forum ID [--parallel N]\n"
    "      Refresh the index of forum ID (in this program folder), then download, check and\n"
    "      unseal every post not kept yet, N at a time (1 to 32; default ParallelDownloads).\n"
    "      Exit status 1 when some post could not be kept.\n"
    "  corvadactl export --forum ID --to DIR [--pdf FILE]\n"
    "      Write the downloaded posts of forum ID (in this program folder) unsealed to the\n"
    "      folder DIR: index.html, and in DIR/posts each post's RTF document, HTML page and\n"
    "      pictures; with --pdf also one PDF of the whole forum.\n"
    "  corvadactl refresh --forum ID\n"
    "      Refresh the stored index of the joined forum ID as the Refresh link does (only\n"
    "      the posts published since, when the service allows it) and print one line:\n"
    "      \"<posts> posts, <new> new, <bytes> bytes\": the posts in the index, those new\n"
    "      since the last visit, and the size of the index answer's body.\n"
    "  corvadactl new --forum ID [--mark-read]\n"
    "      Print the titles of the new posts of forum ID from its stored index, one a line;\n"
    "      with --mark-read they are then marked read.\n"
    "  corvadactl search [--forum ID] [--posts|--drafts] QUERY\n"
    "      Search the visible text of the downloaded posts, drafts and notes (the index is\n"
    "      brought up to date first). One result per line, best first: forum id, title and\n"
    "      snippet separated by tabs, matched words in [brackets]. Words in any order;\n"
    "      \"quoted words\" as a phrase; word* for every word it begins; accents ignored.\n"
    "      Exit status 0 with results, 1 with none.\n"
    "  corvadactl publish --forum ID --title TITLE [--tags a,b] FILE\n"
    "      Publish the RTF document FILE as a post of forum ID, joined in this program folder,\n"
    "      as the window's \"Post!\" does: sealed, pinned, its CID checked, registered (the\n"
    "      forum's posting cost is spent). Prints the post's CID; on a refusal or failure the\n"
    "      reason goes to stderr and the exit status is 1.\n"
    "  corvadactl --help\n"
    "      Print this text.\n"
    "  corvadactl --version\n"
    "      Print the version.\n"
    "\n"
    "The passphrase is the exact bytes of file F (a final line end counts too).\n"
    "Put \"--\" before a TEXT that begins with \"-\".\n"
    "Exit status: 0 success, 1 the operation failed, 2 bad arguments.\n";

struct Command {
    std::string name;
    std::string passphraseFile;
    bool hasPassphraseFile = false;
    std::string creatorHome, credentialsOut;
    std::string cidVersion = "0";
    std::string forum, to, pdf;
    std::string title, tags;
    std::string parallel;  // keep-offline's --parallel, checked by the command
    bool markRead = false;  // new's --mark-read
    bool posts = false, drafts = false;  // search's --posts and --drafts
    std::vector<std::string> operands;
};

int usageError(const std::string& why) {
    std::fprintf(stderr, "corvadactl: %s\n\n%s", why.c_str(), kUsage);
    return kBadArguments;
}

int failure(const std::string& why) {
    std::fprintf(stderr, "corvadactl: %s\n", why.c_str());
    return kFailed;
}

// Returns "" when the arguments are well formed, else the reason.
std::string parse(const std::vector<std::string>& args, Command* cmd) {
    cmd->name = args[0];
    bool optionsEnded = false;
    for (size_t i = 1; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (!optionsEnded && a == "--") {
            optionsEnded = true;
        } else if (!optionsEnded && a == "--passphrase-file") {
            if (i + 1 >= args.size()) return "--passphrase-file needs a file name";
            cmd->passphraseFile = args[++i];
            cmd->hasPassphraseFile = true;
        } else if (!optionsEnded && a.rfind("--passphrase-file=", 0) == 0) {
            cmd->passphraseFile = a.substr(18);
            cmd->hasPassphraseFile = true;
        } else if (!optionsEnded && (a == "--creator-home" || a == "--credentials-out")) {
            if (i + 1 >= args.size()) return a + " needs a path";
            (a == "--creator-home" ? cmd->creatorHome : cmd->credentialsOut) = args[++i];
        } else if (!optionsEnded && (a == "--forum" || a == "--to" || a == "--pdf")) {
            if (i + 1 >= args.size()) return a + " needs a value";
            (a == "--forum" ? cmd->forum : a == "--to" ? cmd->to : cmd->pdf) = args[++i];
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
            cmd->cidVersion = a.substr(14);
        } else if (!optionsEnded && a.size() > 1 && a[0] == '-') {
            return "unknown option " + a;
        } else {
            cmd->operands.push_back(a);
        }
    }
    return "";
}

void print(const std::string& bytes) {
    std::fwrite(bytes.data(), 1, bytes.size(), stdout);
    std::fflush(stdout);
}

bool writeOutput(const std::string& path, const std::string& bytes) {
    return corvada::replaceFileAtomically(path, bytes).ok();
}

int unsealCommand(const std::string& passphrase, const std::string& in, const std::string& out) {
    bool readable = false;
    const std::string sealedText = corvada::readFileBytes(in, &readable);
    std::string plain;
    bool hadMember = false;
    const bool opened = readable && corvada::unsealBytes(passphrase, sealedText, &plain, &hadMember);
    if (!opened || !hadMember) {
        corvada::deleteFile(out);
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
    plan.creatorHome = cmd.creatorHome.back() == '/' ? cmd.creatorHome : cmd.creatorHome + "/";
    plan.credentialsOut = cmd.credentialsOut;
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
    if (sealed.rfind(corvada::kSealedFieldMarker, 0) == 0) sealed.erase(0, corvada::kSealedFieldMarker.size());
    // The empty text seals to the empty string, whatever the passphrase.
    if (sealed.empty()) return std::string();
    const bool base64 = sealed.size() % 4 == 0 &&
                        sealed.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"
                                                 "0123456789+/=") == std::string::npos;
    if (!base64) return std::nullopt;
    const std::string text = corvada::unsealString(passphrase, sealed);
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString decoded = utf8.decode(QByteArray::fromStdString(text));
    if (utf8.hasError()) return std::nullopt;
    for (const QChar c : decoded)
        if (c.category() == QChar::Other_Control && c != u'\t' && c != u'\n' && c != u'\r')
            return std::nullopt;
    return text;
}

// keep-offline's --parallel: 0 when not given, -1 when not a number from 1 to 32.
int parallelOf(const Command& cmd) {
    if (cmd.parallel.empty()) return 0;
    const bool digits = cmd.parallel.size() <= 2 && cmd.parallel.find_first_not_of("0123456789") == std::string::npos;
    const int parallel = digits ? std::stoi(cmd.parallel) : 0;
    return parallel >= 1 && parallel <= 32 ? parallel : -1;
}

// A deployment's corvada.ini may change the identity salt and names the service. Reading it
// never creates the user's folder; only the commands that work in the folder do.
void loadConfiguration(bool inProgramFolder) {
    const std::string ini = inProgramFolder ? corvada::programFolder() + "corvada.ini" : corvada::configurationFile();
    if (corvada::fileExists(ini)) corvada::setConfig(corvada::readConfigFile(ini));
    corvada::watchProxySettings(ini);
}

std::string searchQuery(const Command& cmd) {
    std::string query;
    for (const std::string& word : cmd.operands) query += (query.empty() ? "" : " ") + word;
    return query;
}

// The argument checks that need no file; "" when the command line is well formed.
std::string usageProblem(const Command& cmd) {
    if (cmd.name == "uhash")
        return cmd.hasPassphraseFile || !cmd.operands.empty() ? "uhash takes no arguments" : "";
    if (cmd.name == "seed-sample")
        return cmd.creatorHome.empty() || cmd.credentialsOut.empty() || cmd.operands.size() != 3
                   ? "seed-sample needs --creator-home, --credentials-out and three Quib codes"
                   : "";
    if (cmd.name == "cid") {
        if (cmd.operands.size() != 1) return "cid needs one FILE";
        return cmd.cidVersion != "0" && cmd.cidVersion != "1" ? "--cid-version is 0 or 1" : "";
    }
    if (cmd.name == "export")
        return cmd.forum.empty() || cmd.to.empty() || !cmd.operands.empty() ? "export needs --forum ID and --to DIR" : "";
    if (cmd.name == "keep-offline") {
        if (cmd.forum.empty() || !cmd.operands.empty()) return "keep-offline needs --forum ID";
        return parallelOf(cmd) < 0 ? "--parallel is a number from 1 to 32" : "";
    }
    if (cmd.name == "verify") return cmd.operands.size() != 2 ? "verify needs CID and FILE" : "";
    if (cmd.name == "search") {
        if (searchQuery(cmd).find_first_not_of(" \t") == std::string::npos) return "search needs a QUERY";
        if (cmd.posts && cmd.drafts) return "search takes --posts or --drafts, not both";
        return corvada::isLettersAndDigits(cmd.forum) ? "" : "--forum needs a forum id";
    }
    if (cmd.name == "refresh" || cmd.name == "new") {
        if (cmd.forum.empty() || !cmd.operands.empty()) return cmd.name + " needs --forum ID";
        if (cmd.markRead && cmd.name != "new") return "--mark-read is an option of new";
        // The id names a folder: nothing but letters and digits may steer it.
        return corvada::isAcceptableJoinForumId(cmd.forum) ? "" : "a forum id is made of letters and digits";
    }
    if (cmd.name == "publish")
        return cmd.forum.empty() || corvada::trim(cmd.title).empty() || cmd.operands.size() != 1
                   ? "publish needs --forum ID, --title TITLE and one FILE"
                   : "";
    const bool fileCommand = cmd.name == "seal" || cmd.name == "unseal";
    const bool stringCommand = cmd.name == "seal-string" || cmd.name == "unseal-string";
    if (!fileCommand && !stringCommand) return "unknown command " + cmd.name;
    if (!cmd.hasPassphraseFile) return cmd.name + " needs --passphrase-file F";
    const size_t wanted = fileCommand ? 2 : 1;
    if (cmd.operands.size() != wanted) return cmd.name + (fileCommand ? " needs IN and OUT" : " needs one text");
    return "";
}

int run(const Command& cmd) {
    if (cmd.name == "uhash") {
        loadConfiguration(false);
        print(corvada::computeMachineIdentity() + "\n");
        return kOk;
    }
    if (cmd.name == "cid") return corvada::cli::cidCommand(cmd.operands[0], cmd.cidVersion == "1" ? 1 : 0);
    if (cmd.name == "verify") return corvada::cli::verifyCommand(cmd.operands[0], cmd.operands[1]);
    if (cmd.name == "seed-sample" || cmd.name == "export" || cmd.name == "keep-offline") {
        loadConfiguration(true);
        if (cmd.name == "seed-sample") return seedSampleCommand(cmd);
        if (cmd.name == "export") return corvada::cli::exportCommand(cmd.forum, cmd.to, cmd.pdf);
        return corvada::cli::keepOfflineCommand(cmd.forum, std::max(parallelOf(cmd), 0));
    }
    if (cmd.name == "search" || cmd.name == "refresh" || cmd.name == "new" || cmd.name == "publish") {
        loadConfiguration(true);
        if (cmd.name == "publish")
            return corvada::cli::publishCommand({cmd.forum, cmd.title, cmd.tags, cmd.operands[0]});
        if (cmd.name == "search")
            return corvada::cli::searchCommand({cmd.forum, cmd.posts, cmd.drafts, searchQuery(cmd)});
        if (cmd.name == "new")
            return corvada::cli::newPostsCommand(corvada::programFolder(), cmd.forum, cmd.markRead);
        return corvada::cli::refreshCommand(corvada::programFolder(), cmd.forum,
                                            corvada::computeMachineIdentity());
    }

    bool readable = false;
    const std::string passphrase = corvada::readFileBytes(cmd.passphraseFile, &readable);
    if (!readable) return failure("cannot read the passphrase file " + cmd.passphraseFile);

    if (cmd.name == "seal-string") {
        print(corvada::sealString(passphrase, cmd.operands[0]));
    } else if (cmd.name == "unseal-string") {
        const std::optional<std::string> text = unsealToText(passphrase, cmd.operands[0]);
        if (!text) return failure("the text does not unseal with this passphrase");
        print(*text);
    } else if (cmd.name == "unseal") {
        return unsealCommand(passphrase, cmd.operands[0], cmd.operands[1]);
    } else {
        corvada::sealFile(passphrase, cmd.operands[0], cmd.operands[1]);
    }
    return kOk;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty()) return usageError("no command given");
    if (args[0] == "--help" || args[0] == "-h") {
        print(kUsage);
        return kOk;
    }
    if (args[0] == "--version") {
        print("corvadactl " CORVADA_VERSION_TEXT "\n");
        return kOk;
    }
    Command cmd;
    const std::string problem = parse(args, &cmd);
    if (!problem.empty()) return usageError(problem);
    if (const std::string usage = usageProblem(cmd); !usage.empty()) return usageError(usage);
    try {
        return run(cmd);
    } catch (const corvada::Error& e) {
        return failure(e.what());
    } catch (const std::exception& e) {
        return failure(e.what());
    }
}
