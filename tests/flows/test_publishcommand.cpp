// corvadactl publish against the reference service: the CID on success, the reason and exit
// status 1 otherwise, and nothing spent when the pinning service lies.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <variant>
#include <vector>

#include "flows/flowservice.h"
#include "forums/createflow.h"
#include "forums/credentials.h"
#include "forums/joinflow.h"
#include "ipfs/dagbuilder.h"
#include "net/transport.h"
#include "platform/machineidentity.h"
#include "posts/forumindex.h"
#include "posts/publishedpost.h"
#include "posts/indexflow.h"
#include "posts/publishflow.h"
#include "posts/replytag.h"
#include "posts/postfiles.h"
#include "storage/forumsecrets.h"
#include "storage/textfile.h"
#include "storage/workspace.h"
#include "support/scriptedserver.h"
#include "support/tempdir.h"

using namespace corvada;
using corvada::test::FlowService;
using corvada::test::machineId;

namespace {

const std::string kForum = "ShellPostForum1";

class PublishCommand : public ::testing::Test {
protected:
    void SetUp() override {
        home_ = s_.newProgramFolder();
        NewForum forum{home_, machineId(1), kForum, s_.mint(), 100, 14};
        ASSERT_TRUE(std::holds_alternative<create::Available>(checkNewForum(forum)));
        const CreationOutcome created = createForum(forum, {"", "", "", "{\\rtf1 posts}"});
        ASSERT_TRUE(std::holds_alternative<create::Created>(created));
        ASSERT_TRUE(keepForumSecrets(forum, std::get<create::Created>(created)).ok());
        // corvadactl posts as this computer; with one more member the forum may take posts.
        const std::string role = editorRoleHash(forumPasswordHash(home_, kForum).value());
        for (const std::string& who : {computeMachineIdentity(), machineId(2)}) {
            const JoinOutcome joined = sendJoinRequest({"", kForum, s_.mint(), role, who, unixTimeText()});
            ASSERT_TRUE(std::holds_alternative<join::Joined>(joined));
        }
    }

    // Runs corvadactl in the program folder with the service's addresses, the pinning
    // services' at pinning when given.
    int ctl(const std::string& args, const std::string& pinning = "") {
        const auto& svc = *s_.service;
        test::spit(home_ + "corvada.ini",
                   "[URLS]\nServiceHost=" + svc.baseUrl() + "\nIPFS_gateway=" + svc.gatewayPrefix() +
                       "\nPinataAPI=" + (pinning.empty() ? svc.baseUrl() : pinning) +
                       "\nInfuraAPI=" + (pinning.empty() ? svc.ipfsApiUrl() : pinning) + "\n");
        const std::string command = "CORVADA_HOME='" + home_ + "' '" CORVADACTL_PATH "' " + args + " >'" +
                                    home_ + "stdout' 2>'" + home_ + "stderr'";
        const int raw = std::system(command.c_str());
        return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    }
    std::string out() const { return test::slurp(home_ + "stdout"); }
    std::string err() const { return test::slurp(home_ + "stderr"); }
    std::vector<std::string> listed() {
        const RefreshOutcome index = fetchForumIndex(home_, kForum, machineId(1));
        return indexContentIds(refreshedIndex(std::get<refresh::Refreshed>(index), home_, kForum));
    }

    FlowService s_;
    std::string home_;
};

}  // namespace

TEST_F(PublishCommand, PrintsTheCidOfTheRegisteredPostAndRefusesTheSameContentAgain) {
    const std::string draft = home_ + "shell.rtf";
    test::spit(draft, "{\\rtf1 Posted from a script}");
    const long balance = s_.service->balance(kForum).value();

    ASSERT_EQ(ctl("publish --forum " + kForum + " --title 'From the shell' --tags 'news, misc' '" + draft + "'"), 0)
        << err();
    const std::string cid = trim(out());
    EXPECT_EQ(listed(), std::vector<std::string>{cid});
    EXPECT_LT(s_.service->balance(kForum).value(), balance);
    // What the gateway serves under that CID is the draft, sealed with the forum's passphrase.
    test::TempDir dir;
    ASSERT_FALSE(fetchToFile(s_.service->gatewayPrefix(), dir.file("post"), cid).failed());
    EXPECT_EQ(ipfs::fileCid(test::slurp(dir.file("post")), 0).text(), cid);

    EXPECT_EQ(ctl("publish --forum " + kForum + " --title Again '" + draft + "'"), 1);
    EXPECT_NE(err().find("previously uploaded"), std::string::npos) << err();
    EXPECT_EQ(out(), "");
}

TEST_F(PublishCommand, RefusalsAndFailuresExitOneWithTheReason) {
    const std::string draft = home_ + "shell.rtf";
    test::spit(draft, "{\\rtf1 Never registered}");
    const long balance = s_.service->balance(kForum).value();
    test::ScriptedServer liar;
    const std::string foreign = ipfs::fileCid("someone else's content", 0).text();
    liar.on("/pinning/pinFileToIPFS", test::ScriptedServer::Answer{200, R"({"IpfsHash":")" + foreign + "\"}"});
    liar.on("/api/v0/add", test::ScriptedServer::Answer{200, R"({"Hash":")" + foreign + "\"}"});

    struct Case {
        std::string args, pinning, reason;
        int status;
    } cases[] = {
        {"publish --forum " + kForum + " --title Lie '" + draft + "'", liar.url(),
         "answered with the address " + foreign, 1},
        {"publish --forum NotJoinedHere1 --title X '" + draft + "'", "", "has not been joined", 1},
        {"publish --forum " + kForum + " --title X '" + home_ + "missing.rtf'", "", "cannot read", 1},
        {"publish --forum " + kForum + " --title X --tags 'news,~Reply:QmA' '" + draft + "'", "",
         "\"~Reply:QmA\" cannot be used: tags beginning with \"~reply:\" are reserved", 1},
        {"publish --forum " + kForum + " '" + draft + "'", "", "needs --forum ID, --title TITLE", 2},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ctl(c.args, c.pinning), c.status) << c.args;
        EXPECT_NE(err().find(c.reason), std::string::npos) << c.args << "\n" << err();
        EXPECT_EQ(out(), "") << c.args;
    }
    EXPECT_EQ(s_.service->balance(kForum).value(), balance);
    EXPECT_TRUE(listed().empty());
}

// Which service failed, and why the forum service did not register the post, in words.
TEST_F(PublishCommand, FailuresNameTheServiceAndSayTheRefusalInWords) {
    const std::string draft = home_ + "shell.rtf";
    test::spit(draft, "{\\rtf1 Pinned elsewhere}");
    const long balance = s_.service->balance(kForum).value();
    std::string dead;
    {
        test::ScriptedServer gone;
        dead = gone.url();
    }
    EXPECT_EQ(ctl("publish --forum " + kForum + " --title X '" + draft + "'", dead), 1);
    const std::string peer = dead.substr(std::string("http://").size());
    EXPECT_NE(err().find("The exchange with the pinning service "), std::string::npos) << err();
    EXPECT_NE(err().find("(" + peer + ") failed: Connect to " + peer + " failed."), std::string::npos) << err();

    // An honest pinning service, but not one whose content the forum service knows.
    test::ScriptedServer elsewhere;
    const auto honest = [](const httplib::Request& req, httplib::Response& res) {
        const std::string cid = ipfs::fileCid(req.get_file_value("file").content, 0).text();
        res.set_content(R"({"IpfsHash":")" + cid + R"(","Hash":")" + cid + "\"}", "application/json");
    };
    elsewhere.on("/pinning/pinFileToIPFS", honest);
    elsewhere.on("/api/v0/add", honest);
    EXPECT_EQ(ctl("publish --forum " + kForum + " --title X '" + draft + "'", elsewhere.url()), 1);
    EXPECT_NE(err().find("The forum service does not find the post among the pinned content"), std::string::npos)
        << err();
    EXPECT_EQ(err().find("Could not get the index file"), std::string::npos) << err();
    EXPECT_EQ(s_.service->balance(kForum).value(), balance);
}

namespace {

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        out.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return out;
}

}  // namespace

// Killed at random points of publishing (sealing, asking, uploading, registering, keeping the
// index and the records), the program leaves every file whole: index.txt is always the service's
// index as it stood after some number of posts, a record is whole or absent, no scratch sibling
// survives the next start, and the next run brings index.txt level with the service.
TEST_F(PublishCommand, KilledAtRandomPointsLeavesEveryFileWholeAndTheNextRunCompletesIt) {
    ASSERT_EQ(ctl("refresh --forum " + kForum), 0) << err();  // writes corvada.ini and index.txt
    const std::string data = home_ + "data/";
    const std::string indexPath = "forums/" + kForum + "/index.txt";
    std::vector<std::map<std::string, std::string>> seen;
    std::mt19937 random(2026);
    int killed = 0;
    for (int run = 0; run < 16; ++run) {
        const std::string draft = home_ + "draft" + std::to_string(run) + ".rtf";
        test::spit(draft, "{\\rtf1 Post number " + std::to_string(run) + "}");
        const std::string title = "Post " + std::to_string(run);
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            setenv("CORVADA_HOME", home_.c_str(), 1);
            if (!freopen("/dev/null", "w", stdout) || !freopen("/dev/null", "w", stderr)) _exit(126);
            execl(CORVADACTL_PATH, CORVADACTL_PATH, "publish", "--forum", kForum.c_str(), "--title",
                  title.c_str(), "--tags", "news", draft.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        usleep(std::uniform_int_distribution<useconds_t>(500, 120000)(random));
        if (kill(pid, SIGKILL) == 0) ++killed;
        int status = 0;
        waitpid(pid, &status, 0);
        seen.push_back(test::filesUnder(data));
    }
    EXPECT_GE(killed, 8);  // most runs were cut short

    // The program starts again: its refresh leaves index.txt exactly as the service has it.
    ASSERT_EQ(ctl("refresh --forum " + kForum), 0) << err();
    const std::map<std::string, std::string> after = test::filesUnder(data);
    const std::vector<std::string> final = lines(after.at(indexPath));
    ASSERT_EQ((final.size() - 1) % 5, 0u);

    for (std::size_t k = 0; k < seen.size(); ++k)
        for (const auto& [path, bytes] : seen[k]) {
            if (path.find(".new-") != std::string::npos) continue;  // a sibling, never read
            if (path == indexPath) {
                // Whole posts only, each as the service lists it, in its order.
                const std::vector<std::string> held = lines(bytes);
                ASSERT_FALSE(held.empty()) << "kill " << k;
                EXPECT_EQ((held.size() - 1) % 5, 0u) << "kill " << k << ": a post cut off";
                ASSERT_LE(held.size(), final.size()) << "kill " << k;
                EXPECT_TRUE(std::equal(held.begin() + 1, held.end(), final.begin() + 1)) << "kill " << k;
            } else if (path.rfind("hashes/", 0) == 0) {
                // A record is written once and never changes: whole, or not there yet.
                const auto now = after.find(path);
                ASSERT_NE(now, after.end()) << path;
                EXPECT_EQ(bytes, now->second) << "kill " << k << ": " << path;
            }
        }

    // What the killed runs left beside the files is cleared when the program starts.
    protectWorkspace(home_);
    for (const auto& [path, bytes] : test::filesUnder(data)) EXPECT_EQ(path.find(".new-"), std::string::npos) << path;
}

namespace {

// Publishes a draft as the other member (machineId(2)) from a program folder of its own.
std::string publishAsOther(FlowService& s, const std::string& home, const std::string& title, const std::string& tags) {
    const std::string other = s.newProgramFolder();
    std::filesystem::create_directories(other + "data/forums/" + kForum);
    std::filesystem::copy_file(passphraseFilePath(home, kForum), passphraseFilePath(other, kForum));
    const std::string draft = other + "reply.rtf";
    test::spit(draft, "{\\rtf1 " + title + "}");
    const PublishOutcome outcome = publishDraft({other, kForum, machineId(2), draft, title, tags});
    const auto* done = std::get_if<publish::Published>(&outcome);
    return done ? done->cid : "";
}

}  // namespace

// A conversation from the command line: a reply to a post the stored index does not list yet,
// the thread as indented lines, and new replies to one's own post marked.
TEST_F(PublishCommand, RepliesThreadsAndMarksRepliesToOwnPosts) {
    ASSERT_EQ(ctl("refresh --forum " + kForum), 0) << err();
    const std::string draft = home_ + "first.rtf";
    test::spit(draft, "{\\rtf1 The first word}");
    ASSERT_EQ(ctl("publish --forum " + kForum + " --title First --tags news '" + draft + "'"), 0) << err();
    const std::string first = trim(out());
    const std::string theirs = publishAsOther(s_, home_, "Re: First", replyTagText({"news"}, first));
    ASSERT_FALSE(theirs.empty());
    ASSERT_TRUE(publishAsOther(s_, home_, "Unrelated", "news,").size());

    const std::string answer = home_ + "answer.rtf";
    test::spit(answer, "{\\rtf1 An answer to the answer}");
    ASSERT_EQ(ctl("reply --forum " + kForum + " --to " + theirs + " --title 'Re: Re: First' --tags 'misc' '" +
                  answer + "'"),
              0)
        << err();
    const std::string mine = trim(out());
    // The reply's sealed tags name the post it answers, beside the tags chosen.
    const auto passphrase = readSealedText(passphraseFilePath(home_, kForum));
    ASSERT_TRUE(passphrase.ok());
    const LoadedIndex index = readIndex(test::slurp(indexFilePath(home_, kForum)), passphrase.value(), nullptr);
    ASSERT_EQ(index.posts.size(), 4u);
    EXPECT_EQ(index.posts[3].cid, mine);
    EXPECT_EQ(index.posts[3].tags, "misc,~reply:" + theirs + ",");
    EXPECT_EQ(index.tags, (std::vector<std::string>{"misc", "news"}));

    // The same tree from any of its posts; the unrelated post is not in it.
    for (const std::string& from : {first, mine}) {
        ASSERT_EQ(ctl("thread --forum " + kForum + " " + from), 0) << err();
        const std::vector<std::string> got = lines(out());
        ASSERT_EQ(got.size(), 3u) << out();
        const std::pair<std::string, std::string> expected[] = {
            {"First\t", first}, {"  Re: First\t", theirs}, {"    Re: Re: First\t", mine}};
        for (std::size_t i = 0; i < 3; ++i) {
            EXPECT_EQ(got[i].rfind(expected[i].first, 0), 0u) << got[i];
            EXPECT_EQ(got[i].substr(got[i].rfind('\t') + 1), expected[i].second) << got[i];
            // title, author, date, CID
            EXPECT_EQ(std::count(got[i].begin(), got[i].end(), '\t'), 3) << got[i];
        }
    }

    // The other member's reply to my post is marked; my own reply and the unrelated post are not.
    ASSERT_EQ(ctl("new --forum " + kForum), 0) << err();
    EXPECT_EQ(out(), "Re: First\treply to your post \u2018First\u2019\nUnrelated\n");

    struct Case {
        std::string args, reason;
        int status;
    } refusals[] = {
        {"reply --forum " + kForum + " --to " + ipfs::fileCid("never published", 0).text() + " --title X '" + answer +
             "'",
         "lists no post", 1},
        {"reply --forum " + kForum + " --to 'Qm/../x' --title X '" + answer + "'", "is not the address of a post", 1},
        {"reply --forum " + kForum + " --title X '" + answer + "'", "reply needs --forum ID, --to CID", 2},
        {"thread --forum " + kForum + " QmNotListed", "lists no post QmNotListed", 1},
        {"thread --forum " + kForum, "thread needs --forum ID and one CID", 2},
    };
    for (const Case& c : refusals) {
        EXPECT_EQ(ctl(c.args), c.status) << c.args;
        EXPECT_NE(err().find(c.reason), std::string::npos) << c.args << "\n" << err();
        EXPECT_EQ(out(), "") << c.args;
    }
    EXPECT_EQ(indexContentIds(test::slurp(indexFilePath(home_, kForum))).size(), 4u);
}
