/*
 * Tests keepForumOffline, which downloads every post listed in a forum's index into the forum's
 * downloaded folder, and the corvadactl keep-offline command built on it. A suite fixture
 * publishes kPosts posts once and reads their content IDs back from the index; before each test it
 * deletes every downloaded copy and starts a FlakyGateway that forwards to the service but answers
 * 502 on every tenth request. Tests list gateways in order, cancel halfway through the progress
 * callback, fail chosen posts, block the folder, skip ignored posts and authors, count membership
 * checks through a proxy, and kill the command at random points to check that no file is left
 * torn. The forum and service live for the whole suite, so each test must leave the forum's files
 * usable for the next.
 */
#include <gtest/gtest.h>

#include <httplib.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <dirent.h>
#include <filesystem>
#include <random>
#include <csignal>
#include <cstring>
#include <unistd.h>
#include <map>
#include <memory>
#include <set>
#include <sys/wait.h>
#include <string>
#include <variant>

#include "flows/flowservice.h"
#include "forums/createflow.h"
#include "forums/credentials.h"
#include "forums/joinflow.h"
#include "ipfs/cid.h"
#include "net/transport.h"
#include "platform/machineidentity.h"
#include "posts/forumindex.h"
#include "posts/indexflow.h"
#include "posts/offline/keepforum.h"
#include "drafts/documentsearch.h"
#include "drafts/searchscope.h"
#include "posts/postfiles.h"
#include "posts/publishedpost.h"
#include "posts/publishflow.h"
#include "protocol/endpoints.h"
#include "storage/config.h"
#include "storage/forumsecrets.h"
#include "storage/textfile.h"
#include "storage/workspace.h"
#include "support/loopbackserver.h"
#include "support/tempdir.h"

using namespace corvada;
using corvada::test::FlowService;
using corvada::test::machineId;

namespace {

const std::string kForum = "OfflineForum123";
// The command tests look for the literal texts "200/200" and "199 of 200", so they change together
// with this value.
constexpr int kPosts = 200;

// Every post body differs by its number, so keptAndGenuine can match each kept file to exactly one
// published text.
std::string documentText(int n) { return "{\\rtf1 Offline post number " + std::to_string(n) + "}"; }

// A gateway in front of the service's own whose failures the test chooses: refuses(request
// number counted from 1, CID, requests for that CID so far counted from 1, the CID's rank among
// the CIDs asked for counted from 1) says when it answers 502 instead.
class FlakyGateway {
public:
    using Refuses = std::function<bool(int request, const std::string& cid, int askedForCid, int rank)>;

    // The handler matches /ipfs/ followed by letters and digits; refused runs first, so every
    // request is counted, whether it is refused or forwarded.
    FlakyGateway(const std::string& upstream, Refuses refuses)
        : refuses_(std::move(refuses)),
          server_([this, upstream](httplib::Server& s) {
              s.Get("/ipfs/([A-Za-z0-9]+)", [this, upstream](const httplib::Request& req,
                                                             httplib::Response& res) {
                  // matches[1] is the content ID captured by the route pattern.
                  if (refused(req.matches[1].str())) {
                      res.status = 502;
                      return;
                  }
                  // Forwards to upstream with the same path, only the format query parameter and
                  // only the Accept header; the upstream status and content type are passed back.
                  httplib::Client client(upstream);
                  std::string path = req.path;
                  if (req.has_param("format")) path += "?format=" + req.get_param_value("format");
                  const auto answer =
                      client.Get(path, httplib::Headers{{"Accept", req.get_header_value("Accept")}});
                  // When upstream gives no answer at all, the client sees a 504 rather than
                  // waiting.
                  if (!answer) {
                      res.status = 504;
                      return;
                  }
                  res.status = answer->status;
                  res.set_content(answer->body, answer->get_header_value("Content-Type"));
              });
          }) {}

    // Ends in /ipfs/ like the service's gatewayPrefix, so the two can be listed side by side as
    // alternatives.
    std::string prefix() const { return server_.url("/ipfs/"); }
    // Read under the same mutex the handler takes, so the count is consistent with requests still
    // being handled.
    int requests() const {
        const std::lock_guard lock(mutex_);
        return requests_;
    }

private:
    // try_emplace leaves an existing entry as it is, so a CID's rank is fixed at first sight as
    // one plus the number of CIDs seen before: the first CID gets rank 1, and its second request
    // passes askedForCid 2. The whole decision runs under the lock, so refuses_ is never called
    // concurrently.
    bool refused(const std::string& cid) {
        const std::lock_guard lock(mutex_);
        const auto it = asked_.try_emplace(cid, std::pair<int, int>{int(asked_.size()) + 1, 0}).first;
        return refuses_(++requests_, cid, ++it->second.second, it->second.first);
    }

    Refuses refuses_;
    mutable std::mutex mutex_;
    int requests_ = 0;
    std::map<std::string, std::pair<int, int>> asked_;  // CID: rank, requests
    test::LoopbackServer server_;  // last: stops before the members its handler uses go
};

// Requests 10, 20, 30 and so on fail whatever the CID, so with this gateway listed first the next
// gateway must serve those posts.
bool everyTenthRequest(int request, const std::string&, int, int) { return request % 10 == 0; }

// One forum of kPosts posts for the whole suite; each test starts with nothing downloaded.
class KeepOffline : public ::testing::Test {
protected:
    // Builds the forum once for the suite: create, keep secrets, join machines 2 and 3, then
    // publish kPosts drafts by overwriting the same draft.rtf each time.
    static void SetUpTestSuite() {
        service_ = new FlowService;
        home_ = service_->newProgramFolder();
        FlowService& s = *service_;
        NewForum forum{home_, machineId(1), kForum, s.mint(), 100, 14};
        ASSERT_TRUE(std::holds_alternative<create::Available>(checkNewForum(forum)));
        const CreationOutcome created = createForum(forum, {"", "", "", "{\\rtf1 d}"});
        ASSERT_TRUE(keepForumSecrets(forum, std::get<create::Created>(created)).ok());
        const std::string role = editorRoleHash(forumPasswordHash(home_, kForum).value());
        for (int m = 2; m <= 3; ++m)
            ASSERT_TRUE(std::holds_alternative<join::Joined>(
                sendJoinRequest({"", kForum, s.mint(), role, machineId(m), unixTimeText()})));
        for (int n = 0; n < kPosts; ++n) {
            test::spit(home_ + "draft.rtf", documentText(n));
            const PublishOutcome published = publishDraft(
                {home_, kForum, machineId(1), home_ + "draft.rtf", "Post " + std::to_string(n), "misc,"});
            ASSERT_TRUE(std::holds_alternative<publish::Published>(published)) << n;
        }
        // The content IDs come from the index fetched back from the service; later tests pick
        // posts by position, such as cids_[5] or cids_[7].
        const RefreshOutcome index = fetchForumIndex(home_, kForum, machineId(1));
        ASSERT_TRUE(std::holds_alternative<refresh::Refreshed>(index));
        cids_ = indexContentIds(refreshedIndex(std::get<refresh::Refreshed>(index), home_, kForum));
        ASSERT_EQ(cids_.size(), std::size_t(kPosts));
    }
    static void TearDownTestSuite() {
        delete service_;
        service_ = nullptr;
    }

    // A fresh gateway for each test, so request counts and CID ranks start from zero; assigning it
    // destroys the previous one.
    void SetUp() override {
        for (const std::string& cid : cids_) deleteFile(downloadedDocumentPath(home_, kForum, cid));
        flaky_ = std::make_unique<FlakyGateway>(service_->service->baseUrl(), everyTenthRequest);
    }

    // Only folder, forum, uhash and gateways are set; every other KeepRequest field keeps its
    // default unless a test changes it.
    KeepRequest request(std::vector<std::string> gateways) const {
        KeepRequest r;
        r.programFolder = home_;
        r.forumId = kForum;
        r.uhash = machineId(1);
        r.gateways = std::move(gateways);
        return r;
    }
    // The order matters: a request the flaky gateway refuses has to be served by the service's
    // gateway after it.
    std::vector<std::string> flakyThenService() const {
        return {flaky_->prefix(), service_->service->gatewayPrefix()};
    }

    // On another outcome the failure is recorded and an empty Finished is returned, so the test
    // goes on with zero counts instead of throwing.
    static keep::Finished finished(const KeepOutcome& outcome) {
        EXPECT_TRUE(std::holds_alternative<keep::Finished>(outcome));
        return std::holds_alternative<keep::Finished>(outcome) ? std::get<keep::Finished>(outcome)
                                                               : keep::Finished{};
    }

    // The downloaded folder's names, and whether each kept post is one of the published ones.
    static std::set<std::string> folderNames() {
        // The path for a dummy ID "x" is built only to find the downloaded folder, by cutting at
        // its last '/'.
        const std::string place = downloadedDocumentPath(home_, kForum, "x");
        std::set<std::string> names;
        // When the folder cannot be opened the set stays empty.
        if (DIR* dir = opendir(place.substr(0, place.rfind('/')).c_str())) {
            while (const dirent* e = readdir(dir))
                if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") names.insert(e->d_name);
            closedir(dir);
        }
        return names;
    }
    // Counts the posts whose file exists and checks that each one holds exactly one of the
    // published texts.
    static int keptAndGenuine() {
        std::set<std::string> expected;
        for (int n = 0; n < kPosts; ++n) expected.insert(documentText(n));
        int kept = 0;
        for (const std::string& cid : cids_) {
            const std::string path = downloadedDocumentPath(home_, kForum, cid);
            if (!fileExists(path)) continue;
            EXPECT_EQ(expected.count(test::slurp(path)), 1u) << cid;
            ++kept;
        }
        return kept;
    }

    static FlowService* service_;
    static std::string home_;
    static std::vector<std::string> cids_;
    std::unique_ptr<FlakyGateway> flaky_;
};

FlowService* KeepOffline::service_ = nullptr;
std::string KeepOffline::home_;
std::vector<std::string> KeepOffline::cids_;

}  // namespace

TEST_F(KeepOffline, StoppedHalfwayResumesThenASecondRunDownloadsNothing) {
    std::atomic<bool> cancel{false};
    int lastDone = -1;
    long long lastBytes = 0;
    // done must rise strictly and total stay kPosts; cancelling once half are done may still let
    // posts already underway finish, so downloaded lies between half and all.
    const keep::Finished stopped = finished(keepForumOffline(
        request(flakyThenService()), &cancel, [&](const KeepProgress& p) {
            EXPECT_GT(p.done, lastDone);
            EXPECT_EQ(p.total, kPosts);
            lastDone = p.done;
            lastBytes = p.bytes;
            if (p.done >= kPosts / 2) cancel = true;
        }));
    EXPECT_TRUE(stopped.cancelled);
    EXPECT_GE(stopped.downloaded, kPosts / 2);
    EXPECT_LT(stopped.downloaded, kPosts);
    // The bytes in the summary equal the last bytes the callback saw.
    EXPECT_EQ(stopped.bytes, lastBytes);
    EXPECT_TRUE(stopped.failed.empty());
    EXPECT_EQ(keptAndGenuine(), stopped.downloaded);
    // Nothing half-written: only finished posts are in the folder.
    EXPECT_EQ(folderNames().size(), std::size_t(stopped.downloaded));

    // No cancel flag and no progress callback: the defaults are used.
    const keep::Finished resumed = finished(keepForumOffline(request(flakyThenService())));
    EXPECT_FALSE(resumed.cancelled);
    EXPECT_TRUE(resumed.failed.empty());
    // Files the stopped run left in the folder are counted as already kept, not downloaded again.
    EXPECT_EQ(resumed.alreadyKept, stopped.downloaded);
    EXPECT_EQ(resumed.downloaded, kPosts - stopped.downloaded);
    EXPECT_EQ(keptAndGenuine(), kPosts);
    EXPECT_EQ(folderNames().size(), std::size_t(kPosts));
    // The flaky gateway was asked for every post and failed on some, which the next one served.
    EXPECT_GE(flaky_->requests(), kPosts);

    // Searching the forum's posts now covers every post, each found under its own title.
    const SearchScope scope = searchScopeFor(home_, kForum, NotesMode::Posts);
    // The query's case differs from the posts' text, and every post must still be found.
    const std::vector<std::string> found = searchDocuments(scope.folder, "offline POST number", {});
    EXPECT_EQ(found.size(), std::size_t(kPosts));
    bool read = false;
    // The title list is decoded with the forum passphrase read from its sealed file, through
    // splitIndexLines and postResult.
    const std::string indexText = readFileBytes(scope.titleListFile, &read);
    ASSERT_TRUE(read);
    const std::vector<std::string_view> indexLines = splitIndexLines(indexText);
    const std::string passphrase = readSealedText(scope.passphraseFile).value();
    std::set<std::string> titles;
    for (const std::string& name : found) {
        const PostResult result = postResult(indexLines, passphrase, name);
        // Every found file name is the post's content ID followed by ".rtf".
        EXPECT_EQ(result.cid + ".rtf", name);
        titles.insert(result.title);
    }
    EXPECT_EQ(titles.size(), std::size_t(kPosts));
    EXPECT_EQ(titles.count("Post 7"), 1u);

    // A third run downloads nothing and sends no request at all to the flaky gateway.
    const int asked = flaky_->requests();
    const keep::Finished again = finished(keepForumOffline(request(flakyThenService())));
    EXPECT_EQ(again.downloaded, 0);
    EXPECT_EQ(again.alreadyKept, kPosts);
    EXPECT_EQ(flaky_->requests(), asked);
}

TEST_F(KeepOffline, FailedPostsAreRetriedAndTheRestKept) {
    // Every tenth post asked for fails its first attempt (one request for a raw block, a CAR
    // request and a block request otherwise); one post is never served at all.
    const std::string lost = cids_[5];
    // A raw-codec CID needs one request for its first attempt, any other CID two.
    auto firstAttemptRequests = [](const std::string& cid) {
        const auto parsed = ipfs::parseCid(cid);
        return parsed && parsed.value().codec == ipfs::kRawCodec ? 1 : 2;
    };
    // Posts ranked 10, 20 and so on are refused until their first attempt's requests are used up;
    // for example a non-raw post ranked 10 is refused on its first and second requests and served
    // on its third, while the lost post is always refused.
    FlakyGateway gateway(service_->service->baseUrl(),
                         [&](int, const std::string& cid, int askedForCid, int rank) {
                             return cid == lost ||
                                    (rank % 10 == 0 && askedForCid <= firstAttemptRequests(cid));
                         });
    // With this gateway alone, every post except the lost one is kept, the refused ones on a
    // retry.
    const keep::Finished first = finished(keepForumOffline(request({gateway.prefix()})));
    EXPECT_EQ(first.downloaded, kPosts - 1);
    ASSERT_EQ(first.failed.size(), 1u);
    EXPECT_EQ(first.failed[0].cid, lost);
    EXPECT_FALSE(first.failed[0].reason.empty());
    EXPECT_FALSE(fileExists(downloadedDocumentPath(home_, kForum, lost)));
    EXPECT_EQ(folderNames().size(), std::size_t(kPosts - 1));
    EXPECT_EQ(keptAndGenuine(), kPosts - 1);

    // The next run through flaky then service gateways downloads only the lost post.
    const keep::Finished next = finished(keepForumOffline(request(flakyThenService())));
    EXPECT_EQ(next.downloaded, 1);
    EXPECT_TRUE(next.failed.empty());
    EXPECT_EQ(keptAndGenuine(), kPosts);
}

// When the posts cannot be written here (a full disk; here the folder is not a folder), every
// failure is marked as this computer's, so the summary can tell it once.
TEST_F(KeepOffline, PostsThatCannotBeWrittenHereAreMarkedAsTheDisks) {
    // Replacing the downloaded folder with a plain file makes every write fail with ENOTDIR.
    const std::string place = downloadedDocumentPath(home_, kForum, "x");
    const std::string folder = place.substr(0, place.rfind('/'));
    std::filesystem::remove_all(folder);
    test::spit(folder, "not a folder");
    KeepRequest r = request({service_->service->gatewayPrefix()});
    const keep::Finished blocked = finished(keepForumOffline(r));
    // Removing the file right after the run lets later steps and tests create the folder again.
    std::filesystem::remove(folder);
    EXPECT_EQ(blocked.downloaded, 0);
    ASSERT_EQ(blocked.failed.size(), std::size_t(kPosts));
    for (const FailedPost& f : blocked.failed) {
        EXPECT_TRUE(f.onDisk) << f.reason;
        EXPECT_NE(f.reason.find(std::strerror(ENOTDIR)), std::string::npos) << f.reason;
    }
    // A gateway that does not have a post is no fault of this computer's.
    FlakyGateway refusing(service_->service->baseUrl(), [](int, const std::string&, int, int) { return true; });
    r.gateways = {refusing.prefix()};
    const keep::Finished refused = finished(keepForumOffline(r));
    ASSERT_EQ(refused.failed.size(), std::size_t(kPosts));
    EXPECT_FALSE(refused.failed[0].onDisk) << refused.failed[0].reason;
}

TEST_F(KeepOffline, IgnoredPostsAndAuthorsAreSkipped) {
    KeepRequest r = request({service_->service->gatewayPrefix()});
    // One post at a time.
    r.parallel = 1;
    r.ignoredCids = {cids_[0], cids_[7]};
    const keep::Finished some = finished(keepForumOffline(r));
    // Ignored posts are left out of total and are not downloaded.
    EXPECT_EQ(some.ignored, 2);
    EXPECT_EQ(some.total, kPosts - 2);
    EXPECT_EQ(some.downloaded, kPosts - 2);
    EXPECT_FALSE(fileExists(downloadedDocumentPath(home_, kForum, cids_[0])));
    EXPECT_FALSE(fileExists(downloadedDocumentPath(home_, kForum, cids_[7])));

    // Removing the copy of cids_[1] lets the next run show it is not fetched again.
    deleteFile(downloadedDocumentPath(home_, kForum, cids_[1]));
    bool read = false;
    const std::string passphrase = readSealedText(passphraseFilePath(home_, kForum)).value();
    const auto posts =
        readIndex(readFileBytes(indexFilePath(home_, kForum), &read), passphrase, nullptr).posts;
    ASSERT_FALSE(posts.empty());
    r.ignoredCids.clear();
    // Every post was published by machine 1, so ignoring the first post's author skips all kPosts,
    // including those already kept.
    r.ignoredAuthors = {posts.front().author};
    const keep::Finished none = finished(keepForumOffline(r));
    EXPECT_EQ(none.ignored, kPosts);
    EXPECT_EQ(none.downloaded, 0);
    EXPECT_FALSE(fileExists(downloadedDocumentPath(home_, kForum, cids_[1])));
}

// The service is asked about membership until one post is kept, not once per post; a computer
// that is no member is told so for every post.
TEST_F(KeepOffline, MembershipIsAskedOnceNotPerPost) {
    // Counts the membership questions that pass through the proxy.
    std::atomic<int> asked{0};
    const std::string upstream = service_->service->baseUrl();
    // The proxy forwards the member check to the real service and passes back its status and body,
    // or 504 when it gets no answer.
    test::LoopbackServer counting([&](httplib::Server& s) {
        s.Post(protocol::endpoint::kVerifyMember, [&](const httplib::Request& req, httplib::Response& res) {
            ++asked;
            httplib::Client client(upstream);
            const auto answer = client.Post(req.path, req.body, req.get_header_value("Content-Type"));
            res.status = answer ? answer->status : 504;
            if (answer) res.set_content(answer->body, answer->get_header_value("Content-Type"));
        });
    });
    // setConfig is process-wide; the saved configuration is put back after the second run.
    const Config saved = config();
    Config through = saved;
    through.serviceHost = counting.url("");
    setConfig(through);

    KeepRequest r = request({service_->service->gatewayPrefix()});
    // With one post at a time, a single membership answer comes before the first post is kept.
    r.parallel = 1;
    const keep::Finished kept = finished(keepForumOffline(r));
    EXPECT_EQ(kept.downloaded, kPosts);
    EXPECT_EQ(asked.load(), 1);

    // Three posts are made missing again, so the non-member run has three to try.
    for (const std::string& cid : {cids_[0], cids_[1], cids_[2]})
        deleteFile(downloadedDocumentPath(home_, kForum, cid));
    asked = 0;
    r.uhash = machineId(9);  // never joined
    const keep::Finished refused = finished(keepForumOffline(r));
    // Restored before the assertions, so an ASSERT returning early does not leave the proxy host
    // set.
    setConfig(saved);
    EXPECT_EQ(refused.downloaded, 0);
    ASSERT_EQ(refused.failed.size(), 3u);
    EXPECT_EQ(refused.failed[0].reason, "The service did not confirm membership of the forum");
    EXPECT_EQ(asked.load(), 6);  // each post, and each once more in the retry
}

TEST_F(KeepOffline, WithoutTheForumsFilesNothingIsTried) {
    // A new program folder holds none of the forum's files, so keepForumOffline stops at
    // IndexUnreadable.
    const std::string folder = service_->newProgramFolder();
    KeepRequest r = request({service_->service->gatewayPrefix()});
    r.programFolder = folder;
    EXPECT_TRUE(std::holds_alternative<keep::IndexUnreadable>(keepForumOffline(r)));
}

TEST_F(KeepOffline, CommandKeepsTheForumAndExitsOneWhenAPostIsMissing) {
    // corvadactl proves membership with this computer's identity.
    const std::string role = editorRoleHash(forumPasswordHash(home_, kForum).value());
    const JoinOutcome joined = sendJoinRequest(
        {"", kForum, service_->mint(), role, computeMachineIdentity(), unixTimeText()});
    // A repeated run finds it a member already; the command's outcome shows either way.
    ASSERT_TRUE(std::holds_alternative<join::Joined>(joined) ||
                std::holds_alternative<join::Refused>(joined));
    // Writes a corvada.ini naming the service and the gateway, runs the command with CORVADA_HOME
    // set and its output sent to files in home, removes the ini, and returns the exit status, or
    // -1 when the command did not exit normally.
    const auto ctl = [&](const std::string& gateways, const std::string& args) {
        test::spit(home_ + "corvada.ini", "[URLS]\nServiceHost=" + service_->service->baseUrl() +
                                              "\nIPFS_gateway=" + gateways + "\n");
        const std::string command = "CORVADA_HOME='" + home_ + "' '" CORVADACTL_PATH "' " + args +
                                    " >'" + home_ + "stdout' 2>'" + home_ + "stderr'";
        const int raw = std::system(command.c_str());
        deleteFile(home_ + "corvada.ini");
        return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    };

    // Three posts at a time, through the flaky gateway.
    EXPECT_EQ(ctl(flaky_->prefix(), "keep-offline --forum " + kForum + " --parallel 3"), 0)
        << test::slurp(home_ + "stderr");
    EXPECT_NE(test::slurp(home_ + "stderr").find("200/200 posts kept"), std::string::npos);
    EXPECT_GE(flaky_->requests(), kPosts);
    EXPECT_EQ(keptAndGenuine(), kPosts);

    deleteFile(downloadedDocumentPath(home_, kForum, cids_[3]));
    // With one post missing and an unreachable gateway, the command exits 1, names the missing
    // post by title on stderr and prints the kept count on stdout.
    EXPECT_EQ(ctl("http://127.0.0.1:1/ipfs/", "keep-offline --forum " + kForum), 1);
    EXPECT_NE(test::slurp(home_ + "stderr").find("Not kept: Post "), std::string::npos);
    EXPECT_NE(test::slurp(home_ + "stdout").find("199 of 200 posts kept"), std::string::npos);
}

namespace {

// Files whose path contains ".new-" or ends in ".part", such as "a.rtf.part", are treated as
// scratch and skipped by the kill check.
bool isScratch(const std::string& path) {
    return path.find(".new-") != std::string::npos ||
           (path.size() >= 5 && path.compare(path.size() - 5, 5, ".part") == 0);
}

}  // namespace

TEST_F(KeepOffline, CommandKilledAtRandomPointsLeavesEveryFileOldOrNewAndWhole) {
    const std::string role = editorRoleHash(forumPasswordHash(home_, kForum).value());
    const JoinOutcome joined = sendJoinRequest(
        {"", kForum, service_->mint(), role, computeMachineIdentity(), unixTimeText()});
    ASSERT_TRUE(std::holds_alternative<join::Joined>(joined) || std::holds_alternative<join::Refused>(joined));
    const std::string data = home_ + "data/";
    test::spit(home_ + "corvada.ini", "[URLS]\nServiceHost=" + service_->service->baseUrl() +
                                          "\nIPFS_gateway=" + service_->service->gatewayPrefix() + "\n");
    // The child sends its output to /dev/null, exits 126 when that fails and 127 when execl
    // returns.
    const auto start = [&] {
        const pid_t pid = fork();
        if (pid == 0) {
            setenv("CORVADA_HOME", home_.c_str(), 1);
            if (!freopen("/dev/null", "w", stdout) || !freopen("/dev/null", "w", stderr)) _exit(126);
            execl(CORVADACTL_PATH, CORVADACTL_PATH, "keep-offline", "--forum", kForum.c_str(), "--parallel", "4",
                  static_cast<char*>(nullptr));
            _exit(127);
        }
        return pid;
    };

    // A fixed seed: the same kill points on every run.
    const std::map<std::string, std::string> before = test::filesUnder(data);
    std::vector<std::map<std::string, std::string>> seen;
    std::mt19937 random(26);
    int killed = 0;
    // Each of 24 runs deletes up to 20 random posts (picks may repeat), starts the command, sleeps
    // between 1 ms and 0.4 s and sends SIGKILL.
    for (int run = 0; run < 24; ++run) {
        // Some posts to download again, so that most kills land among downloads.
        for (int n = 0; n < 20; ++n)
            deleteFile(downloadedDocumentPath(home_, kForum, cids_[random() % cids_.size()]));
        const pid_t pid = start();
        ASSERT_GT(pid, 0);
        usleep(std::uniform_int_distribution<useconds_t>(1000, 400000)(random));
        if (kill(pid, SIGKILL) == 0) ++killed;
        int status = 0;
        waitpid(pid, &status, 0);
        // The tree under data/ is captured after each killed run.
        seen.push_back(test::filesUnder(data));
    }
    EXPECT_GE(killed, 20);  // most runs were cut short, not finished

    // The program starts again and keeps the rest; what was kept is genuine.
    const pid_t last = start();
    int status = -1;
    waitpid(last, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(keptAndGenuine(), kPosts);
    const std::map<std::string, std::string> after = test::filesUnder(data);

    // At every kill point each file was its content before the runs or after them, whole.
    for (std::size_t k = 0; k < seen.size(); ++k)
        for (const auto& [path, bytes] : seen[k]) {
            if (isScratch(path)) continue;
            const auto old = before.find(path);
            const auto now = after.find(path);
            EXPECT_TRUE((old != before.end() && old->second == bytes) || (now != after.end() && now->second == bytes))
                << "kill " << k << ": " << path << " (" << bytes.size() << " bytes)";
        }

    // What the killed runs left beside the files is cleared when the program starts.
    protectWorkspace(home_);
    for (const auto& [path, bytes] : test::filesUnder(data)) EXPECT_EQ(path.find(".new-"), std::string::npos) << path;
    // Removes the ini this test wrote.
    deleteFile(home_ + "corvada.ini");
}
