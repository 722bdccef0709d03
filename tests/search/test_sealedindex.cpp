// The search index with its pages sealed under the local key: nothing of what it holds can be
// read from its files (main file, rollback journal, write-ahead log, SQLite's temporary files),
// it refuses another key and altered pages, and a process killed mid-transaction leaves what
// SQLite would leave: the last committed state.
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "search/searchindex.h"
#include "storage/sealedpages.h"
#include "support/tempdir.h"

namespace corvada::test {
namespace {

constexpr const char* kSecret = "zebrafluxion";  // a word that must not appear in any file

LocalKey keyOf(char fill) { return *LocalKey::fromBytes(std::string(kLocalKeySize, fill)); }

QString postText(int i) {
    return QString::fromStdString("Post " + std::to_string(i) + " about the " + kSecret +
                                  " near the harbour, with enough filler words to fill several pages " +
                                  std::string(400, char('a' + i % 26)));
}

// Every file of folder whose bytes contain text, by name.
std::vector<std::string> filesHolding(const std::string& folder, const std::string& text) {
    std::vector<std::string> found;
    for (const auto& [name, bytes] : filesUnder(folder))
        if (bytes.find(text) != std::string::npos) found.push_back(name);
    return found;
}

std::vector<std::string> fileNames(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& [name, bytes] : filesUnder(folder)) names.push_back(name);
    return names;
}

// A raw connection through a sealed VFS, for what SearchIndex does not expose (the log mode).
struct Connection {
    sqlite3* db = nullptr;
    Connection(const std::string& path, const SealedPages& vfs) {
        sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, vfs.vfsName());
        std::string error;
        ready = prepareSealedDatabase(db, &error);
    }
    ~Connection() { sqlite3_close(db); }
    int exec(const std::string& sql) { return sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr); }
    std::string single(const std::string& sql) {
        sqlite3_stmt* stmt = nullptr;
        std::string value = "<failed>";
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW)
            value = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
        sqlite3_finalize(stmt);
        return value;
    }
    bool ready = false;
};

std::string rowsOfSecret(int from, int to) {
    return "WITH RECURSIVE n(i) AS (SELECT " + std::to_string(from) + " UNION ALL SELECT i+1 FROM n WHERE i<" +
           std::to_string(to - 1) + ") INSERT INTO t SELECT i, '" + kSecret + " ' || i || ' ' || hex(randomblob(300)) FROM n";
}

// Fills an index, commits, then changes every document in a transaction left open: its journal
// then holds the committed pages, and pages of the new ones have spilled to the file. Returns the
// names of the files that hold the word at that moment.
std::vector<std::string> holdersMidTransaction(const std::string& folder, SearchIndex& index) {
    auto fill = [&](int round) {
        for (int i = 0; i < 3000; ++i)
            if (!index.put({"data/forums/F/downloaded/", "Qm" + std::to_string(i) + ".rtf", round, 1},
                           postText(i + round)).ok())
                return false;
        return true;
    };
    if (!index.begin().ok() || !fill(0) || !index.commit().ok() || !index.begin().ok() || !fill(1)) return {"<failed>"};
    if (fileNames(folder).size() != 2) return {"<no journal>"};
    std::vector<std::string> holders = filesHolding(folder, kSecret);
    if (!index.commit().ok()) return {"<failed>"};
    return holders;
}

TEST(SealedIndexTest, NoWordOfItInTheFileOrItsJournalAndFtsStillFinds) {
    TempDir dir;
    const std::string path = dir.file("searchindex.sqlite");
    // The same work without sealing shows that the scan would see the word in both files.
    {
        TempDir plainDir;
        auto plain = SearchIndex::open(plainDir.file("searchindex.sqlite"), false);
        ASSERT_TRUE(plain.ok());
        EXPECT_EQ(holdersMidTransaction(plainDir.path(), *plain.value()),
                  (std::vector<std::string>{"searchindex.sqlite", "searchindex.sqlite-journal"}));
    }

    auto vfs = SealedPages::create(keyOf('k'));
    ASSERT_TRUE(vfs);
    auto opened = SearchIndex::open(path, true, vfs->vfsName());
    ASSERT_TRUE(opened.ok()) << opened.error();
    SearchIndex& index = *opened.value();
    EXPECT_EQ(holdersMidTransaction(dir.path(), index), std::vector<std::string>{});

    auto hits = index.search(parseIndexQuery(QString::fromUtf8(kSecret)), "", 0, 1);
    ASSERT_TRUE(hits.ok()) << hits.error();
    EXPECT_EQ(hits.value().size(), 3000u);
    EXPECT_NE(hits.value()[0].snippet.find(kSecret), std::string::npos);
    opened.value().reset();

    EXPECT_EQ(filesHolding(dir.path(), kSecret), std::vector<std::string>{});
    EXPECT_EQ(filesHolding(dir.path(), "harbour"), std::vector<std::string>{});
    EXPECT_EQ(filesHolding(dir.path(), "SQLite format 3"), std::vector<std::string>{});
    auto again = SearchIndex::open(path, true, vfs->vfsName());
    ASSERT_TRUE(again.ok()) << again.error();
    EXPECT_EQ(again.value()->count("data/forums/F/downloaded/").value(), 3000);
}

TEST(SealedIndexTest, TheWriteAheadLogAndTemporaryFilesHoldNoWordEither) {
    TempDir dir;
    auto vfs = SealedPages::create(keyOf('w'));
    Connection c(dir.file("log.sqlite"), *vfs);
    ASSERT_TRUE(c.ready);
    ASSERT_EQ(c.single("PRAGMA journal_mode=WAL"), "wal");
    c.exec("PRAGMA wal_autocheckpoint=0");
    ASSERT_EQ(c.exec("CREATE TABLE t(i INTEGER PRIMARY KEY, x TEXT)"), SQLITE_OK);
    ASSERT_EQ(c.exec(rowsOfSecret(0, 3000)), SQLITE_OK);
    ASSERT_GT(std::filesystem::file_size(dir.file("log.sqlite-wal")), 1000000u);
    EXPECT_EQ(filesHolding(dir.path(), kSecret), std::vector<std::string>{});
    EXPECT_EQ(c.single("SELECT count(*) FROM t WHERE x LIKE 'zebra%'"), "3000");

    // Temporary data spilled to a file (SQLite unlinks it at once; it is read through /proc).
    ASSERT_EQ(c.exec("PRAGMA temp_store=FILE; PRAGMA temp.cache_size=5; "
                     "CREATE TEMP TABLE s AS SELECT x FROM t; CREATE INDEX temp.sx ON s(x)"),
              SQLITE_OK)
        << sqlite3_errmsg(c.db);
    EXPECT_EQ(c.single("SELECT count(*) FROM s WHERE x >= 'zebra'"), "3000");
    size_t temporaryBytes = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code ec;
        const std::string target = std::filesystem::read_symlink(entry.path(), ec).string();
        if (ec || target.find("etilqs_") == std::string::npos) continue;
        const std::string bytes = slurp(entry.path().string());
        temporaryBytes += bytes.size();
        EXPECT_EQ(bytes.find(kSecret), std::string::npos) << target;
    }
    EXPECT_GT(temporaryBytes, 100000u);
}

// Opens path with the given key and reads every row; "" when that works.
std::string readsWith(const std::string& path, const LocalKey& key) {
    auto vfs = SealedPages::create(key);
    auto opened = SearchIndex::open(path, false, vfs->vfsName());
    if (!opened.ok()) return opened.error();
    auto hits = opened.value()->search(parseIndexQuery(QString::fromUtf8(kSecret)), "", 0, 0);
    if (!hits.ok()) return hits.error() + (opened.value()->damaged() ? " (damaged)" : "");
    return hits.value().size() == 300 ? "" : "found " + std::to_string(hits.value().size());
}

TEST(SealedIndexTest, AnotherKeyOrAnAlteredPageIsRefused) {
    TempDir dir;
    const std::string path = dir.file("searchindex.sqlite");
    {
        auto vfs = SealedPages::create(keyOf('k'));
        auto opened = SearchIndex::open(path, false, vfs->vfsName());
        ASSERT_TRUE(opened.ok());
        ASSERT_TRUE(opened.value()->begin().ok());
        for (int i = 0; i < 300; ++i) ASSERT_TRUE(opened.value()->put({"data/", std::to_string(i), 1, 1}, postText(i)).ok());
        ASSERT_TRUE(opened.value()->commit().ok());
    }
    ASSERT_EQ(readsWith(path, keyOf('k')), "");
    const std::string good = slurp(path);
    const size_t pages = good.size() / kSealedPageSize;
    ASSERT_GT(pages, 20u);

    EXPECT_NE(readsWith(path, keyOf('K')), "");
    EXPECT_EQ(slurp(path), good);  // refusing wrote nothing

    const std::string page3 = good.substr(2 * kSealedPageSize, kSealedPageSize);
    const std::string page4 = good.substr(3 * kSealedPageSize, kSealedPageSize);
    struct Case {
        const char* what;
        std::function<void(std::string&)> alter;
    } cases[] = {
        {"a bit of the first page", [](std::string& b) { b[50] ^= 1; }},
        {"a bit of a page in the middle", [&](std::string& b) { b[(pages / 2) * kSealedPageSize + 700] ^= 0x40; }},
        {"a bit of a page's tag", [&](std::string& b) { b[(pages - 1) * kSealedPageSize + kSealedPageSize - 3] ^= 1; }},
        {"two pages exchanged", [&](std::string& b) {
             b.replace(2 * kSealedPageSize, kSealedPageSize, page4);
             b.replace(3 * kSealedPageSize, kSealedPageSize, page3);
         }},
    };
    for (const Case& c : cases) {
        std::string bytes = good;
        c.alter(bytes);
        spit(path, bytes);
        std::string outcome = readsWith(path, keyOf('k'));
        if (outcome.empty()) {  // the altered page may lie outside what the search reads
            auto vfs = SealedPages::create(keyOf('k'));
            auto opened = SearchIndex::open(path, true, vfs->vfsName());
            outcome = opened.ok() ? "" : opened.error();
        }
        EXPECT_NE(outcome, "") << c.what;
    }
}

// The VFS's own file calls: a page opens only at the place it was written, and what it cannot
// seal (a part of a page, a first page without room for the seal) it refuses to write.
TEST(SealedPagesTest, APageOpensOnlyAtItsOwnPlace) {
    TempDir dir;
    auto vfs = SealedPages::create(keyOf('p'));
    sqlite3_vfs* v = sqlite3_vfs_find(vfs->vfsName());
    ASSERT_NE(v, nullptr);
    sqlite3_filename name = sqlite3_create_filename(dir.file("pages.db").c_str(), "", "", 0, nullptr);
    std::vector<char> memory(size_t(v->szOsFile));
    auto* file = reinterpret_cast<sqlite3_file*>(memory.data());
    const int flags = SQLITE_OPEN_MAIN_DB | SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
    ASSERT_EQ(v->xOpen(v, name, file, flags, nullptr), SQLITE_OK);
    std::vector<std::string> pages;
    for (char fill : {'1', '2', '3'}) {
        std::string page(kSealedPageSize, fill);
        page.replace(page.size() - kSealedPageReserve, kSealedPageReserve, std::string(kSealedPageReserve, '\0'));
        page[20] = char(kSealedPageReserve);
        pages.push_back(page);
    }
    std::string noRoom = pages[0];
    noRoom[20] = 0;
    EXPECT_EQ(file->pMethods->xWrite(file, noRoom.data(), kSealedPageSize, 0), SQLITE_IOERR_WRITE);
    EXPECT_EQ(file->pMethods->xWrite(file, pages[1].data(), 100, kSealedPageSize), SQLITE_IOERR_WRITE);
    for (size_t i = 0; i < pages.size(); ++i)
        ASSERT_EQ(file->pMethods->xWrite(file, pages[i].data(), kSealedPageSize, sqlite3_int64(i) * kSealedPageSize),
                  SQLITE_OK);
    file->pMethods->xClose(file);

    const std::string raw = slurp(dir.file("pages.db"));
    ASSERT_EQ(raw.size(), 3u * kSealedPageSize);
    EXPECT_EQ(raw.find(std::string(100, '2')), std::string::npos);
    std::string moved = raw;
    moved.replace(kSealedPageSize, kSealedPageSize, raw.substr(2 * kSealedPageSize, kSealedPageSize));
    spit(dir.file("pages.db"), moved);

    ASSERT_EQ(v->xOpen(v, name, file, flags, nullptr), SQLITE_OK);
    std::string page(kSealedPageSize, '\0');
    EXPECT_EQ(file->pMethods->xRead(file, page.data(), kSealedPageSize, 2 * kSealedPageSize), SQLITE_OK);
    EXPECT_EQ(page, pages[2]);
    EXPECT_EQ(file->pMethods->xRead(file, page.data(), 100, 0), SQLITE_OK);  // a part, as SQLite reads the header
    EXPECT_EQ(page.substr(0, 100), pages[0].substr(0, 100));
    page.assign(kSealedPageSize, 'x');
    EXPECT_EQ(file->pMethods->xRead(file, page.data(), kSealedPageSize, kSealedPageSize), SQLITE_IOERR_DATA);
    EXPECT_EQ(page.find('3'), std::string::npos);  // nothing of the refused page handed out
    EXPECT_EQ(file->pMethods->xRead(file, page.data(), kSealedPageSize, 3 * kSealedPageSize), SQLITE_IOERR_SHORT_READ);
    file->pMethods->xClose(file);
    sqlite3_free_filename(name);
}

// A child writes through the sealed VFS and is killed mid-transaction; the parent then opens
// what it left, and SQLite recovers it through the VFS.
void killedMidTransaction(const std::string& path, bool writeAheadLog) {
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(ready[0]);
        auto vfs = SealedPages::create(keyOf('c'));
        Connection c(path, *vfs);
        if (!c.ready) _exit(2);
        if (writeAheadLog && c.single("PRAGMA journal_mode=WAL") != "wal") _exit(3);
        c.exec("PRAGMA wal_autocheckpoint=0; PRAGMA cache_size=20");
        if (c.exec("CREATE TABLE t(i INTEGER PRIMARY KEY, x TEXT)") != SQLITE_OK) _exit(4);
        for (int batch = 0; batch < 5; ++batch)
            if (c.exec(rowsOfSecret(batch * 200, batch * 200 + 200)) != SQLITE_OK) _exit(5);
        // The transaction that never commits: its pages spill to the file (or the log).
        c.exec("BEGIN");
        if (c.exec(rowsOfSecret(1000, 4000)) != SQLITE_OK) _exit(6);
        c.exec("UPDATE t SET x = 'changed' WHERE i < 1000");
        (void)!write(ready[1], "r", 1);
        pause();
        _exit(0);
    }
    close(ready[1]);
    char byte = 0;
    const bool childReady = read(ready[0], &byte, 1) == 1;
    close(ready[0]);
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(childReady) << "child exit " << WEXITSTATUS(status);
    EXPECT_TRUE(std::filesystem::exists(path + (writeAheadLog ? "-wal" : "-journal")));
    if (writeAheadLog) {
        // A frame the file grew by but whose bytes never reached the disk (zeros after a power
        // cut): SQLite's own check ends the log before it, the seal must not refuse it first.
        std::string log = slurp(path + "-wal");
        ASSERT_EQ((log.size() - 32) % (24 + kSealedPageSize), 0u);
        spit(path + "-wal", log + std::string(24 + kSealedPageSize, '\0'));
    }

    auto vfs = SealedPages::create(keyOf('c'));
    Connection c(path, *vfs);
    ASSERT_TRUE(c.ready) << sqlite3_errmsg(c.db);
    EXPECT_EQ(c.single("PRAGMA integrity_check"), "ok");
    EXPECT_EQ(c.single("SELECT count(*) FROM t"), "1000");
    EXPECT_EQ(c.single("SELECT count(*) FROM t WHERE x = 'changed'"), "0");
}

TEST(SealedIndexTest, KilledMidTransactionLeavesTheLastCommit) {
    for (bool writeAheadLog : {false, true}) {
        SCOPED_TRACE(writeAheadLog ? "write-ahead log" : "rollback journal");
        TempDir dir;
        killedMidTransaction(dir.file("crash.sqlite"), writeAheadLog);
        EXPECT_EQ(filesHolding(dir.path(), kSecret), std::vector<std::string>{});
    }
}

}  // namespace
}  // namespace corvada::test
