// Progress and cancel of the flows that move data, against a loopback server that stalls.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <variant>

#include "flows/flowservice.h"
#include "forums/createflow.h"
#include "forums/credentials.h"
#include "forums/descriptionflow.h"
#include "forums/joinflow.h"
#include "net/transfercontrol.h"
#include "net/transport.h"
#include "posts/downloadflow.h"
#include "posts/indexflow.h"
#include "posts/postfiles.h"
#include "posts/publishedpost.h"
#include "posts/publishflow.h"
#include "storage/config.h"
#include "storage/forumsecrets.h"
#include "storage/programfolder.h"
#include "storage/textfile.h"
#include "support/canceller.h"
#include "support/slowserver.h"
#include "support/tempdir.h"

using namespace corvada;
using namespace std::chrono_literals;
using corvada::test::Canceller;
using corvada::test::FlowService;
using corvada::test::machineId;
using corvada::test::SlowServer;

namespace {

const std::string kForum = "CancelForum1234";
// Generous: the machine is shared; the 100 ms target is measured by bench_cancel.
constexpr auto kPromptly = 2s;

// Scratch files go to a folder of this test's own, so leftovers can be counted.
class PrivateScratch {
public:
    // TMPDIR is process-wide, so scratch files of every flow run during the test land under dir_;
    // the destructor unsets the variable, so it is absent after the test.
    PrivateScratch() { setenv("TMPDIR", dir_.path().c_str(), 1); }
    ~PrivateScratch() { unsetenv("TMPDIR"); }
    // Files in the flows' scratch folder (test folders made meanwhile lie beside it).
    int files() const {
        int n = 0;
        // Counts only regular files directly in the scratch folder, not in subfolders, so a count
        // taken before and after a flow shows files it left behind.
        for (const auto& entry : std::filesystem::directory_iterator(scratchFolder()))
            n += entry.is_regular_file();
        return n;
    }

private:
    test::TempDir dir_;
};

// A forum created from home by machine 1, with two more editors so that it may publish.
void forumWithMembers(FlowService& s, const std::string& home) {
    NewForum forum{home, machineId(1), kForum, s.mint(), 100, 14};
    // Availability, creation on the service and keeping the secrets here run in that order; an
    // ASSERT failing inside this void helper returns from the helper only, and the caller goes on
    // running.
    ASSERT_TRUE(std::holds_alternative<create::Available>(checkNewForum(forum)));
    const CreationOutcome created = createForum(forum, {"", "", "", "{\\rtf1 posts}"});
    ASSERT_TRUE(std::holds_alternative<create::Created>(created));
    ASSERT_TRUE(keepForumSecrets(forum, std::get<create::Created>(created)).ok());
    // The editor role is derived from the password hash that keepForumSecrets just stored, so
    // value() needs that step to have succeeded.
    const std::string role = editorRoleHash(forumPasswordHash(home, kForum).value());
    // Machines 2 and 3 join as editors, so together with creator machine 1 the forum has three
    // members and may publish.
    for (int m = 2; m <= 3; ++m)
        ASSERT_TRUE(std::holds_alternative<join::Joined>(
            sendJoinRequest({"", kForum, s.mint(), role, machineId(m), unixTimeText()})));
}

// A program folder with the forum's secrets only, for flows that then ask serviceHost alone.
std::string homeWithSecrets(FlowService& s) {
    const std::string home = s.newProgramFolder();
    // Only local secrets are written, from a fixed passphrase and its hash; no Quib code or fee is
    // given because nothing is created on the service.
    const NewForum forum{home, machineId(1), kForum, "", 0, 0};
    EXPECT_TRUE(keepForumSecrets(forum, {"passphrase123456", passwordHashOf("passphrase123456")}).ok());
    return home;
}

void pointServiceAt(const std::string& url) {
    // Only serviceHost changes; the pinning, IPFS and gateway entries keep pointing at the
    // FlowService, whose destructor resets the whole configuration.
    Config c = config();
    c.serviceHost = url;
    setConfig(c);
}

}  // namespace

// The single-request flows: bytes and total as they arrive, then a cancel from another thread
// while the server sends nothing, and nothing kept.
TEST(TransferCancel, SingleRequestFlowsReportBytesAndStopAtOnce) {
    // Each case runs one flow with a TransferControl and reports whether it ended Cancelled;
    // keptFile names the file the flow must not leave behind, or is empty when the flow keeps
    // none.
    struct Case {
        const char* name;
        bool announceLength;
        std::function<bool(const std::string& home, TransferControl*)> cancelled;
        std::function<std::string(const std::string& home)> keptFile;
    } cases[] = {
        {"index, length known", true,
         [](const std::string& home, TransferControl* c) {
             return std::holds_alternative<refresh::Cancelled>(
                 fetchForumIndex(home, kForum, machineId(1), c));
         },
         [](const std::string& home) { return indexFilePath(home, kForum); }},
        {"index, length unknown", false,
         [](const std::string& home, TransferControl* c) {
             return std::holds_alternative<refresh::Cancelled>(
                 fetchForumIndex(home, kForum, machineId(1), c));
         },
         [](const std::string& home) { return indexFilePath(home, kForum); }},
        {"description", true,
         [](const std::string&, TransferControl* c) {
             return std::holds_alternative<describe::Cancelled>(
                 fetchDescription(machineId(1), kForum, c));
         },
         [](const std::string&) { return std::string(); }},
    };
    // One service serves every case, but each case gets its own program folder and its own
    // stalling server so nothing carries over between cases.
    FlowService s;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string home = homeWithSecrets(s);
        // The body is 5000 bytes, sent with or without a length header, and the server stops
        // sending after 1200 of them, the count the canceller waits for.
        SlowServer slow({std::string(5000, 'x'), c.announceLength, 1200});
        pointServiceAt(slow.url());
        TransferControl control;
        // The cancel comes once a reported progress has exactly 1200 bytes done, so the flow must
        // report progress at that count for the ASSERT below to pass.
        Canceller canceller(control, [](const TransferProgress& p) { return p.done == 1200; });
        const bool cancelled = c.cancelled(home, &control);
        const auto ended = Canceller::Clock::now();
        ASSERT_TRUE(canceller.fired()) << "no progress of 1200 bytes was reported";
        // Without an announced length the total is reported as -1, otherwise as the body's 5000
        // bytes.
        EXPECT_EQ(canceller.seen().total, c.announceLength ? 5000 : -1);
        EXPECT_TRUE(cancelled);
        // The time from the cancel to the flow's return must stay under kPromptly.
        EXPECT_LT(ended - canceller.firedAt(), kPromptly);
        // The description case has no file to check; the index cases check that the partly
        // received index was not kept.
        if (!c.keptFile(home).empty()) {
            EXPECT_FALSE(fileExists(c.keptFile(home)));
        }
    }
}

TEST(TransferCancel, TransportFailuresAreOutcomesWithTheTransportText) {
    FlowService s;
    const std::string home = homeWithSecrets(s);
    // Nothing listens on loopback port 1, so each connect is refused and all three flows must
    // return that transport text as an outcome instead of throwing.
    pointServiceAt("http://127.0.0.1:1");
    const std::string text = "Connect to 127.0.0.1:1 failed.";
    const RefreshOutcome index = fetchForumIndex(home, kForum, machineId(1));
    ASSERT_TRUE(std::holds_alternative<refresh::TransportFailed>(index));
    EXPECT_EQ(std::get<refresh::TransportFailed>(index).error, text);
    const DescriptionOutcome description = fetchDescription(machineId(1), kForum);
    ASSERT_TRUE(std::holds_alternative<describe::TransportFailed>(description));
    EXPECT_EQ(std::get<describe::TransportFailed>(description).error, text);
    const CreationOutcome created =
        createForum({home, machineId(1), "OtherForum12345", "QB1", 100, 14}, {"", "", "", "{}"});
    ASSERT_TRUE(std::holds_alternative<create::TransportFailed>(created));
    EXPECT_EQ(std::get<create::TransportFailed>(created).error, text);
}

TEST(TransferCancel, ACancelledControlSendsNothing) {
    FlowService s;
    const std::string home = homeWithSecrets(s);
    // An empty body with nothing sent before the stall; the connection count shows whether any
    // request went out at all.
    SlowServer slow({"", true, 0});
    pointServiceAt(slow.url());
    TransferControl control;
    // Cancelled before either flow starts, so both must return Cancelled without opening a
    // connection.
    control.cancel();
    EXPECT_TRUE(std::holds_alternative<refresh::Cancelled>(
        fetchForumIndex(home, kForum, machineId(1), &control)));
    EXPECT_TRUE(std::holds_alternative<create::Cancelled>(createForum(
        {home, machineId(1), "OtherForum12345", "QB1", 100, 14}, {"", "", "", "{}"}, &control)));
    EXPECT_EQ(slow.connections(), 0);
}

TEST(TransferCancel, DownloadStoppedAtTheGatewayLeavesNoFile) {
    PrivateScratch scratch;
    FlowService s;
    const std::string home = s.newProgramFolder();
    forumWithMembers(s, home);
    test::spit(home + "draft.rtf", "{\\rtf1 Worth fetching}");
    // A real publish on the FlowService supplies the CID to download; only the gateway is the
    // stalling server.
    const PublishOutcome published =
        publishDraft({home, kForum, machineId(1), home + "draft.rtf", "Worth it", "misc,"});
    ASSERT_TRUE(std::holds_alternative<publish::Published>(published));
    const std::string cid = indexContentIds(std::get<publish::Published>(published).index).at(0);

    // 40000 bytes with an announced length, and the stall comes after 3000 of them.
    SlowServer gateway({std::string(40000, 'c'), true, 3000});
    const PostDownload post{home, kForum, machineId(1), cid, "Worth it", {gateway.url("/ipfs/")}};
    const DownloadCheck check = checkDownload(post);
    ASSERT_TRUE(std::holds_alternative<download::Ready>(check));
    const auto& ready = std::get<download::Ready>(check);
    // Counted after checkDownload, so only files made by downloadPost itself are compared.
    const int scratchBefore = scratch.files();

    TransferControl control;
    Canceller canceller(control, [](const TransferProgress& p) {
        // Checking the step keeps progress of any earlier step from firing the cancel.
        return p.step == download::kDownloadingStep && p.done == 3000;
    });
    const DownloadOutcome outcome = downloadPost(post, ready, {}, &control);
    const auto ended = Canceller::Clock::now();
    ASSERT_TRUE(canceller.fired());
    EXPECT_EQ(canceller.seen().total, 40000);
    EXPECT_TRUE(std::holds_alternative<download::Cancelled>(outcome)) << outcome.index();
    EXPECT_LT(ended - canceller.firedAt(), kPromptly);
    // Neither the post's local file nor any scratch file may remain after the cancel.
    EXPECT_FALSE(fileExists(ready.localPath));
    EXPECT_EQ(scratch.files(), scratchBefore);
}

// The pinning upload stalls; the cancel comes while it is under way, before the registration.
TEST(TransferCancel, PublishCancelledDuringTheUploadSpendsNothing) {
    PrivateScratch scratch;
    FlowService s;
    const std::string home = s.newProgramFolder();
    forumWithMembers(s, home);
    // The forum's balance before publishing, to show that the cancelled publish spent nothing.
    const long balance = s.service->balance(kForum).value();
    SlowServer pinning({"{}", true, 1000, 64 * 1024});
    // Both pinning endpoints point at the stalling server, so the upload stalls whichever one the
    // flow uses.
    Config c = config();
    c.pinataApi = pinning.url();
    c.infuraApi = pinning.url();
    setConfig(c);
    const std::string draft = home + "draft.rtf";
    // Counted before the draft is sealed, so a sealed copy left in scratch would raise the count.
    const int scratchBefore = scratch.files();
    // Random text, so that the sealed copy stays as large (sealing compresses).
    test::spit(draft, "{\\rtf1 " + randomText(400000) + "}");

    TransferControl control;
    Canceller canceller(control, [](const TransferProgress& p) {
        // Fires on the first uploaded bytes, while the upload is under way and before
        // registration.
        return p.step == publish::kUploadingStep && p.done > 0;
    });
    const PublishOutcome outcome =
        publishDraft({home, kForum, machineId(1), draft, "Never", "news,"}, {}, &control);
    const auto ended = Canceller::Clock::now();
    ASSERT_TRUE(canceller.fired()) << outcome.index();
    EXPECT_GT(canceller.seen().total, 400000) << "the upload's size is known";
    EXPECT_TRUE(std::holds_alternative<publish::Cancelled>(outcome)) << outcome.index();
    EXPECT_LT(ended - canceller.firedAt(), kPromptly);
    // The server reads what was sent in its own time.
    for (int i = 0; i < 200 && pinning.received() == 0; ++i) std::this_thread::sleep_for(10ms);
    EXPECT_GT(pinning.received(), 0) << "the upload was under way";

    // An unchanged balance, an index without CIDs and no hash record together show that nothing
    // was registered.
    EXPECT_EQ(s.service->balance(kForum).value(), balance);
    const RefreshOutcome index = fetchForumIndex(home, kForum, machineId(1));
    ASSERT_TRUE(std::holds_alternative<refresh::Refreshed>(index));
    EXPECT_TRUE(indexContentIds(std::get<refresh::Refreshed>(index).index).empty());
    EXPECT_FALSE(fileExists(hashFilePath(home, md5FileHex(draft)))) << "nothing recorded";
    EXPECT_EQ(scratch.files(), scratchBefore) << "the sealed copy is gone";
}

TEST(TransferCancel, PublishNamesItsStepsAndCompletesOnceRegistrationIsSent) {
    FlowService s;
    const std::string home = s.newProgramFolder();
    forumWithMembers(s, home);
    test::spit(home + "draft.rtf", "{\\rtf1 Steps}");
    TransferControl control;
    const PublishOutcome outcome =
        publishDraft({home, kForum, machineId(1), home + "draft.rtf", "Steps", "news,"}, {}, &control);
    ASSERT_TRUE(std::holds_alternative<publish::Published>(outcome));
    // After a successful publish the last step on the control is registration, the step the
    // publish completes on.
    EXPECT_EQ(control.progress().step, publish::kRegisteringStep);
}

// A pinning service that cannot be reached is an outcome with the transport's text, as the
// error box showed it, and the draft stays unpublished.
TEST(TransferCancel, PublishWithThePinningServiceUnreachableFailsWithItsText) {
    PrivateScratch scratch;
    FlowService s;
    const std::string home = s.newProgramFolder();
    forumWithMembers(s, home);
    const long balance = s.service->balance(kForum).value();
    Config c = config();
    // Port 1 refuses connections, so the upload fails at connect, before anything is sent.
    c.pinataApi = "http://127.0.0.1:1";
    c.infuraApi = "http://127.0.0.1:1";
    setConfig(c);
    const int scratchBefore = scratch.files();
    test::spit(home + "draft.rtf", "{\\rtf1 Unpinned}");
    const PublishOutcome outcome =
        publishDraft({home, kForum, machineId(1), home + "draft.rtf", "Unpinned", "news,"});
    ASSERT_TRUE(std::holds_alternative<publish::TransportFailed>(outcome)) << outcome.index();
    EXPECT_EQ(std::get<publish::TransportFailed>(outcome).error, "Connect to 127.0.0.1:1 failed.");
    // No fee is taken and no scratch file remains when the upload never connects.
    EXPECT_EQ(s.service->balance(kForum).value(), balance);
    EXPECT_EQ(scratch.files(), scratchBefore);
}

// Joining spends the fee: a cancel before the request is sent joins nothing and writes nothing;
// the request itself is never cut short.
TEST(TransferCancel, JoinCancelledBeforeTheRequestSpendsNothing) {
    FlowService s;
    const std::string creator = s.newProgramFolder();
    forumWithMembers(s, creator);
    // The creator's editor credentials file, trimmed, is the text a joining member pastes.
    const std::string credentials =
        trim(readFileBytes(ProgramFolder(creator).forum(kForum).editorCredentials()));
    const int members = s.service->memberCount(kForum);
    const std::string home = s.newProgramFolder();
    TransferControl control;
    // Cancelled before joinForum runs, so the request, which spends the fee, must never be sent.
    control.cancel();
    const JoinResult result =
        joinForum({home, machineId(9), kForum, s.mint(), credentials, ""}, &control);
    EXPECT_TRUE(std::holds_alternative<join::Cancelled>(result.outcome)) << result.outcome.index();
    EXPECT_EQ(s.service->memberCount(kForum), members);
    // No forum folder is made in the member's program folder either.
    EXPECT_FALSE(folderExists(ProgramFolder(home).forum(kForum).path()));
}
