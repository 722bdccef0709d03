// The member's files under data/ on a protected folder: each kind, written by the code that
// writes it while the key is in memory, holds none of its text on disk and reads back through
// the code that reads it; while the folder is locked every reader fails in words and no writer
// replaces a file it could not open.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <variant>

#include "drafts/draftnames.h"
#include "drafts/draftslist.h"
#include "flows/flowservice.h"
#include "forums/createflow.h"
#include "forums/credentials.h"
#include "forums/joinflow.h"
#include "net/transport.h"
#include "posts/downloadflow.h"
#include "posts/indexflow.h"
#include "posts/landing.h"
#include "posts/postfiles.h"
#include "posts/publishedpost.h"
#include "posts/publishflow.h"
#include "posts/seenposts.h"
#include "storage/config.h"
#include "storage/forumsecrets.h"
#include "storage/privatefile.h"
#include "storage/programfolder.h"
#include "storage/sealed.h"
#include "storage/textfile.h"

using namespace corvada;
using corvada::test::FlowService;
using corvada::test::machineId;

namespace {

const std::string kForum = "PrivateFiles123";
const std::string kPostText = "Herons nesting by the weir";
const std::string kDraftTitle = "Kingfisher sightings";
const unsigned char kKey[32] = {7, 1, 8, 2, 8, 1, 8, 2, 8, 4, 5, 9, 0, 4, 5, 2,
                                3, 5, 3, 6, 0, 2, 8, 7, 4, 7, 1, 3, 5, 2, 6, 6};
const unsigned char kOtherKey[32] = {42};

struct VaultReset {
    ~VaultReset() { PrivateKeyVault::setUnprotected(); }
};

// One private file of the journey: where it is, words of it that must not be on disk (nor open
// with the passphrase everyone knows, where the file keeps that sealing inside), and how
// the program reads it back (compared with what it wrote).
struct Kept {
    const char* kind;
    std::string path;
    std::string plaintext;
    std::string sharedPassphrase;  // the inner sealing some kinds keep: not enough to open the file
    std::function<std::string()> readBack;
    std::string expected;
};

struct Journey {
    std::string home, cid, passphrase, draft, posted;
    std::vector<Kept> files;
};

// Creates a forum, publishes a draft from the forum's drafts folder, keeps the post, marks it
// read and lists drafts: all on a folder whose key is in the vault.
Journey protectedJourney(FlowService& s) {
    Journey j;
    j.home = s.newProgramFolder();
    const ProgramFolder program(j.home);
    const ForumFolder forum = program.forum(kForum);
    NewForum newForum{j.home, machineId(1), kForum, s.mint(), 100, 14};
    EXPECT_TRUE(std::holds_alternative<create::Available>(checkNewForum(newForum)));
    const CreationOutcome created = createForum(newForum, {"", "", "", "{\\rtf1 d}"});
    const auto& secrets = std::get<create::Created>(created);
    j.passphrase = secrets.passphrase;
    EXPECT_TRUE(keepForumSecrets(newForum, secrets).ok());
    const std::string role = editorRoleHash(forumPasswordHash(j.home, kForum).value());
    for (int m = 2; m <= 3; ++m)
        EXPECT_TRUE(std::holds_alternative<join::Joined>(
            sendJoinRequest({"", kForum, s.mint(), role, machineId(m), unixTimeText()})));

    j.draft = draftPath(j.home, kForum, kDraftTitle);
    const std::string draftRtf = "{\\rtf1 " + kPostText + "}";
    EXPECT_TRUE(writePrivateFile(j.draft, draftRtf).ok());
    EXPECT_TRUE(saveDraftsListFile(draftsListPath(j.home, kForum), {kDraftTitle}).ok());
    EXPECT_TRUE(saveDraftsListFile(draftsListPath(j.home, kScratchPadForumId), {"Shopping for binoculars"}).ok());
    const PublishOutcome published =
        publishDraft({j.home, kForum, machineId(1), j.draft, "Weir herons", "birds,"});
    EXPECT_TRUE(std::holds_alternative<publish::Published>(published));
    j.cid = indexContentIds(std::get<publish::Published>(published).index).at(0);

    // The author's record would stand for the reader's: the reader keeps the post fresh.
    const std::string record = hashFilePath(j.home, md5Hex(draftRtf));
    EXPECT_TRUE(isPrivateSealed(test::slurp(record)));
    deleteFile(record);
    const PostDownload post{j.home, kForum, machineId(1), j.cid, "Weir herons", {s.service->gatewayPrefix()}};
    const DownloadOutcome kept = downloadPost(post, std::get<download::Ready>(checkDownload(post)));
    EXPECT_TRUE(std::holds_alternative<download::Downloaded>(kept)) << kept.index();

    SeenPosts seen = SeenPosts::open(forum.path());
    seen.markOpened(j.cid);
    EXPECT_TRUE(seen.save().ok());
    rememberLastRead(forum.path(), j.cid);

    const auto text = [](const std::string& path) { return [path] { return readPrivateTextFile(path); }; };
    const std::string creds = config().secrets.credentialsPassphrase;
    const std::string secretFile = config().secrets.secretFilePassphrase;
    const std::string forumHash = forumPasswordHash(j.home, kForum).value();
    const auto credentialRole = [](const std::string& path) {
        return [path] { return readCredentialText(readPrivateTextFile(path)).roleHash; };
    };
    j.files = {
        {"forum passphrase", forum.passphraseFile(), j.passphrase, secretFile,
         [path = forum.passphraseFile()] { return readSealedText(path).value(); }, j.passphrase},
        {"editor credentials", forum.editorCredentials(), forumHash, creds, credentialRole(forum.editorCredentials()),
         editorRoleHash(forumHash)},
        {"viewer credentials", forum.viewerCredentials(), forumHash, creds, credentialRole(forum.viewerCredentials()),
         viewerRoleHash(forumHash)},
        {"kept post", forum.downloadedDocument(j.cid), kPostText, "", text(forum.downloadedDocument(j.cid)), draftRtf},
        {"record beside the hash", hashFilePath(j.home, md5Hex(draftRtf)), "Weir herons", "",
         text(hashFilePath(j.home, md5Hex(draftRtf))), "Title: Weir herons\nForum: " + kForum},
        {"draft", j.draft, kPostText, "", text(j.draft), draftRtf},
        {"drafts list", draftsListPath(j.home, kForum), kDraftTitle, "",
         [path = draftsListPath(j.home, kForum)] {
             std::vector<std::string> entries;
             return loadDraftsList(path, entries) && !entries.empty() ? entries[0] : std::string();
         },
         kDraftTitle},
        {"notes list", draftsListPath(j.home, kScratchPadForumId), "binoculars", "",
         text(draftsListPath(j.home, kScratchPadForumId)), "Shopping for binoculars"},
        {"read marks", forum.seenPosts(), j.cid, "", [path = forum.path()] { return SeenPosts::open(path).text(); },
         seen.text()},
        {"last post read", forum.lastRead(), j.cid, "", [path = forum.path()] { return lastReadPost(path); }, j.cid},
        {"own posts", forum.ownPosts(), j.cid, "",
         [forum] {
             const auto cids = ownPostCids(forum);
             return cids.empty() ? std::string() : *cids.begin();
         },
         j.cid},
    };
    return j;
}

}  // namespace

TEST(PrivateFiles, EveryKindSealedOnDiskAndReadBackByItsReader) {
    VaultReset reset;
    FlowService s;
    PrivateKeyVault::unlock(kKey);
    Journey j = protectedJourney(s);
    for (const Kept& f : j.files) {
        SCOPED_TRACE(f.kind);
        const std::string onDisk = test::slurp(f.path);
        ASSERT_TRUE(isPrivateSealed(onDisk)) << f.path;
        EXPECT_EQ(onDisk.find(f.plaintext), std::string::npos);
        std::string opened;
        if (!f.sharedPassphrase.empty()) {
            EXPECT_FALSE(unsealBytes(f.sharedPassphrase, onDisk, &opened));
        }
        EXPECT_EQ(f.readBack(), f.expected);
    }
}

TEST(PrivateFiles, LockedReadersSayWhyAndWritersKeepWhatTheyCouldNotOpen) {
    VaultReset reset;
    FlowService s;
    PrivateKeyVault::unlock(kKey);
    Journey j = protectedJourney(s);
    const ForumFolder forum = ProgramFolder(j.home).forum(kForum);
    std::map<std::string, std::string> before;
    for (const Kept& f : j.files) before[f.path] = test::slurp(f.path);

    for (const bool locked : {true, false}) {
        SCOPED_TRACE(locked ? "locked" : "another key");
        if (locked) PrivateKeyVault::lock();
        else PrivateKeyVault::unlock(kOtherKey);
        const std::string why = locked ? "the program folder is locked" : "does not open with this program folder's key";

        const auto passphrase = readSealedText(forum.passphraseFile());
        ASSERT_FALSE(passphrase.ok());
        EXPECT_NE(passphrase.error().find(why), std::string::npos) << passphrase.error();
        const PostDownload post{j.home, kForum, machineId(1), j.cid, "Weir herons", {s.service->gatewayPrefix()}};
        const DownloadOutcome download = downloadPost(post, std::get<download::Ready>(checkDownload(post)));
        ASSERT_TRUE(std::holds_alternative<download::PassphraseUnreadable>(download));
        EXPECT_NE(std::get<download::PassphraseUnreadable>(download).error.find(why), std::string::npos);
        const PublishOutcome publish = publishDraft({j.home, kForum, machineId(1), j.draft, "Again", "birds,"});
        ASSERT_TRUE(std::holds_alternative<publish::PassphraseUnreadable>(publish));
        EXPECT_NE(std::get<publish::PassphraseUnreadable>(publish).error.find(why), std::string::npos);

        // Readers give nothing rather than sealed bytes...
        std::vector<std::string> entries{"left as it was"};
        EXPECT_FALSE(loadDraftsList(draftsListPath(j.home, kForum), entries));
        EXPECT_EQ(entries, std::vector<std::string>{"left as it was"});
        EXPECT_EQ(lastReadPost(forum.path()), "");
        EXPECT_TRUE(ownPostCids(forum).empty());
        // ...and the writers that start from what they read refuse to start from nothing.
        SeenPosts seen = SeenPosts::open(forum.path());
        seen.markOpened("bafkreihdwdcefgh4dqkjv67uzcmw7ojee6xedzdetojuzjevtenxquvyku");
        const Status seenSaved = seen.save();
        EXPECT_FALSE(seenSaved.ok());
        EXPECT_NE(seenSaved.error().find(why), std::string::npos) << seenSaved.error();
        const Status listSaved = saveDraftsListFile(draftsListPath(j.home, kForum), {"Only this one"});
        EXPECT_FALSE(listSaved.ok());
        EXPECT_NE(listSaved.error().find(why), std::string::npos) << listSaved.error();
        EXPECT_FALSE(recordOwnPost(forum, "bafkreihdwdcefgh4dqkjv67uzcmw7ojee6xedzdetojuzjevtenxquvyku").ok());
        rememberLastRead(forum.path(), "bafkreihdwdcefgh4dqkjv67uzcmw7ojee6xedzdetojuzjevtenxquvyku");
        for (const Kept& f : j.files) EXPECT_EQ(test::slurp(f.path), before[f.path]) << f.kind;
    }

    // With the key back everything reads as before.
    PrivateKeyVault::unlock(kKey);
    for (const Kept& f : j.files) EXPECT_EQ(f.readBack(), f.expected) << f.kind;
}
