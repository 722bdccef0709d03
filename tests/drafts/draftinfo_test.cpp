// What a draft carries beside its document: written and read back, damaged files, the files
// earlier versions kept, and the sealed folder.
#include <gtest/gtest.h>

#include "drafts/draftinfo.h"
#include "drafts/draftreply.h"
#include "storage/privatefile.h"
#include "storage/textfile.h"
#include "support/tempdir.h"

using namespace corvada;
using corvada::test::TempDir;

namespace corvada {
// How a failed check shows a draft's side file.
void PrintTo(const DraftInfo& info, std::ostream* out) {
    *out << "{parent \"" << info.parentCid << "\", tags";
    for (const std::string& tag : info.tags) *out << " \"" << tag << "\"";
    *out << "}";
}
}  // namespace corvada

namespace {

struct VaultReset {
    ~VaultReset() { PrivateKeyVault::setUnprotected(); }
};

TEST(DraftInfo, KeptBesideTheDocumentAndReadBack) {
    TempDir dir;
    const std::string draft = dir.path() + "0123456789abcdef0123456789abcdef.rtf";
    EXPECT_EQ(draftInfoPath(draft), dir.path() + "0123456789abcdef0123456789abcdef.info");
    EXPECT_EQ(readDraftInfo(draft), DraftInfo{});  // no file: a plain draft without tags

    ASSERT_TRUE(writeDraftInfo(draft, {"QmParent1", {"news", "garden tools"}}).ok());
    EXPECT_EQ(test::slurp(draftInfoPath(draft)), "parent=QmParent1\r\ntags=news, garden tools\r\n");
    EXPECT_EQ(readDraftInfo(draft), (DraftInfo{"QmParent1", {"news", "garden tools"}}));

    // A new post's draft carries its tags alone; what cannot be a tag is never kept as one.
    ASSERT_TRUE(writeDraftInfo(draft, {"", {" otters ", "a,b", "~reply:QmX", "line\nbreak", ""}}).ok());
    EXPECT_EQ(readDraftInfo(draft), (DraftInfo{"", {"otters", "a b", "line break"}}));

    forgetDraftInfo(draft);
    EXPECT_FALSE(fileExists(draftInfoPath(draft)));
    EXPECT_EQ(readDraftInfo(draft), DraftInfo{});
}

// A damaged or forged file never makes a reference a reader of the index would refuse, and a
// reserved item never comes back as a tag.
TEST(DraftInfo, ADamagedFileNamesNoParent) {
    TempDir dir;
    const std::string draft = dir.path() + "d.rtf";
    const std::pair<std::string, DraftInfo> cases[] = {
        {"", {}},
        {"parent=\r\ntags=news\r\n", {"", {"news"}}},
        {"parent=Qm/../x\r\ntags=news\r\n", {"", {"news"}}},
        {"parent=" + std::string(80, 'a') + "\r\n", {}},
        {"parent=~reply:QmX\r\n", {}},
        {"QmParent1\r\nnews\r\n", {}},  // the older reply layout under this name says nothing
        {"later=kept by a newer version\nparent= QmOk \ntags=news, ~reply:QmOther,, News\n", {"QmOk", {"news"}}},
    };
    for (const auto& [bytes, expected] : cases) {
        test::spit(draftInfoPath(draft), bytes);
        EXPECT_EQ(readDraftInfo(draft), expected) << bytes;
    }
}

// A draft kept by an earlier version has a ".reply" file (Reply and Quote: the CID, then one tag
// a line) and/or a ".composer" file (the composer: "tags=" and "parent=" lines). Either is read
// while the draft has no file of the new kind; no parent either holds is lost, and the next
// write leaves one file.
TEST(DraftInfo, ReadsTheFilesOfEarlierVersionsUntilItWritesItsOwn) {
    TempDir dir;
    const std::string draft = dir.path() + "d.rtf";
    const std::string reply = dir.path() + "d.reply";
    const std::string composer = dir.path() + "d.composer";
    struct Case {
        const char* what;
        const char* replyFile;     // nullptr: none
        const char* composerFile;  // nullptr: none
        DraftInfo expected;
    };
    const Case cases[] = {
        {"reply only", "QmParent1\r\nnews\r\ngarden tools\r\n", nullptr, {"QmParent1", {"news", "garden tools"}}},
        {"composer only", nullptr, "tags=otters, dawn\r\nparent=QmParent2\r\n", {"QmParent2", {"otters", "dawn"}}},
        // The tags typed in the composer are the later ones; the parent stays.
        {"both", "QmParent1\r\nnews\r\n", "tags=news, mine\r\nparent=\r\n", {"QmParent1", {"news", "mine"}}},
        {"damaged reply", "not a cid!\r\nnews\r\n", "tags=\r\nparent=QmParent2\r\n", {"QmParent2", {}}},
        {"neither names one", "not a cid!\r\nnews\r\n", nullptr, {}},
    };
    for (const Case& c : cases) {
        for (const std::string& path : {reply, composer}) deleteFile(path);
        if (c.replyFile) test::spit(reply, c.replyFile);
        if (c.composerFile) test::spit(composer, c.composerFile);
        EXPECT_EQ(readDraftInfo(draft), c.expected) << c.what;
    }

    // Written once, the draft's own file holds it all and the older files are gone.
    test::spit(reply, "QmParent1\r\nnews\r\n");
    test::spit(composer, "tags=news, mine\r\nparent=QmParent1\r\n");
    ASSERT_TRUE(writeDraftInfo(draft, readDraftInfo(draft)).ok());
    EXPECT_FALSE(fileExists(reply));
    EXPECT_FALSE(fileExists(composer));
    EXPECT_EQ(readDraftInfo(draft), (DraftInfo{"QmParent1", {"news", "mine"}}));

    // An older file left beside the new one (its removal failed) is never read over it.
    test::spit(reply, "QmParent3\r\nold\r\n");
    EXPECT_EQ(readDraftInfo(draft), (DraftInfo{"QmParent1", {"news", "mine"}}));
    // Deleting the draft takes every form.
    test::spit(composer, "tags=x\r\n");
    forgetDraftInfo(draft);
    for (const std::string& path : {draftInfoPath(draft), reply, composer}) EXPECT_FALSE(fileExists(path)) << path;
}

// In a protected folder the file is sealed like the document; a plain file an earlier version
// left is still read. Locked, nothing is read or written, and nothing older is read instead.
TEST(DraftInfo, SealedInAProtectedFolder) {
    VaultReset reset;
    const unsigned char key[PrivateKeyVault::kKeySize] = {7, 7, 7};
    TempDir dir;
    const std::string draft = dir.path() + "d.rtf";
    PrivateKeyVault::unlock(key);
    test::spit(dir.path() + "d.reply", "QmParent1\r\nnews\r\n");
    EXPECT_EQ(readDraftInfo(draft), (DraftInfo{"QmParent1", {"news"}}));

    ASSERT_TRUE(writeDraftInfo(draft, {"QmParent2", {"news"}}).ok());
    const std::string bytes = test::slurp(draftInfoPath(draft));
    EXPECT_TRUE(isPrivateSealed(bytes));
    EXPECT_EQ(bytes.find("QmParent2"), std::string::npos);
    EXPECT_EQ(readDraftInfo(draft), (DraftInfo{"QmParent2", {"news"}}));

    PrivateKeyVault::lock();
    test::spit(dir.path() + "d.reply", "QmParent1\r\nnews\r\n");
    EXPECT_EQ(readDraftInfo(draft), DraftInfo{});
    EXPECT_FALSE(writeDraftInfo(draft, {"QmParent3", {}}).ok());
    EXPECT_EQ(test::slurp(draftInfoPath(draft)), bytes);
    EXPECT_TRUE(fileExists(dir.path() + "d.reply"));
}

TEST(DraftInfo, TypedTagsSplitAtCommasOnceEach) {
    EXPECT_EQ(typedTags(" otters, ,Dawn,  OTTERS , dawn,"), (std::vector<std::string>{"otters", "Dawn"}));
    EXPECT_EQ(typedTags(""), std::vector<std::string>{});
}

TEST(DraftReply, TitleStartsWithRe) {
    EXPECT_EQ(replyTitle("Harvest"), "Re: Harvest");
    EXPECT_EQ(replyTitle("  Re: Harvest "), "Re: Re: Harvest");
}

}  // namespace
