// The program's index in a folder protected by a local key: its files hold no word of what it
// indexes, it finds what a plain index finds, a plain index left from before is replaced, and a
// locked folder's index is closed and left as it is.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>

#include "search/searchservice.h"
#include "searchfixture.h"
#include "storage/privatefile.h"

namespace corvada::test {
namespace {

const unsigned char kKey[PrivateKeyVault::kKeySize] = {7, 1, 8, 2, 8, 1, 8, 2, 8, 4, 5, 9, 0, 4, 5, 2,
                                                       3, 5, 3, 6, 0, 2, 8, 7, 4, 7, 1, 3, 5, 2, 6, 6};

struct VaultReset {
    ~VaultReset() { PrivateKeyVault::setUnprotected(); }
};

using Names = std::vector<std::string>;

// Words of the fixture's documents, and the plain file's own header.
const char* const kWords[] = {"river", "Shopping", "crawl", "riverside", "SQLite format 3"};

// The index's files under programFolder (main, journal, log, set aside) that hold a word.
Names indexFilesHoldingWords(const std::string& programFolder) {
    Names found;
    for (const auto& [name, bytes] : filesUnder(programFolder + "data/")) {
        if (name.rfind("searchindex", 0) != 0) continue;
        for (const char* word : kWords)
            if (bytes.find(word) != std::string::npos) found.push_back(name + ": " + word);
    }
    return found;
}

// What each query finds in each scope, as one text to compare between folders.
std::string answers(SearchService& service) {
    const std::string root = service.programFolder();
    std::string all;
    for (const char* scope : {"data/forums/F1/downloaded/", "data/forums/F1/edits/", "data/edits/"})
        for (const char* query : {"river", "caf*", "\"river bank\"", "pears OR soup", "river -cafe", "otters", "東京"}) {
            const auto hits = service.search(root + scope, QString::fromUtf8(query), 50);
            all += std::string(scope) + " " + query + ":";
            if (!hits) all += " <no answer>";
            else
                for (const IndexHit& hit : *hits) all += " " + hit.name + "[" + hit.snippet + "]";
            all += "\n";
        }
    return all;
}

size_t registeredVfsCount() {
    size_t count = 0;
    for (sqlite3_vfs* vfs = sqlite3_vfs_find(nullptr); vfs; vfs = vfs->pNext) ++count;
    return count;
}

class SealedService : public ::testing::Test {
protected:
    void SetUp() override { writeFixture(dir.path()); }
    // Starts a service on the folder and adds a kept post through a told change (which writes a
    // journal), as the program does.
    std::unique_ptr<SearchService> started(const std::string& root) {
        auto service = std::make_unique<SearchService>(root);
        service->start();
        service->wait();
        writeDocument(root + kPosts + "QmOtters.rtf", rtf("Otters by the river, seen from the riverside path."));
        service->documentChanged(root + kPosts + "QmOtters.rtf");
        service->flush();
        return service;
    }
    VaultReset reset;
    TempDir dir;
};

TEST_F(SealedService, HoldsNoWordOfItsDocumentsAndAnswersAsThePlainIndexDoes) {
    TempDir plainDir;
    writeFixture(plainDir.path());
    std::string plainAnswers;
    {
        auto plain = started(plainDir.path());
        plainAnswers = answers(*plain);
    }
    // The scan sees the words of a plain index.
    ASSERT_FALSE(indexFilesHoldingWords(plainDir.path()).empty());
    ASSERT_NE(plainAnswers.find("QmOtters.rtf"), std::string::npos);

    PrivateKeyVault::unlock(kKey);
    {
        auto sealed = started(dir.path());
        ASSERT_TRUE(sealed->state().ready);
        EXPECT_EQ(answers(*sealed), plainAnswers);
        EXPECT_EQ(indexFilesHoldingWords(dir.path()), Names{});
    }
    EXPECT_EQ(indexFilesHoldingWords(dir.path()), Names{});

    // corvadactl's search and its keepers' told changes go through the same sealed file; a
    // document itself sealed is read through the key.
    ASSERT_TRUE(writePrivateFile(dir.file(kDrafts + "heron.rtf"), rtf("A heron on the riverbank.")).ok());
    ASSERT_TRUE(isPrivateSealed(slurp(dir.file(kDrafts + "heron.rtf"))));
    ASSERT_TRUE(tellIndex(dir.path(), {dir.file(kDrafts + "heron.rtf")}).ok());
    const auto kept = searchIndexAsKept(dir.path(), "heron OR otters");
    ASSERT_TRUE(kept.ok()) << kept.error();
    Names found;
    for (const IndexHit& hit : kept.value()) found.push_back(hit.name);
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, (Names{"QmOtters.rtf", "heron.rtf"}));
    EXPECT_FALSE(std::filesystem::exists(setAsideIndexPath(dir.path())));
    EXPECT_EQ(indexFilesHoldingWords(dir.path()), Names{});
}

// A folder that had an index before it was given its key: the plain file, a plain journal and a
// plain copy set aside once all go, and the index is built anew, sealed.
TEST_F(SealedService, APlainIndexFromBeforeTheKeyIsReplacedBySealedOne) {
    started(dir.path()).reset();
    const std::string path = searchIndexPath(dir.path());
    std::filesystem::copy_file(path, setAsideIndexPath(dir.path()));
    spit(path + "-journal", "left by a plain index: river");
    ASSERT_FALSE(indexFilesHoldingWords(dir.path()).empty());

    PrivateKeyVault::unlock(kKey);
    SearchService service(dir.path());
    service.start();
    service.wait();
    ASSERT_TRUE(service.state().ready);
    EXPECT_EQ(indexFilesHoldingWords(dir.path()), Names{});
    EXPECT_FALSE(std::filesystem::exists(path + "-journal"));
    EXPECT_FALSE(std::filesystem::exists(setAsideIndexPath(dir.path())));
    const auto hits = service.search(dir.file(kPosts), "otters", 0);
    ASSERT_TRUE(hits.has_value());
    ASSERT_EQ(hits->size(), 1u);
    EXPECT_EQ((*hits)[0].name, "QmOtters.rtf");
}

// Locking closes the index and drops its VFS (and with it the key); while locked nothing opens
// and the file is not taken for damaged; unlocked again, the same file serves.
TEST_F(SealedService, ALockedFolderClosesTheIndexAndLeavesItsFileAlone) {
    PrivateKeyVault::unlock(kKey);
    const size_t vfsBefore = registeredVfsCount();
    auto service = started(dir.path());
    EXPECT_EQ(registeredVfsCount(), vfsBefore + 1);
    ASSERT_TRUE(service->search(dir.file(kPosts), "otters", 0).has_value());

    service->close();
    EXPECT_EQ(registeredVfsCount(), vfsBefore);
    EXPECT_FALSE(service->search(dir.file(kPosts), "otters", 0).has_value());
    PrivateKeyVault::lock();
    const std::string sealedBytes = slurp(searchIndexPath(dir.path()));
    service->reopen();
    service->wait();
    EXPECT_FALSE(service->state().ready);
    EXPECT_FALSE(openOrRenewIndex(dir.path(), false).ok());
    EXPECT_FALSE(tellIndex(dir.path(), {dir.file(kPosts + "QmOtters.rtf")}).ok());
    EXPECT_TRUE(slurp(searchIndexPath(dir.path())) == sealedBytes);  // not rewritten
    EXPECT_FALSE(std::filesystem::exists(setAsideIndexPath(dir.path())));

    service->close();
    PrivateKeyVault::unlock(kKey);
    service->reopen();
    service->wait();
    ASSERT_TRUE(service->state().ready);
    const auto hits = service->search(dir.file(kPosts), "otters", 0);
    ASSERT_TRUE(hits.has_value());
    EXPECT_EQ(hits->size(), 1u);
    EXPECT_FALSE(std::filesystem::exists(setAsideIndexPath(dir.path())));
}

}  // namespace
}  // namespace corvada::test
