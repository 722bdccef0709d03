/*
 * Runs the built corvadactl program as a child process and checks its exit status, standard output
 * and standard error against the library it is built on. Most tests go through ctl, which points
 * CORVADA_HOME at a fresh temporary folder, quotes each argument for the shell and collects both
 * output streams from files. A few tests start the program under a pseudo-terminal, or in a new
 * session without one, to exercise the passphrase prompts. Status 0 is success, 1 a failure on the
 * given input, and 2 a usage error. protectedFolder builds key-protected folders for the recover,
 * credentials and private-file tests.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <regex>
#include <vector>

#include "forums/credentials.h"
#include "ipfs/car.h"
#include "ipfs/dagbuilder.h"
#include "storage/folderprotection.h"
#include "storage/localkey.h"
#include "storage/privatefile.h"
#include "storage/programfolder.h"
#include "storage/sealed.h"
#include "storage/textfile.h"
#include "support/tempdir.h"

using corvada::test::slurp;
using corvada::test::spit;
using corvada::test::TempDir;

namespace {

// A finished run: status is the exit code, or -1 when the program did not exit normally; out and
// err hold the whole standard output and standard error.
struct Outcome {
    int status = -1;
    std::string out, err;
};

// Wraps s in single quotes for the shell and writes each quote inside it as '\'' (close, escaped
// quote, reopen). So it's becomes 'it'\''s' and reaches the program as one unchanged argument.
std::string quoted(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// Runs the built corvadactl with args; CORVADA_HOME points at an empty folder so no
// corvada.ini of the build tree is picked up.
Outcome ctl(const TempDir& dir, const std::vector<std::string>& args) {
    // The assignment in front of the command sets CORVADA_HOME for this one run only.
    std::string command = "CORVADA_HOME=" + quoted(dir.path()) + " " + quoted(CORVADACTL_PATH);
    for (const auto& a : args) command += " " + quoted(a);
    // Output goes to files in the same folder instead of pipes, so both streams are read in full
    // after the process has ended; the next run overwrites them.
    command += " >" + quoted(dir.file("stdout")) + " 2>" + quoted(dir.file("stderr"));
    const int raw = std::system(command.c_str());
    Outcome o;
    // A run ended by a signal gives -1, which matches no expected status.
    o.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    o.out = slurp(dir.file("stdout"));
    o.err = slurp(dir.file("stderr"));
    return o;
}

}  // namespace

// The passphrase file is used byte for byte: a file sealed with "secret\n" must be opened by
// unsealBytes with the same trailing newline.
TEST(Corvadactl, SealsAndUnsealsFilesWithThePassphraseFilesExactBytes) {
    TempDir dir;
    spit(dir.file("pass"), "secret\n");  // the line end is part of the passphrase
    spit(dir.file("in"), "document body");
    Outcome o = ctl(dir, {"seal", "--passphrase-file", dir.file("pass"), dir.file("in"), dir.file("sealed")});
    ASSERT_EQ(o.status, 0) << o.err;
    std::string plain;
    EXPECT_TRUE(corvada::unsealBytes("secret\n", slurp(dir.file("sealed")), &plain));
    EXPECT_EQ(plain, "document body");
    o = ctl(dir, {"unseal", "--passphrase-file", dir.file("pass"), dir.file("sealed"), dir.file("out")});
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(slurp(dir.file("out")), "document body");
}

// Each of three unseal failures must exit 1 and say "cannot": a passphrase that differs only by a
// trailing blank, a file that is not sealed, and a missing input. The earlier output file must be
// gone afterwards, not left behind old or partly written.
TEST(Corvadactl, WrongPassphraseOrDamagedFileExitsOneWithoutOutput) {
    TempDir dir;
    spit(dir.file("pass"), "secret");
    spit(dir.file("wrong"), "secret ");
    spit(dir.file("sealed"), corvada::sealBytes("secret", "x"));
    spit(dir.file("damaged"), "AAAAAAAAAAAAAAAAAAAA");
    for (const auto& c : {std::pair<std::string, std::string>{"wrong", "sealed"}, {"pass", "damaged"},
                          {"pass", "missing"}}) {
        spit(dir.file("out"), "old");
        const Outcome o = ctl(dir, {"unseal", "--passphrase-file", dir.file(c.first),
                                    dir.file(c.second), dir.file("out")});
        EXPECT_EQ(o.status, 1) << c.second;
        EXPECT_NE(o.err.find("cannot"), std::string::npos) << o.err;
        EXPECT_FALSE(corvada::fileExists(dir.file("out"))) << c.second;
    }
    // Sealing a missing input also exits 1 and reports the problem.
    const Outcome o = ctl(dir, {"seal", "--passphrase-file", dir.file("pass"), dir.file("missing"),
                                dir.file("out")});
    EXPECT_EQ(o.status, 1);
    EXPECT_FALSE(o.err.empty());
}

// seal-string prints the sealed text with no newline, and the one-word --passphrase-file=F form
// works as well as the two-word form.
TEST(Corvadactl, SealedStringsArePrintedWithoutLineEnd) {
    TempDir dir;
    spit(dir.file("pass"), "correct horse");
    Outcome o = ctl(dir, {"seal-string", "--passphrase-file", dir.file("pass"), "Tags: news, \xc3\xa9t\xc3\xa9"});
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(o.out, "xUnDBE/rKk2pg0r6ngJDWe6=");  // the openssl vector of the string tests
    o = ctl(dir, {"unseal-string", "--passphrase-file=" + dir.file("pass"), "xUnDBE/rKk2pg0r6ngJDWe6="});
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(o.out, "Tags: news, \xc3\xa9t\xc3\xa9");
    // "--" ends the options, so a text that starts with a dash is sealed rather than read as an
    // option.
    o = ctl(dir, {"seal-string", "--passphrase-file", dir.file("pass"), "--", "-dash"});
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(o.out, corvada::sealString("correct horse", "-dash"));
}

// Titles and tags as the forum index stores them carry a mark; input that does not unseal to
// text is an error, not garbage printed with success.
TEST(Corvadactl, UnsealStringTakesIndexFieldsAndRefusesWhatDoesNotUnseal) {
    TempDir dir;
    spit(dir.file("pass"), "correct horse");
    spit(dir.file("wrong"), "wrong horse battery");
    const std::string sealed = corvada::sealString("correct horse", "Harvest report");
    // The forum index mark !~!~! is stripped before unsealing, so the marked form prints the plain
    // title.
    Outcome o = ctl(dir, {"unseal-string", "--passphrase-file", dir.file("pass"), "!~!~!" + sealed});
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(o.out, "Harvest report");
    // An empty title seals to the empty string, which unseals to the empty text with any passphrase.
    ASSERT_EQ(corvada::sealString("correct horse", ""), "");
    // The empty text and the bare mark both unseal to empty text and succeed, even under the wrong
    // passphrase.
    for (const std::string& empty : {std::string(), std::string("!~!~!")}) {
        o = ctl(dir, {"unseal-string", "--passphrase-file", dir.file("wrong"), "--", empty});
        EXPECT_EQ(o.status, 0) << o.err;
        EXPECT_EQ(o.out, "");
    }
    // Three inputs must exit 1 with nothing on standard output: the marked sealed title under the
    // wrong passphrase, text that is not base64, and the short "abc".
    for (const std::string& bad : {std::string("!~!~!") + sealed, std::string("not base64!"), std::string("abc")}) {
        // Only the sealed title is tried with the wrong passphrase; the other two fail under the
        // right one, so their failure comes from the text itself.
        o = ctl(dir, {"unseal-string", "--passphrase-file", dir.file(bad == "!~!~!" + sealed ? "wrong" : "pass"), bad});
        EXPECT_EQ(o.status, 1) << bad;
        EXPECT_TRUE(o.out.empty()) << bad;
        EXPECT_NE(o.err.find("does not unseal"), std::string::npos) << o.err;
    }
}

// uhash takes no input. It prints 32 lower-case hex digits and a newline, and gives the same
// output on each run in the same folder.
TEST(Corvadactl, UhashIsStable) {
    TempDir dir;
    const Outcome a = ctl(dir, {"uhash"});
    const Outcome b = ctl(dir, {"uhash"});
    EXPECT_EQ(a.status, 0);
    EXPECT_TRUE(std::regex_match(a.out, std::regex("[0-9a-f]{32}\n"))) << a.out;
    EXPECT_EQ(a.out, b.out);
    // A deployment's identity salt beside the program changes it.
    spit(dir.file("corvada.ini"), "[SECRETS]\nIdentitySalt=other\n");
    EXPECT_NE(ctl(dir, {"uhash"}).out, a.out);
}

// cid prints version 0 by default and version 1 on request, and both are compared with fixed
// expected identifiers. verify accepts the plain file under either identifier, and the CAR under
// the v1 one.
TEST(Corvadactl, CidPrintsWhatKuboGivesAndVerifyChecksFilesAndCars) {
    TempDir dir;
    // 500,000 bytes of i mod 251: a vector of tests/ipfs/cid_vectors.inc.
    std::string post(500000, '\0');
    for (std::size_t i = 0; i < post.size(); ++i) post[i] = static_cast<char>(i % 251);
    spit(dir.file("post"), post);
    const char* v0 = "QmQM1x73dRfgCnVyUkeBbLaec7f4k3TQekMqYrJQceTqw7";
    const char* v1 = "bafybeiberxi4idfvd2nzcdl3nwojd54b3j6zdhdx6uxnuorzgscw7hiwf4";
    EXPECT_EQ(ctl(dir, {"cid", dir.file("post")}).out, std::string(v0) + "\n");
    EXPECT_EQ(ctl(dir, {"cid", "--cid-version", "1", dir.file("post")}).out, std::string(v1) + "\n");
    EXPECT_EQ(ctl(dir, {"cid", "--cid-version=0", dir.file("post")}).out, std::string(v0) + "\n");

    // Packs the content's blocks into a CAR file, which verify accepts under the v1 identifier.
    const corvada::ipfs::FileDag dag = corvada::ipfs::buildFileDag(post, 1);
    std::string car = corvada::ipfs::writeCar(dag.root, dag.blocks);
    spit(dir.file("post.car"), car);
    for (const auto& [cid, file] : {std::pair{v0, "post"}, std::pair{v1, "post"}, std::pair{v1, "post.car"}}) {
        const Outcome o = ctl(dir, {"verify", cid, dir.file(file)});
        EXPECT_EQ(o.status, 0) << o.err;
        EXPECT_NE(o.out.find("is the content of"), std::string::npos) << o.out;
    }
    // Flipping one bit near the end of the CAR and one bit in the plain bytes makes each differ
    // from the content its identifier names.
    car[car.size() - 5] ^= 1;
    spit(dir.file("bad.car"), car);
    post[12345] ^= 1;
    spit(dir.file("bad"), post);
    // Five failing verify runs: changed bytes, a changed CAR, a CAR checked against the v0
    // identifier, an identifier that does not parse, and a missing file. Each must exit 1, print
    // nothing on standard output, and start its error with "corvadactl: ".
    for (const auto& [cid, file] : {std::pair{v0, "bad"}, std::pair{v1, "bad.car"}, std::pair{v0, "post.car"},
                                    std::pair{"QmNotACid", "post"}, std::pair{v0, "missing"}}) {
        const Outcome o = ctl(dir, {"verify", cid, dir.file(file)});
        EXPECT_EQ(o.status, 1) << file;
        EXPECT_EQ(o.out, "");
        // rfind from position 0 can match only at the very start, so this checks for a prefix.
        EXPECT_EQ(o.err.rfind("corvadactl: ", 0), 0u) << o.err;
    }
    // An unsupported CID version, and verify without a file, are usage errors with status 2.
    EXPECT_EQ(ctl(dir, {"cid", "--cid-version", "2", dir.file("post")}).status, 2);
    EXPECT_EQ(ctl(dir, {"verify", v0}).status, 2);
}

// --help must list each command on a line of its own, as "  corvadactl NAME" followed by a space
// when arguments follow or a newline when none do.
TEST(Corvadactl, HelpAndBadArguments) {
    TempDir dir;
    const Outcome help = ctl(dir, {"--help"});
    EXPECT_EQ(help.status, 0);
    for (const char* command : {"seal", "unseal", "seal-string", "unseal-string", "uhash", "seed-sample", "cid",
                                "verify", "keep-offline", "export", "--help", "--version"})
        EXPECT_TRUE(help.out.find(std::string("  corvadactl ") + command + " ") != std::string::npos ||
                    help.out.find(std::string("  corvadactl ") + command + "\n") != std::string::npos)
            << command;
    spit(dir.file("pass"), "p");
    // Each of these argument lists is a usage error. They are no command, an unknown command, a
    // missing option or operand, an extra operand, and an unknown option. The rest give a
    // --parallel count that is missing, zero, 33 or not a number.
    const std::vector<std::vector<std::string>> bad = {
        {},
        {"frobnicate"},
        {"seal", dir.file("pass"), "a", "b"},                           // no --passphrase-file
        {"seal", "--passphrase-file", dir.file("pass"), "only-in"},     // OUT missing
        {"seal-string", "--passphrase-file", dir.file("pass"), "a", "b"},
        {"unseal", "--passphrase-file"},
        {"uhash", "extra"},
        {"seal", "--verbose", "--passphrase-file", dir.file("pass"), "a", "b"},
        {"keep-offline"},
        {"keep-offline", "--forum", "Forum1", "extra"},
        {"keep-offline", "--forum", "Forum1", "--parallel"},
        {"keep-offline", "--forum", "Forum1", "--parallel", "0"},
        {"keep-offline", "--forum", "Forum1", "--parallel", "33"},
        {"keep-offline", "--forum", "Forum1", "--parallel", "four"},
    };
    for (const auto& args : bad) {
        const Outcome o = ctl(dir, args);
        // args[0] names the failing case in the message; the empty list has no first element, so
        // "" is shown.
        EXPECT_EQ(o.status, 2) << (args.empty() ? "" : args[0]);
        EXPECT_NE(o.err.find("Usage:"), std::string::npos);
        EXPECT_EQ(o.out, "");
    }
}

// An installed corvadactl (bin/ beside share/corvada/) whose user has no program folder yet.
TEST(Corvadactl, OnlyCommandsThatWorkInTheProgramFolderCreateIt) {
    // Copies corvadactl into a fake installation tree with share/corvada beside bin, so it runs as
    // an installed program would.
    TempDir root;
    namespace fs = std::filesystem;
    fs::create_directories(root.file("usr/bin"));
    fs::create_directories(root.file("usr/share/corvada"));
    fs::copy_file(CORVADACTL_PATH, root.file("usr/bin/corvadactl"));
    // corvadactl starts corvadactl-full from its installed folder for the commands that need Qt.
    const fs::path full = fs::path(root.file("usr/bin")) / CORVADACTL_FULL_FROM_BINDIR;
    fs::create_directories(full.parent_path());
    fs::copy_file(CORVADACTL_FULL_PATH, full);
    // The installed corvada.ini is taken from the source share folder.
    fs::copy_file(CORVADA_SHARE_DIR "/corvada.ini", root.file("usr/share/corvada/corvada.ini"));
    spit(root.file("post.rtf"), "{\\rtf1 x}");
    const std::string userFolder = root.file("xdg/corvada");
    auto installed = [&](const std::string& args) {
        // env -u drops CORVADA_HOME, so the program has to find its user folder from
        // XDG_DATA_HOME, under root/xdg.
        const std::string command = "env -u CORVADA_HOME XDG_DATA_HOME=" + quoted(root.file("xdg")) + " " +
                                    quoted(root.file("usr/bin/corvadactl")) + " " + args + " >/dev/null 2>&1";
        const int raw = std::system(command.c_str());
        return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    };
    // These runs succeed without the folder, fail on their input, or are usage errors, and none
    // may create the user folder. The verify fails because post.rtf does not match the given
    // identifier.
    const struct {
        std::string args;
        int status;
    } untouched[] = {
        {"uhash", 0},
        {"cid " + quoted(root.file("post.rtf")), 0},
        {"verify QmYwAPJzv5CZsnA625s3Xf2nemtYgPpHdWEz79ojWnPbdG " + quoted(root.file("post.rtf")), 1},
        {"frobnicate", 2},
        {"uhash extra", 2},
        {"export --forum Forum1", 2},
    };
    for (const auto& c : untouched) {
        EXPECT_EQ(installed(c.args), c.status) << c.args;
        EXPECT_FALSE(fs::exists(userFolder)) << c.args;
    }
    // export with its --to operand does work in the program folder, so it creates the folder with
    // a corvada.ini; its exit status is not checked here.
    installed("export --forum Forum1 --to " + quoted(root.file("out")));
    EXPECT_TRUE(fs::exists(userFolder + "/corvada.ini"));
}

// The recovery text on standard input brings the key back into this folder's key file, wrapped
// by the new passphrase; a mistyped text names its group and writes nothing.
TEST(Corvadactl, RecoverWritesTheKeyFileFromTheRecoveryText) {
    // Generates a fresh key and its recovery text. Each case feeds recover a variant of that text
    // on standard input, with the new passphrase in a file.
    const corvada::LocalKey key = *corvada::LocalKey::generate();
    const std::string text = corvada::recoveryText(key);
    std::string typo = text;
    // 4 * 6 skips four groups of six characters each, so index 26 falls in group 5. It is set to a
    // letter different from the one already there, so the text always changes.
    typo[4 * 6 + 2] = typo[4 * 6 + 2] == 'A' ? 'B' : 'A';  // in group 5
    struct Case {
        const char* what;
        std::string typed;
        int status;
        const char* told;
    } cases[] = {
        {"as printed", text + "\n", 0, "restored"},
        {"lower case with spaces", [&] {
             std::string loose;
             for (char c : text) loose += c == '-' ? ' ' : char(std::tolower(static_cast<unsigned char>(c)));
             return loose;
         }(), 0, "restored"},
        {"one character mistyped", typo, 1, "group 5 of the recovery text is mistyped"},
        {"a group left out", text.substr(6), 1, "has 65 characters"},
    };
    for (const Case& c : cases) {
        TempDir dir;
        spit(dir.file("pass"), "new master passphrase\n");
        spit(dir.file("typed"), c.typed);
        const std::string command = "CORVADA_HOME=" + quoted(dir.path()) + " " + quoted(CORVADACTL_PATH) +
                                    " recover --passphrase-file " + quoted(dir.file("pass")) + " <" +
                                    quoted(dir.file("typed")) + " >" + quoted(dir.file("stdout")) + " 2>" +
                                    quoted(dir.file("stderr"));
        const int raw = std::system(command.c_str());
        ASSERT_TRUE(WIFEXITED(raw)) << c.what;
        EXPECT_EQ(WEXITSTATUS(raw), c.status) << c.what;
        EXPECT_NE((slurp(dir.file("stdout")) + slurp(dir.file("stderr"))).find(c.told), std::string::npos)
            << c.what << ": " << slurp(dir.file("stderr"));
        // The key file under data/ is read back with the new passphrase. On success it holds the
        // same key; on failure no key file was written.
        std::optional<corvada::LocalKey> read;
        const corvada::KeyFileOutcome opened =
            corvada::readKeyFile(dir.file(std::string("data/") + corvada::kKeyFileName), "new master passphrase", &read);
        if (c.status == 0) {
            ASSERT_TRUE(opened.ok()) << c.what;
            EXPECT_TRUE(*read == key) << c.what;
        } else {
            EXPECT_EQ(opened.problem, corvada::KeyFileProblem::Missing) << c.what;
        }
    }
    TempDir dir;
    // recover takes no operands.
    EXPECT_EQ(ctl(dir, {"recover", "extra"}).status, 2);
}

// Without --passphrase-file the new passphrase is asked twice on the terminal (a pseudo-terminal
// here), and the recovery text still comes on standard input.
TEST(Corvadactl, RecoverAsksThePassphraseOnTheTerminal) {
    // Each case runs recover under forkpty. Standard input comes from a file holding the recovery
    // text, while the prompts and answers pass through the pseudo-terminal, which is the child's
    // controlling terminal.
    const corvada::LocalKey key = *corvada::LocalKey::generate();
    struct Case {
        const char* first;
        const char* second;
        int status;
    } cases[] = {{"typed passphrase", "typed passphrase", 0}, {"typed passphrase", "typo passphrase", 1}};
    for (const Case& c : cases) {
        TempDir dir;
        spit(dir.file("typed"), corvada::recoveryText(key));
        int master = -1;
        const pid_t child = forkpty(&master, nullptr, nullptr, nullptr);
        ASSERT_GE(child, 0);
        if (child == 0) {
            const int typed = open(dir.file("typed").c_str(), O_RDONLY);
            dup2(typed, 0);
            setenv("CORVADA_HOME", dir.path().c_str(), 1);
            // The program is started directly, without a shell. _exit(127) runs only when execl
            // fails, so the test body never continues in the child.
            execl(CORVADACTL_PATH, "corvadactl", "recover", static_cast<char*>(nullptr));
            _exit(127);
        }
        std::string seen;
        // Reads the master side until text has been seen, waiting at most 60 seconds for each
        // chunk. It returns false on a timeout, end of output or read error, and seen keeps
        // everything read for the failure message.
        auto readUntil = [&](const std::string& text) {
            char buffer[256];
            while (seen.find(text) == std::string::npos) {
                pollfd ready{master, POLLIN, 0};
                if (poll(&ready, 1, 60000) <= 0) return false;  // a program stuck waiting fails, not hangs
                const ssize_t n = read(master, buffer, sizeof buffer);
                if (n <= 0) return false;
                seen.append(buffer, size_t(n));
            }
            return true;
        };
        ASSERT_TRUE(readUntil("New master passphrase: ")) << seen;
        // Answers the prompt with the passphrase and a newline, which is the text's length plus
        // one byte.
        ASSERT_GT(write(master, (std::string(c.first) + "\n").c_str(), strlen(c.first) + 1), 0);
        ASSERT_TRUE(readUntil("The same passphrase again: ")) << seen;
        ASSERT_GT(write(master, (std::string(c.second) + "\n").c_str(), strlen(c.second) + 1), 0);
        // This marker never appears, so the call reads until the program closes the terminal or
        // the wait runs out, collecting all of its output.
        readUntil("\x04never");  // everything up to the end
        kill(child, SIGKILL);  // when it is still waiting
        int status = 0;
        waitpid(child, &status, 0);
        close(master);
        EXPECT_EQ(WEXITSTATUS(status), c.status) << seen;
        // No typed passphrase may appear in what the terminal showed, so the prompts must read
        // without echo.
        EXPECT_EQ(seen.find(c.first), std::string::npos) << "echoed: " << seen;
        std::optional<corvada::LocalKey> read;
        const corvada::KeyFileOutcome opened =
            corvada::readKeyFile(dir.file(std::string("data/") + corvada::kKeyFileName), c.first, &read);
        if (c.status == 0) {
            ASSERT_TRUE(opened.ok()) << seen;
            EXPECT_TRUE(*read == key);
        } else {
            // When the two entries differ, recover says so, exits 1 and writes no key file.
            EXPECT_NE(seen.find("the two passphrases differ"), std::string::npos) << seen;
            EXPECT_EQ(opened.problem, corvada::KeyFileProblem::Missing);
        }
    }
    // With no terminal at all (a session of its own) it says what to do instead of waiting.
    TempDir dir;
    spit(dir.file("typed"), corvada::recoveryText(key));
    // setsid -w runs the program in a new session with no controlling terminal and waits for it.
    // No passphrase can be asked, so recover must exit 1 and point to --passphrase-file.
    const std::string command = "CORVADA_HOME=" + quoted(dir.path()) + " setsid -w " + quoted(CORVADACTL_PATH) +
                                " recover <" + quoted(dir.file("typed")) + " 2>" + quoted(dir.file("stderr"));
    const int raw = std::system(command.c_str());
    EXPECT_EQ(WEXITSTATUS(raw), 1);
    EXPECT_NE(slurp(dir.file("stderr")).find("give --passphrase-file F"), std::string::npos) << slurp(dir.file("stderr"));
}

namespace {

// A program folder whose key is wrapped by "folder passphrase" (cheaply, for the test); its
// recovery text.
std::string protectedFolder(const TempDir& dir) {
    std::filesystem::create_directories(dir.file("data"));
    std::optional<corvada::LocalKey> key;
    // protectFolder fills key with the new local key, and its recovery text is returned for the
    // recover tests.
    EXPECT_TRUE(corvada::protectFolder(dir.path(), {false, "folder passphrase", {1, 1024}, ""}, &key).ok());
    return corvada::recoveryText(*key);
}

}  // namespace

// A command on the private files opens the folder's key first: with the right passphrase it runs
// as on a folder without a key; otherwise it stops before touching anything, saying why.
TEST(Corvadactl, CommandsOnPrivateFilesOpenTheFoldersKeyFirst) {
    // A command on a forum that does not exist. Only whether the key step lets it reach the same
    // result as on an unprotected folder is compared, not what that result is.
    const std::vector<std::string> command = {"new", "--forum", "NoSuchForum123"};
    TempDir plain;
    spit(plain.file("pass"), "folder passphrase\n");
    auto withPassphrase = [&](const TempDir& dir, const std::string& file) {
        std::vector<std::string> args = command;
        args.insert(args.begin() + 1, {"--passphrase-file", file});
        return ctl(dir, args);
    };
    const Outcome unprotected = withPassphrase(plain, plain.file("pass"));
    // The unprotected run must not mention a passphrase, so any such mention in a case below comes
    // from the key step.
    ASSERT_EQ(unprotected.err.find("passphrase"), std::string::npos) << unprotected.err;

    struct Case {
        const char* what;
        std::function<void(const TempDir&)> prepare;
        std::string passphrase;
        const char* told;  // nullptr: runs as on the unprotected folder
    } cases[] = {
        {"right passphrase", [](const TempDir& d) { protectedFolder(d); }, "folder passphrase\n", nullptr},
        {"wrong passphrase", [](const TempDir& d) { protectedFolder(d); }, "other passphrase\n",
         "the passphrase does not open the local key"},
        {"key file lost", [](const TempDir& d) {
             protectedFolder(d);
             // Removing the wrapped key file leaves the protection record, so the command must
             // point to recover.
             std::filesystem::remove(d.file("data/localkey.txt"));
         }, "folder passphrase\n", "corvadactl recover"},
        {"keyring folder without a keyring", [](const TempDir& d) {
             std::filesystem::create_directories(d.file("data"));
             // A protection record that names a keyring as its source, with no keyring reachable,
             // also leads to recover.
             spit(d.file("data/protection.txt"), "corvada-protection 1\nsource keyring\n");
         }, "folder passphrase\n", "corvadactl recover"},
    };
    for (const Case& c : cases) {
        TempDir dir;
        c.prepare(dir);
        spit(dir.file("pass"), c.passphrase);
        // A listing of everything under data/, so a refused command can be shown to change
        // nothing.
        const auto before = corvada::test::filesUnder(dir.file("data/"));
        // Points the session bus at a path that does not exist, so the child cannot reach a
        // running D-Bus session; the variable is removed right after the run.
        setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus", 1);
        const Outcome o = withPassphrase(dir, dir.file("pass"));
        unsetenv("DBUS_SESSION_BUS_ADDRESS");
        // With the right passphrase, the run must match the unprotected run in both status and
        // error text.
        if (!c.told) {
            EXPECT_EQ(o.status, unprotected.status) << c.what << ": " << o.err;
            EXPECT_EQ(o.err, unprotected.err) << c.what;
            continue;
        }
        EXPECT_EQ(o.status, 1) << c.what;
        EXPECT_NE(o.err.find(c.told), std::string::npos) << c.what << ": " << o.err;
        EXPECT_EQ(corvada::test::filesUnder(dir.file("data/")), before) << c.what;
    }

    // Without --passphrase-file and without a terminal (a session of its own) it says what to do.
    TempDir dir;
    // With no --passphrase-file and no terminal, a protected folder must stop with status 1 and
    // say to give one.
    protectedFolder(dir);
    const std::string line = "CORVADA_HOME=" + quoted(dir.path()) + " setsid -w " + quoted(CORVADACTL_PATH) +
                             " new --forum NoSuchForum123 </dev/null 2>" + quoted(dir.file("stderr"));
    const int raw = std::system(line.c_str());
    EXPECT_EQ(WEXITSTATUS(raw), 1);
    EXPECT_NE(slurp(dir.file("stderr")).find("give --passphrase-file F"), std::string::npos) << slurp(dir.file("stderr"));
}

// On a folder whose key lived in a keyring it left behind, recover makes it a passphrase folder
// again, and refuses another folder's text with nothing changed.
TEST(Corvadactl, RecoverTurnsAKeyringFolderIntoAPassphraseFolder) {
    // Turns the passphrase folder into a keyring folder. The first "passphrase" in protection.txt
    // becomes "keyring", with 10 characters replaced, and the wrapped key file is removed.
    TempDir dir;
    const std::string own = protectedFolder(dir);
    spit(dir.file("data/protection.txt"),
         corvada::test::slurp(dir.file("data/protection.txt")).replace(
             corvada::test::slurp(dir.file("data/protection.txt")).find("passphrase"), 10, "keyring"));
    std::filesystem::remove(dir.file("data/localkey.txt"));
    ASSERT_EQ(corvada::folderProtection(dir.path()), corvada::FolderProtection::Keyring);
    spit(dir.file("pass"), "moved passphrase\n");
    auto recover = [&](const std::string& text) {
        spit(dir.file("typed"), text);
        const std::string line = "CORVADA_HOME=" + quoted(dir.path()) + " " + quoted(CORVADACTL_PATH) +
                                 " recover --passphrase-file " + quoted(dir.file("pass")) + " <" +
                                 quoted(dir.file("typed")) + " >/dev/null 2>" + quoted(dir.file("stderr"));
        const int raw = std::system(line.c_str());
        return WEXITSTATUS(raw);
    };
    // The recovery text of a freshly generated key matches no key of this folder, so recover
    // refuses it and the folder stays a keyring folder.
    EXPECT_EQ(recover(corvada::recoveryText(*corvada::LocalKey::generate())), 1);
    EXPECT_NE(slurp(dir.file("stderr")).find("another program folder"), std::string::npos) << slurp(dir.file("stderr"));
    EXPECT_EQ(corvada::folderProtection(dir.path()), corvada::FolderProtection::Keyring);
    // The folder's own text restores it, now wrapped by the new passphrase, which then unlocks it.
    ASSERT_EQ(recover(own), 0) << slurp(dir.file("stderr"));
    EXPECT_EQ(corvada::folderProtection(dir.path()), corvada::FolderProtection::Passphrase);
    std::optional<corvada::LocalKey> key;
    EXPECT_TRUE(corvada::unlockWithPassphrase(dir.path(), "moved passphrase", &key).ok());
}


// The creator's credential texts are kept under the local key; credentials gives them back as
// members paste them, without changing anything in the folder.
TEST(Corvadactl, CredentialsGivesTheShareableTextOfAProtectedFolder) {
    // Builds a protected folder whose forum CreatorsForum12 has a creator's passphrase file and
    // credential files. They are written while the vault is unlocked with the local key, and the
    // vault is then set back to unprotected.
    TempDir dir;
    protectedFolder(dir);
    spit(dir.file("pass"), "folder passphrase\n");
    std::optional<corvada::LocalKey> key;
    ASSERT_TRUE(corvada::unlockWithPassphrase(dir.path(), "folder passphrase", &key).ok());
    const corvada::ForumFolder forum = corvada::ProgramFolder(dir.path()).forum("CreatorsForum12");
    std::filesystem::create_directories(forum.path());
    const std::string sealedLine = corvada::sealString("passphrase16char", "passphrase16char");
    const std::string ph = "915df739309810d8f8bf00c2e3fb7111";
    corvada::PrivateKeyVault::unlock(key->data());
    // Files written between unlock and setUnprotected are sealed under the local key, as the
    // isPrivateSealed check below confirms.
    ASSERT_TRUE(corvada::writePrivateFile(forum.passphraseFile(), sealedLine).ok());
    corvada::writeCredentialFiles(forum.path(), ph);
    const std::string keptEditorText = corvada::readPrivateFile(forum.editorCredentials());
    corvada::PrivateKeyVault::setUnprotected();
    // What the creator used to hand out no longer opens for anyone else.
    ASSERT_TRUE(corvada::isPrivateSealed(slurp(forum.editorCredentials())));
    ASSERT_FALSE(corvada::readCredentialText(corvada::trim(slurp(forum.editorCredentials()))).accepted());

    const auto before = corvada::test::filesUnder(dir.file("data/"));
    const Outcome editor =
        ctl(dir, {"credentials", "--passphrase-file", dir.file("pass"), "--forum", "CreatorsForum12", "--role", "editor"});
    ASSERT_EQ(editor.status, 0) << editor.err;
    // The command opens the kept editor text with the folder passphrase and prints it byte for
    // byte. Read back, it gives the editor role hash and the sealed password line.
    EXPECT_EQ(editor.out, keptEditorText);
    const auto pasted = corvada::readCredentialText(corvada::trim(editor.out));
    ASSERT_TRUE(pasted.accepted()) << editor.out;
    EXPECT_EQ(pasted.roleHash, corvada::editorRoleHash(ph));
    EXPECT_EQ(pasted.sealedPasswordLine, sealedLine);

    // --out replaces a file readable by others with one only the member reads.
    const std::string out = dir.file("viewer.txt");
    spit(out, "old");
    std::filesystem::permissions(out, std::filesystem::perms(0644));
    // With --out nothing goes to standard output, and the old 0644 file is replaced by one with
    // mode 0600.
    const Outcome viewer = ctl(dir, {"credentials", "--passphrase-file", dir.file("pass"), "--forum", "CreatorsForum12",
                                     "--role", "viewer", "--out", out});
    ASSERT_EQ(viewer.status, 0) << viewer.err;
    EXPECT_EQ(viewer.out, "");
    EXPECT_EQ(std::filesystem::status(out).permissions() & std::filesystem::perms::all, std::filesystem::perms(0600));
    const auto viewerText = corvada::readCredentialText(corvada::trim(slurp(out)));
    ASSERT_TRUE(viewerText.accepted());
    EXPECT_EQ(viewerText.roleHash, corvada::viewerRoleHash(ph));
    // Neither credentials run changed anything under data/.
    EXPECT_EQ(corvada::test::filesUnder(dir.file("data/")), before);

    // A role other than editor or viewer, a missing role, and a forum name with other characters
    // are usage errors with status 2. A forum this folder did not create has no credentials to
    // give, and exits 1.
    struct Refusal {
        std::vector<std::string> args;
        int status;
        const char* told;
    } refusals[] = {
        {{"--forum", "CreatorsForum12", "--role", "owner"}, 2, "--role editor or viewer"},
        {{"--forum", "CreatorsForum12"}, 2, "--role editor or viewer"},
        {{"--forum", "../forums", "--role", "editor"}, 2, "letters and digits"},
        {{"--forum", "JoinedForum123", "--role", "editor"}, 1, "only its creator keeps one"},
    };
    for (const Refusal& r : refusals) {
        std::vector<std::string> args = {"credentials", "--passphrase-file", dir.file("pass")};
        args.insert(args.end(), r.args.begin(), r.args.end());
        const Outcome o = ctl(dir, args);
        EXPECT_EQ(o.status, r.status) << r.told;
        EXPECT_NE(o.err.find(r.told), std::string::npos) << o.err;
        EXPECT_EQ(o.out, "") << r.told;
    }
}
