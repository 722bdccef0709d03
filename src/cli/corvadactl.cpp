// corvadactl: the command-line companion of Corvada. It seals and unseals with exactly the code
// the desktop client uses, prints this computer's identity, and computes and checks IPFS CIDs.
#include <QStringDecoder>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "cli/cidcommands.h"
#include "cli/exportcommand.h"
#include "cli/keepofflinecommand.h"
#include "cli/publishcommand.h"
#include "cli/sampleforum.h"
#include "corvada_version.h"
#include "net/proxysettings.h"
#include "platform/machineidentity.h"
#include "posts/forumindex.h"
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
    "      unseal to text with this passphrase the exit status is 1.\n"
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
    "  corvadactl export --forum ID --to DIR [--pdf FILE]\n"
    "      Write the downloaded posts of forum ID (in this program folder) unsealed to the\n"
    "      folder DIR: index.html, and in DIR/posts each post's RTF document, HTML page and\n"
    "      pictures; with --pdf also one PDF of the whole forum.\n"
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
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool written = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && written;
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
    if (cmd.creatorHome.empty() || cmd.credentialsOut.empty() || cmd.operands.size() != 3)
        return usageError("seed-sample needs --creator-home, --credentials-out and three Quib codes");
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
    const bool base64 = !sealed.empty() && sealed.size() % 4 == 0 &&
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

int run(const Command& cmd) {
    if (cmd.name == "uhash") {
        if (cmd.hasPassphraseFile || !cmd.operands.empty()) return usageError("uhash takes no arguments");
        print(corvada::computeMachineIdentity() + "\n");
        return kOk;
    }
    if (cmd.name == "seed-sample") return seedSampleCommand(cmd);
    if (cmd.name == "cid") {
        if (cmd.operands.size() != 1) return usageError("cid needs one FILE");
        if (cmd.cidVersion != "0" && cmd.cidVersion != "1") return usageError("--cid-version is 0 or 1");
        return corvada::cli::cidCommand(cmd.operands[0], cmd.cidVersion == "1" ? 1 : 0);
    }
    if (cmd.name == "export") {
        if (cmd.forum.empty() || cmd.to.empty() || !cmd.operands.empty())
            return usageError("export needs --forum ID and --to DIR");
        return corvada::cli::exportCommand(cmd.forum, cmd.to, cmd.pdf);
    }
    if (cmd.name == "keep-offline") {
        if (cmd.forum.empty() || !cmd.operands.empty())
            return usageError("keep-offline needs --forum ID");
        int parallel = 0;
        if (!cmd.parallel.empty()) {
            const bool digits = cmd.parallel.size() <= 2 &&
                                cmd.parallel.find_first_not_of("0123456789") == std::string::npos;
            parallel = digits ? std::stoi(cmd.parallel) : 0;
            if (parallel < 1 || parallel > 32) return usageError("--parallel is a number from 1 to 32");
        }
        return corvada::cli::keepOfflineCommand(cmd.forum, parallel);
    }
    if (cmd.name == "publish") {
        if (cmd.forum.empty() || corvada::trim(cmd.title).empty() || cmd.operands.size() != 1)
            return usageError("publish needs --forum ID, --title TITLE and one FILE");
        return corvada::cli::publishCommand({cmd.forum, cmd.title, cmd.tags, cmd.operands[0]});
    }
    if (cmd.name == "verify") {
        if (cmd.operands.size() != 2) return usageError("verify needs CID and FILE");
        return corvada::cli::verifyCommand(cmd.operands[0], cmd.operands[1]);
    }
    const bool fileCommand = cmd.name == "seal" || cmd.name == "unseal";
    const bool stringCommand = cmd.name == "seal-string" || cmd.name == "unseal-string";
    if (!fileCommand && !stringCommand) return usageError("unknown command " + cmd.name);
    if (!cmd.hasPassphraseFile) return usageError(cmd.name + " needs --passphrase-file F");
    const size_t wanted = fileCommand ? 2 : 1;
    if (cmd.operands.size() != wanted)
        return usageError(cmd.name + (fileCommand ? " needs IN and OUT" : " needs one text"));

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

// A deployment's corvada.ini beside the program may change the identity salt.
void loadConfiguration() {
    const std::string ini = corvada::programFolder() + "corvada.ini";
    if (corvada::fileExists(ini)) corvada::setConfig(corvada::readConfigFile(ini));
    corvada::watchProxySettings(ini);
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
    try {
        loadConfiguration();
        return run(cmd);
    } catch (const corvada::Error& e) {
        return failure(e.what());
    } catch (const std::exception& e) {
        return failure(e.what());
    }
}
