#include "service/schema.h"

#include <iterator>

namespace corvada::service {
namespace {

struct Step {
    const char* sqlite;
    const char* postgresql;
};

// Step 1 is the schema the SQLite store always had (so an existing file passes it unchanged).
// Balances carry a CHECK so no code path can leave one negative. Forum ids are unique
// regardless of letter case (they name folders on case-insensitive disks) but are looked up
// exactly. PostgreSQL keeps the texts members send (descriptions, titles, tags, e-mail, UPI
// ids) as BYTEA: they are any bytes, and answers must give them back unchanged whatever the
// database's encoding.
// Step 2 adds the per-forum index version (changed by everything an index shows, so a cached
// index can be checked against the store by several instances) and the indexes the shared
// queries use.
constexpr Step kSteps[] = {
    {R"sql(
CREATE TABLE IF NOT EXISTS quib_codes(
  code TEXT PRIMARY KEY,
  quibs INTEGER NOT NULL CHECK (quibs > 0),
  minted_at INTEGER NOT NULL,
  spent_at INTEGER,
  spent_for TEXT);
CREATE TABLE IF NOT EXISTS forums(
  id TEXT PRIMARY KEY,
  phash TEXT NOT NULL,
  description TEXT NOT NULL,
  min_fee_rupees INTEGER NOT NULL,
  hide_limit INTEGER NOT NULL,
  email TEXT NOT NULL,
  upi TEXT NOT NULL,
  creator_uhash TEXT NOT NULL,
  balance INTEGER NOT NULL CHECK (balance >= 0),
  setup_due INTEGER NOT NULL CHECK (setup_due >= 0),
  membership_stopped INTEGER NOT NULL DEFAULT 0,
  paused INTEGER NOT NULL DEFAULT 0,
  created_at INTEGER NOT NULL);
CREATE UNIQUE INDEX IF NOT EXISTS forums_id_any_case ON forums(id COLLATE NOCASE);
CREATE TABLE IF NOT EXISTS members(
  forum_id TEXT NOT NULL REFERENCES forums(id),
  uhash TEXT NOT NULL,
  number INTEGER NOT NULL,
  role TEXT NOT NULL CHECK (role IN ('editor', 'viewer')),
  email TEXT NOT NULL,
  joined_at INTEGER NOT NULL,
  PRIMARY KEY (forum_id, uhash),
  UNIQUE (forum_id, number));
CREATE TABLE IF NOT EXISTS posts(
  seq INTEGER PRIMARY KEY AUTOINCREMENT,
  forum_id TEXT NOT NULL REFERENCES forums(id),
  author TEXT NOT NULL,
  tags TEXT NOT NULL,
  title TEXT NOT NULL,
  cid TEXT NOT NULL,
  posted_at INTEGER NOT NULL,
  UNIQUE (forum_id, cid));
CREATE TABLE IF NOT EXISTS pin_tokens(
  token TEXT PRIMARY KEY,
  forum_id TEXT NOT NULL,
  uhash TEXT NOT NULL,
  issued_at INTEGER NOT NULL,
  used_at INTEGER);
CREATE TABLE IF NOT EXISTS blobs(
  cid TEXT PRIMARY KEY,
  data BLOB NOT NULL,
  stored_at INTEGER NOT NULL);
)sql",
     R"sql(
CREATE TABLE quib_codes(
  code TEXT PRIMARY KEY,
  quibs BIGINT NOT NULL CHECK (quibs > 0),
  minted_at BIGINT NOT NULL,
  spent_at BIGINT,
  spent_for TEXT);
CREATE TABLE forums(
  id TEXT PRIMARY KEY,
  phash TEXT NOT NULL,
  description BYTEA NOT NULL,
  min_fee_rupees BIGINT NOT NULL,
  hide_limit BIGINT NOT NULL,
  email BYTEA NOT NULL,
  upi BYTEA NOT NULL,
  creator_uhash TEXT NOT NULL,
  balance BIGINT NOT NULL CHECK (balance >= 0),
  setup_due BIGINT NOT NULL CHECK (setup_due >= 0),
  membership_stopped INTEGER NOT NULL DEFAULT 0,
  paused INTEGER NOT NULL DEFAULT 0,
  created_at BIGINT NOT NULL);
CREATE TABLE members(
  forum_id TEXT NOT NULL REFERENCES forums(id),
  uhash TEXT NOT NULL,
  number BIGINT NOT NULL,
  role TEXT NOT NULL CHECK (role IN ('editor', 'viewer')),
  email BYTEA NOT NULL,
  joined_at BIGINT NOT NULL,
  PRIMARY KEY (forum_id, uhash),
  UNIQUE (forum_id, number));
CREATE TABLE posts(
  seq BIGINT GENERATED ALWAYS AS IDENTITY PRIMARY KEY,
  forum_id TEXT NOT NULL REFERENCES forums(id),
  author TEXT NOT NULL,
  tags BYTEA NOT NULL,
  title BYTEA NOT NULL,
  cid TEXT NOT NULL,
  posted_at BIGINT NOT NULL,
  UNIQUE (forum_id, cid));
CREATE TABLE pin_tokens(
  token TEXT PRIMARY KEY,
  forum_id TEXT NOT NULL,
  uhash TEXT NOT NULL,
  issued_at BIGINT NOT NULL,
  used_at BIGINT);
CREATE TABLE blobs(
  cid TEXT PRIMARY KEY,
  data BYTEA NOT NULL,
  stored_at BIGINT NOT NULL);
)sql"},
    {R"sql(
ALTER TABLE forums ADD COLUMN index_version INTEGER NOT NULL DEFAULT 0;
CREATE UNIQUE INDEX forums_id_lower ON forums(lower(id));
CREATE INDEX posts_by_forum ON posts(forum_id, seq);
)sql",
     R"sql(
ALTER TABLE forums ADD COLUMN index_version BIGINT NOT NULL DEFAULT 0;
CREATE UNIQUE INDEX forums_id_lower ON forums(lower(id));
CREATE INDEX posts_by_forum ON posts(forum_id, seq);
)sql"},
};

}  // namespace

int latestSchemaVersion() { return static_cast<int>(std::size(kSteps)); }

int schemaVersion(Connection& db) {
    auto st = db.prepare("SELECT version FROM schema_version");
    return st.step() ? static_cast<int>(st.integer(0)) : 0;
}

void migrateSchema(Connection& db, Dialect dialect) {
    // Instances starting together on one PostgreSQL database migrate one after the other.
    if (dialect == Dialect::Postgresql) db.exec("SELECT pg_advisory_xact_lock(7170017)");
    db.exec("CREATE TABLE IF NOT EXISTS schema_version(version INTEGER NOT NULL)");
    int version = schemaVersion(db);
    if (version > latestSchemaVersion())
        throw StoreError("the store's schema (version " + std::to_string(version) +
                         ") is newer than this program knows (" +
                         std::to_string(latestSchemaVersion()) + ")");
    for (int step = version; step < latestSchemaVersion(); ++step)
        db.exec(dialect == Dialect::Sqlite ? kSteps[step].sqlite : kSteps[step].postgresql);
    if (version == latestSchemaVersion()) return;
    db.exec("DELETE FROM schema_version");
    auto st = db.prepare("INSERT INTO schema_version(version) VALUES (?)");
    st.bind(1, static_cast<long long>(latestSchemaVersion()));
    st.step();
}

}  // namespace corvada::service
