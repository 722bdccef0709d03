// The schema version table: a store made before it existed is upgraded in place with its data,
// both engines record the version they were brought to, and a store newer than the program is
// refused rather than misread.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include "support/pgtestserver.h"
#include "service/ledger.h"
#include "service/schema.h"
#include "service/storeengines.h"
#include "support/tempdir.h"

namespace corvada::service::test {
namespace {

// When the tests run against Postgres, the shared test store is used. Otherwise a fresh SQLite
// file in the temporary folder is used.
std::string location(const corvada::test::TempDir& dir) {
    return testsUsePostgres() ? testStoreLocation() : dir.file("store.db");
}

// The test opens a store and checks that its version is the latest. It then raises the recorded
// version by one and checks that reopening is refused.
TEST(Schema, StoresRecordTheirVersionAndRefuseNewerOnes) {
    corvada::test::TempDir dir;
    const std::string where = location(dir);
    {
        auto store = openStore(where);
        int version = -1;
        store->read([&](Connection& db) { version = schemaVersion(db); });
        EXPECT_EQ(version, latestSchemaVersion());
        store->write([](Connection& db) {
            db.exec("UPDATE schema_version SET version = version + 1");
        });
    }
    // ADD_FAILURE is reached only if openStore returns instead of throwing.
    try {
        openStore(where);
        ADD_FAILURE() << "a store of a newer schema was opened";
    } catch (const StoreError& e) {
        // The refusal has to say "newer" so the reason is distinguishable from other store errors.
        EXPECT_NE(std::string(e.what()).find("newer"), std::string::npos) << e.what();
    }
}

// This case is SQLite only: it writes the old table layout by hand, with user_version 1 and no
// version table.
TEST(Schema, AStoreFromBeforeTheVersionTableIsUpgradedWithItsData) {
    corvada::test::TempDir dir;
    const std::string path = dir.file("old.db");
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    // The tables as the first SQLite stores had them, with one forum and one unspent code.
    const char* old = R"sql(
CREATE TABLE quib_codes(code TEXT PRIMARY KEY, quibs INTEGER NOT NULL CHECK (quibs > 0),
  minted_at INTEGER NOT NULL, spent_at INTEGER, spent_for TEXT);
CREATE TABLE forums(id TEXT PRIMARY KEY, phash TEXT NOT NULL, description TEXT NOT NULL,
  min_fee_rupees INTEGER NOT NULL, hide_limit INTEGER NOT NULL, email TEXT NOT NULL,
  upi TEXT NOT NULL, creator_uhash TEXT NOT NULL, balance INTEGER NOT NULL CHECK (balance >= 0),
  setup_due INTEGER NOT NULL CHECK (setup_due >= 0), membership_stopped INTEGER NOT NULL DEFAULT 0,
  paused INTEGER NOT NULL DEFAULT 0, created_at INTEGER NOT NULL);
CREATE UNIQUE INDEX forums_id_any_case ON forums(id COLLATE NOCASE);
CREATE TABLE members(forum_id TEXT NOT NULL REFERENCES forums(id), uhash TEXT NOT NULL,
  number INTEGER NOT NULL, role TEXT NOT NULL CHECK (role IN ('editor', 'viewer')),
  email TEXT NOT NULL, joined_at INTEGER NOT NULL, PRIMARY KEY (forum_id, uhash),
  UNIQUE (forum_id, number));
CREATE TABLE posts(seq INTEGER PRIMARY KEY AUTOINCREMENT, forum_id TEXT NOT NULL REFERENCES forums(id),
  author TEXT NOT NULL, tags TEXT NOT NULL, title TEXT NOT NULL, cid TEXT NOT NULL,
  posted_at INTEGER NOT NULL, UNIQUE (forum_id, cid));
CREATE TABLE pin_tokens(token TEXT PRIMARY KEY, forum_id TEXT NOT NULL, uhash TEXT NOT NULL,
  issued_at INTEGER NOT NULL, used_at INTEGER);
CREATE TABLE blobs(cid TEXT PRIMARY KEY, data BLOB NOT NULL, stored_at INTEGER NOT NULL);
PRAGMA user_version = 1;
INSERT INTO forums VALUES ('OldForumFromV1', 'ph', 'desc', 100, 0, '', '', 'u', 700, 0, 0, 0, 1);
INSERT INTO quib_codes VALUES ('OLDCODE', 300, 1, NULL, NULL);
)sql";
    // sqlite3_exec runs the whole multi-statement script in one call, and its error message is
    // shown if any statement fails.
    ASSERT_EQ(sqlite3_exec(db, old, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);

    // Opening runs the upgrade on the existing file.
    auto store = openStore(path);
    std::optional<ForumRecord> forum;
    int version = 0;
    // All steps run in one write transaction. Spending the 300-Quib code and crediting it takes
    // the balance from 700 to 1000, which shows the old row survived the upgrade.
    store->write([&](Connection& c) {
        version = schemaVersion(c);
        spendCode(c, "OLDCODE", "top-up");
        creditForum(c, "OldForumFromV1", 300);
        forum = findForum(c, "OldForumFromV1");
    });
    EXPECT_EQ(version, latestSchemaVersion());
    ASSERT_TRUE(forum);
    EXPECT_EQ(forum->balance, 1000);
    // The old forums table has no column for the index version, yet the upgraded forum reads back
    // 1.
    EXPECT_EQ(forum->indexVersion, 1);
    // An all-lower-case spelling still finds the mixed-case id, so case-insensitive id matching
    // survives the upgrade.
    store->read([](Connection& c) { EXPECT_TRUE(forumIdTaken(c, "oldforumfromv1")); });
}

}  // namespace
}  // namespace corvada::service::test
