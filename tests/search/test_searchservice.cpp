// The index kept by the program: current at every search, rebuilt when damaged, missing or old,
// and never in the way (no answer, so the window reads the files, while it is not ready).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include "search/searchservice.h"
#include "searchfixture.h"
#include "support/indexedsearch.h"

namespace corvada::test {
namespace {

std::vector<std::string> names(const std::optional<std::vector<IndexHit>>& hits) {
    std::vector<std::string> out;
    if (hits)
        for (const IndexHit& hit : *hits) out.push_back(hit.name);
    return out;
}

class Service : public ::testing::Test {
protected:
    void SetUp() override { writeFixture(dir.path()); }
    std::optional<std::vector<IndexHit>> find(SearchService& s, const std::string& folder, const char* text) {
        return s.search(dir.path() + folder, QString::fromUtf8(text), 50);
    }
    TempDir dir;
};

TEST_F(Service, AnswersOnlyWhenReadyAndSeesChangesAtOnce) {
    SearchService service(dir.path());
    EXPECT_FALSE(find(service, kPosts, "river").has_value());  // not started: the caller scans
    service.start();
    service.wait();
    ASSERT_TRUE(service.state().ready);
    EXPECT_EQ(names(find(service, kPosts, "river")), (std::vector<std::string>{"QmCafe.rtf", "QmPho.rtf"}));

    // A post kept offline, a draft saved by the editor and one deleted are seen by the next search.
    writeDocument(dir.file(kPosts + "QmKept.rtf"), rtf("A kept post about otters."));
    writeDocument(dir.file(kDrafts + "otters.rtf"), rtf("Otters draft."));
    EXPECT_EQ(names(find(service, kPosts, "otters")), (std::vector<std::string>{"QmKept.rtf"}));
    EXPECT_EQ(names(find(service, kDrafts, "otters")), (std::vector<std::string>{"otters.rtf"}));
    std::filesystem::remove(dir.file(kDrafts + "otters.rtf"));
    EXPECT_EQ(names(find(service, kDrafts, "otters")), (std::vector<std::string>{}));
    // A draft saved in place, and a post removed.
    writeDocument(dir.file(kDrafts + "plan.rtf"), rtf("Plan: otters."));
    EXPECT_EQ(names(find(service, kDrafts, "otters")), (std::vector<std::string>{"plan.rtf"}));
    std::filesystem::remove(dir.file(kPosts + "QmKept.rtf"));
    EXPECT_EQ(names(find(service, kPosts, "otters")), (std::vector<std::string>{}));
}

using Names = std::vector<std::string>;

// The program tells the index of each document it keeps, saves or deletes: the index has it at
// once, before any search (so before the look over its folder that a search makes first).
TEST_F(Service, ToldChangesReachTheIndexWithoutASearch) {
    SearchService service(dir.path());
    service.start();
    service.wait();
    const std::string kept = dir.file(kPosts + "QmKept.rtf");
    const std::string draft = dir.file(kDrafts + "otters.rtf");
    const std::string notIndexed = dir.file("data/forums/F1/otters.rtf");
    writeDocument(kept, rtf("A kept post about otters."));
    writeDocument(draft, rtf("Otters draft."));
    writeDocument(notIndexed, rtf("Otters beside the forum's files."));
    for (const std::string& path : {kept, draft, notIndexed, std::string("/elsewhere/data/edits/otters.rtf")})
        service.documentChanged(path);
    service.flush();
    EXPECT_EQ(indexedNames(dir.path(), kPosts, "otters"), Names{"QmKept.rtf"});
    EXPECT_EQ(indexedNames(dir.path(), "", "otters"), (Names{"QmKept.rtf", "otters.rtf"}));

    std::filesystem::remove(draft);
    service.documentChanged(draft);
    service.flush();
    EXPECT_EQ(indexedNames(dir.path(), "", "otters"), Names{"QmKept.rtf"});

    // A forum left or deleted: its folder is gone when the forum list is built again.
    std::filesystem::remove_all(dir.file("data/forums/F1"));
    service.forgetGoneForums();
    service.flush();
    EXPECT_EQ(indexedNames(dir.path(), "", "otters"), Names{});
    EXPECT_EQ(indexedNames(dir.path(), "", "river*"), Names{});
    EXPECT_EQ(indexedNames(dir.path(), "", "apples"), Names{"list.rtf"});  // the notes stay
}

// The search that follows at once finds a kept post even where its folder looks unchanged, so
// that search reads nothing of the folder.
TEST_F(Service, APostKeptIsFoundByTheNextSearch) {
    SearchService service(dir.path());
    service.start();
    service.wait();
    EXPECT_EQ(names(find(service, kPosts, "otters")), Names{});
    struct stat folder {};
    ASSERT_EQ(stat(dir.file(kPosts).c_str(), &folder), 0);
    const std::string kept = dir.file(kPosts + "QmKept.rtf");
    writeDocument(kept, rtf("A kept post about otters."));
    const timespec times[2] = {folder.st_atim, folder.st_mtim};
    ASSERT_EQ(utimensat(AT_FDCWD, dir.file(kPosts).c_str(), times, 0), 0);
    EXPECT_EQ(names(find(service, kPosts, "otters")), Names{}) << "the folder looks unchanged";
    service.documentChanged(kept);
    EXPECT_EQ(names(find(service, kPosts, "otters")), Names{"QmKept.rtf"});
}

void corrupt(const std::string& path) {
    std::string bytes = slurp(path);
    ASSERT_GT(bytes.size(), 4096u);
    for (size_t i = 0; i < 100; ++i) bytes[i] = 'x';  // the header SQLite checks first
    spit(path, bytes);
}

void setLayout(const std::string& path, int layout) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    const std::string sql = "PRAGMA user_version=" + std::to_string(layout);
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
}

TEST_F(Service, ADamagedMissingOrOldIndexIsRebuilt) {
    const std::string path = searchIndexPath(dir.path());
    {
        SearchService first(dir.path());
        first.start();
        first.wait();
        ASSERT_TRUE(first.state().ready);
    }
    using Damage = std::function<void()>;
    const std::vector<std::pair<const char*, Damage>> damages = {
        {"damaged", [&] { corrupt(path); }},
        {"missing", [&] { std::filesystem::remove(path); }},
        {"older layout", [&] { setLayout(path, SearchIndex::kLayout - 1 == 0 ? 99 : SearchIndex::kLayout - 1); }},
        {"not a database", [&] { spit(path, "hello"); }},
    };
    for (const auto& [what, damage] : damages) {
        SCOPED_TRACE(what);
        damage();
        SearchService service(dir.path());
        service.start();
        service.wait();
        EXPECT_TRUE(service.state().ready);
        EXPECT_EQ(names(find(service, kPosts, "partner")), (std::vector<std::string>{"QmPartner.rtf"}));
        struct stat st {};
        ASSERT_EQ(stat(path.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0600u);
    }
    EXPECT_TRUE(std::filesystem::exists(setAsideIndexPath(dir.path())));
}

// Damage found by a search (not at opening): that search gets no answer, so the window reads the
// files, and the index is set aside and rebuilt behind it.
TEST_F(Service, DamageFoundBySearchRebuildsInTheBackground) {
    SearchService service(dir.path());
    service.start();
    service.wait();
    ASSERT_TRUE(service.state().ready);
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(searchIndexPath(dir.path()).c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "DROP TABLE docs", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);

    EXPECT_FALSE(find(service, kPosts, "river").has_value());
    service.wait();
    EXPECT_TRUE(service.state().ready);
    EXPECT_EQ(names(find(service, kPosts, "river")), (std::vector<std::string>{"QmCafe.rtf", "QmPho.rtf"}));
    EXPECT_TRUE(std::filesystem::exists(setAsideIndexPath(dir.path())));
}

// A NUL pasted with the words is no reason to fail, and a search that fails for another reason
// than a damaged file (here, before control characters were dropped) leaves the index in place.
TEST_F(Service, AQueryWithControlCharactersIsSearchedAndTheIndexStays) {
    SearchService service(dir.path());
    service.start();
    service.wait();
    const auto hits = service.search(dir.file(kPosts), QString::fromUtf8("\0river\x01", 7), 50);
    EXPECT_EQ(names(hits), (Names{"QmCafe.rtf", "QmPho.rtf"}));
    EXPECT_FALSE(std::filesystem::exists(setAsideIndexPath(dir.path())));
    EXPECT_TRUE(service.state().ready);
}

// corvadactl's search: the index is built from the files when there is none; afterwards it is
// taken as the writers keep it, without a look over the files.
TEST_F(Service, TheCommandLineSearchesTheIndexAsKept) {
    size_t reads = 0;
    auto found = searchIndexAsKept(dir.path(), "river*", [&] { ++reads; });
    ASSERT_TRUE(found.ok()) << found.error();
    EXPECT_EQ(found.value().size(), 4u);  // three posts and the draft
    EXPECT_EQ(reads, 1u);

    const std::string kept = dir.file(kPosts + "QmOtter.rtf");
    writeDocument(kept, rtf("Otters by the river."));
    found = searchIndexAsKept(dir.path(), "otters", [&] { ++reads; });
    ASSERT_TRUE(found.ok());
    EXPECT_TRUE(found.value().empty()) << "no look over the files";
    ASSERT_TRUE(tellIndex(dir.path(), {kept}).ok());
    found = searchIndexAsKept(dir.path(), "otters", [&] { ++reads; });
    ASSERT_TRUE(found.ok());
    EXPECT_EQ(found.value().size(), 1u);
    EXPECT_EQ(reads, 1u);
}

}  // namespace
}  // namespace corvada::test
