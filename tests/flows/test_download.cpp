/*
 * Drives the post download and index refresh flows end to end against the FlowService test
 * service. A helper creates a forum, has two more machines join it, publishes one draft and
 * returns the creator's folder and the post's content ID. The download tests first pin how
 * checkDownload sorts content IDs and maps a good one to a local path. They then try downloadPost
 * as a non-member, through an unreachable gateway, through the service's gateway, and with a
 * broken passphrase file. The refresh test fetches the index as a member, as a non-member, into a
 * path taken by a folder, and with the same broken passphrase, each step relying on the files left
 * by the one before.
 */
#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <variant>

#include "flows/flowservice.h"
#include "forums/createflow.h"
#include "forums/credentials.h"
#include "forums/joinflow.h"
#include "net/transport.h"
#include "posts/downloadflow.h"
#include "posts/indexflow.h"
#include "posts/postfiles.h"
#include "posts/publishedpost.h"
#include "posts/publishflow.h"
#include "storage/forumsecrets.h"
#include "storage/textfile.h"

using namespace corvada;
using corvada::test::FlowService;
using corvada::test::machineId;

namespace {

const std::string kForum = "DownloadForum12";
// The draft body; the downloaded file is compared byte for byte with it, and its MD5 names the
// record checked after the download.
const std::string kDocument = "{\\rtf1 Worth fetching}";

// A forum with one published post; returns the creator's home and sets cid.
std::string forumWithPost(FlowService& s, std::string& cid) {
    // A fresh program folder for each call, so tests do not see each other's forums.
    const std::string home = s.newProgramFolder();
    NewForum forum{home, machineId(1), kForum, s.mint(), 100, 14};
    EXPECT_TRUE(std::holds_alternative<create::Available>(checkNewForum(forum)));
    // If creation had not succeeded, the std::get on the next line would throw
    // std::bad_variant_access and end the test there.
    const CreationOutcome created = createForum(forum, {"", "", "", "{\\rtf1 d}"});
    EXPECT_TRUE(keepForumSecrets(forum, std::get<create::Created>(created)).ok());
    // value() needs the forum password hash that keepForumSecrets has just stored; the editor role
    // hash derived from it is what the joining machines present.
    const std::string role = editorRoleHash(forumPasswordHash(home, kForum).value());
    // Machines 2 and 3 join as editors, so the forum has members besides its creator machineId(1).
    for (int m = 2; m <= 3; ++m)
        EXPECT_TRUE(std::holds_alternative<join::Joined>(
            sendJoinRequest({"", kForum, s.mint(), role, machineId(m), unixTimeText()})));
    // publishDraft reads the draft from this path, so the draft must be written before publishing.
    test::spit(home + "draft.rtf", kDocument);
    const PublishOutcome published =
        publishDraft({home, kForum, machineId(1), home + "draft.rtf", "Worth it", "misc,"});
    // The forum has exactly this one post, so the first content ID in the index is its ID; at(0)
    // throws if the index lists none.
    cid = indexContentIds(std::get<publish::Published>(published).index).at(0);
    // The author's own record would refuse nothing here; a reader starts without one.
    deleteFile(hashFilePath(home, md5FileHex(home + "draft.rtf")));
    return home;
}

}  // namespace

TEST(DownloadFlow, ContentIdChecks) {
    // Fields in order: program folder, forum, uhash, content ID, title, gateways; only the content
    // ID varies in this test.
    const PostDownload base{"/p/", "F1", "u", "", "t", {}};
    auto withCid = [&](const std::string& cid) {
        PostDownload p = base;
        p.cid = cid;
        return checkDownload(p);
    };
    // Empty and path-like strings are InvalidCid, while a string that merely fails to parse is
    // UncheckableCid; the test pins the difference.
    EXPECT_TRUE(std::holds_alternative<download::InvalidCid>(withCid("")));
    EXPECT_TRUE(std::holds_alternative<download::InvalidCid>(withCid("Qm../../passw")));
    EXPECT_TRUE(std::holds_alternative<download::UncheckableCid>(withCid("notACid")));
    // A well formed ID is Ready, with the path built as folder + "data/forums/" + forum +
    // "/downloaded/" + ID + ".rtf", so "/p/" yields "/p/data/...".
    const DownloadCheck ok = withCid("bafkreihdwdcefgh4dqkjv67uzcmw7ojee6xedzdetojuzjevtenxquvyku");
    ASSERT_TRUE(std::holds_alternative<download::Ready>(ok));
    EXPECT_EQ(std::get<download::Ready>(ok).localPath,
              "/p/data/forums/F1/downloaded/"
              "bafkreihdwdcefgh4dqkjv67uzcmw7ojee6xedzdetojuzjevtenxquvyku.rtf");
}

TEST(DownloadFlow, Outcomes) {
    FlowService s;
    std::string cid;
    const std::string home = forumWithPost(s, cid);
    // The service's own gateway, the only one that holds the post.
    const std::vector<std::string> gateways{s.service->gatewayPrefix()};
    // Every attempt must first pass checkDownload; std::get would throw if the check returned
    // anything but Ready.
    auto attempt = [&](const std::string& uhash, const std::vector<std::string>& from) {
        const PostDownload post{home, kForum, uhash, cid, "Worth it", from};
        const DownloadCheck check = checkDownload(post);
        EXPECT_TRUE(std::holds_alternative<download::Ready>(check));
        return downloadPost(post, std::get<download::Ready>(check));
    };

    // machineId(99) never joined the forum, so the download is refused as NotMember.
    EXPECT_TRUE(std::holds_alternative<download::NotMember>(attempt(machineId(99), gateways)));
    // Nothing is expected to accept connections on loopback port 1, so the only gateway fails and
    // the outcome is Unavailable.
    const DownloadOutcome unavailable = attempt(machineId(1), {"http://127.0.0.1:1/ipfs/"});
    EXPECT_TRUE(std::holds_alternative<download::Unavailable>(unavailable));

    // One gateway and one successful fetch report exactly one Step to the callback.
    int steps = 0;
    const PostDownload post{home, kForum, machineId(1), cid, "Worth it", gateways};
    const DownloadOutcome outcome = downloadPost(
        post, std::get<download::Ready>(checkDownload(post)), [&](download::Step) { ++steps; });
    ASSERT_TRUE(std::holds_alternative<download::Downloaded>(outcome));
    const auto& done = std::get<download::Downloaded>(outcome);
    EXPECT_EQ(steps, 1);
    EXPECT_EQ(done.gateway, s.service->gatewayPrefix());
    // An empty recordError means the record beside the document's hash was written.
    EXPECT_TRUE(done.recordError.empty());
    EXPECT_EQ(test::slurp(done.localPath), kDocument);
    // The download has the draft's bytes, so its MD5 names the same record the helper deleted; the
    // record now holds the title and forum.
    EXPECT_EQ(readTextFile(hashFilePath(home, md5FileHex(done.localPath))),
              "Title: Worth it\nForum: " + kForum);

    // Overwriting the passphrase file with unsealed text comes last, since every later flow for
    // this forum then fails to read it.
    test::spit(passphraseFilePath(home, kForum), "not sealed");
    EXPECT_TRUE(std::holds_alternative<download::PassphraseUnreadable>(
        attempt(machineId(1), gateways)));
}

TEST(RefreshFlow, Outcomes) {
    FlowService s;
    std::string cid;
    const std::string home = forumWithPost(s, cid);
    // Without a stored index the refresh must write the copy itself, which the check on done.index
    // below confirms.
    deleteFile(indexFilePath(home, kForum));

    const RefreshOutcome outcome = fetchForumIndex(home, kForum, machineId(1));
    ASSERT_TRUE(std::holds_alternative<refresh::Refreshed>(outcome));
    const auto& done = std::get<refresh::Refreshed>(outcome);
    EXPECT_EQ(indexContentIds(done.index), std::vector<std::string>{cid});
    EXPECT_TRUE(done.copyError.empty());
    EXPECT_EQ(readFileBytes(indexFilePath(home, kForum)), done.index);

    // An unknown machine is answered with NoIndex rather than the index.
    EXPECT_TRUE(std::holds_alternative<refresh::NoIndex>(fetchForumIndex(home, kForum, machineId(99))));

    // The answer is still used when its copy cannot be kept.
    ASSERT_TRUE(deleteFile(indexFilePath(home, kForum)));
    // A folder at the index path makes keeping the copy fail; the outcome is still Refreshed, with
    // copyError set.
    ASSERT_EQ(::mkdir(indexFilePath(home, kForum).c_str(), 0700), 0);
    const RefreshOutcome uncopied = fetchForumIndex(home, kForum, machineId(1));
    ASSERT_TRUE(std::holds_alternative<refresh::Refreshed>(uncopied));
    EXPECT_FALSE(std::get<refresh::Refreshed>(uncopied).copyError.empty());
    ::rmdir(indexFilePath(home, kForum).c_str());

    // As in the download test, unsealed text in the passphrase file makes the refresh report
    // PassphraseUnreadable.
    test::spit(passphraseFilePath(home, kForum), "not sealed");
    EXPECT_TRUE(std::holds_alternative<refresh::PassphraseUnreadable>(
        fetchForumIndex(home, kForum, machineId(1))));
}
