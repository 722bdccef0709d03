/*
 * Copies every table of an existing SQLite store into an empty target store. It reads the source
 * in one read callback and writes the target in one write callback nested inside it. Tables are
 * copied in tables() order, each row by row through a SELECT and an INSERT generated from its
 * column list. The count of each table's copied rows is returned, and any throw from inside the
 * write leaves the target unchanged.
 */
#include "service/migratestore.h"

#include <sys/stat.h>

#include <vector>

#include "service/storeengines.h"

namespace corvada::service {
namespace {

// A table and its columns: 'I' integer, 'T' text, 'B' binary content; every column may be NULL.
struct Table {
    const char* name;
    // The columns are listed in the order used by both the generated SELECT and INSERT.
    std::vector<const char*> columns;
    // One type letter per column, in the same order as columns; its length must equal the column
    // count.
    const char* types;
    // The ORDER BY clause text for the source rows.
    const char* order;
};

// Parents before children. Posts keep their order: they are inserted in it, and the target
// numbers them anew.
const std::vector<Table>& tables() {
    static const std::vector<Table> all = {
        {"quib_codes", {"code", "quibs", "minted_at", "spent_at", "spent_for"}, "TIIIT", "code"},
        {"forums",
         {"id", "phash", "description", "min_fee_rupees", "hide_limit", "email", "upi",
          "creator_uhash", "balance", "setup_due", "membership_stopped", "paused", "created_at",
          "index_version"},
         "TTTIITTTIIIIII", "id"},
        {"members", {"forum_id", "uhash", "number", "role", "email", "joined_at"}, "TTITTI",
         "forum_id, number"},
        {"posts", {"forum_id", "author", "tags", "title", "cid", "posted_at"}, "TTTTTI", "seq"},
        {"pin_tokens", {"token", "forum_id", "uhash", "issued_at", "used_at"}, "TTTII", "token"},
        {"blobs", {"cid", "data", "stored_at"}, "TBI", "cid"},
    };
    return all;
}

// Joins names with ", "; with each set, each name is replaced by it. Example: three columns with
// "?" gives "?, ?, ?" for the VALUES list.
std::string joined(const std::vector<const char*>& names, const char* each) {
    std::string out;
    for (std::size_t i = 0; i < names.size(); ++i)
        out += std::string(i ? ", " : "") + (each ? each : names[i]);
    return out;
}

long long copyTable(Connection& from, Connection& to, const Table& t) {
    std::string select = "SELECT " + joined(t.columns, nullptr) + " FROM " + t.name +
                         " ORDER BY " + t.order;
    std::string insert = std::string("INSERT INTO ") + t.name + "(" + joined(t.columns, nullptr) +
                         ") VALUES (" + joined(t.columns, "?") + ")";
    auto rows = from.prepare(select.c_str());
    long long copied = 0;
    // A NULL is copied as NULL whatever the column's type letter. Otherwise the letter picks
    // integer, blob or text binding.
    while (rows.step()) {
        auto st = to.prepare(insert.c_str());
        for (int c = 0; c < static_cast<int>(t.columns.size()); ++c) {
            if (rows.isNull(c))
                st.bindNull(c + 1);
            else if (t.types[c] == 'I')
                st.bind(c + 1, rows.integer(c));
            else if (t.types[c] == 'B')
                st.bindBlob(c + 1, rows.blob(c));
            else
                st.bind(c + 1, rows.text(c));
        }
        st.step();
        ++copied;
    }
    return copied;
}

// True only when no table in tables() has even one row.
bool isEmpty(Connection& db) {
    for (const auto& t : tables()) {
        auto st = db.prepare((std::string("SELECT 1 FROM ") + t.name + " LIMIT 1").c_str());
        if (st.step()) return false;
    }
    return true;
}

}  // namespace

MigrationCounts migrateStore(const std::string& fromFile, const std::string& toLocation) {
    struct stat file {};
    // The source must be a path with a file on it, not a PostgreSQL location. Otherwise this stops
    // before opening any store.
    if (isPostgresLocation(fromFile) || stat(fromFile.c_str(), &file) != 0)
        throw StoreError("no SQLite store at " + fromFile);
    auto from = openStore(fromFile);
    auto to = openStore(toLocation);
    MigrationCounts counts;
    from->read([&](Connection& source) {
        to->write([&](Connection& target) {
            // The emptiness check runs inside the same write as the copy, so rows added to the
            // target before it are found.
            if (!isEmpty(target))
                throw StoreError("the target store " + to->path() +
                                 " is not empty; migrate-store only fills an empty one");
            // Fixed indexes into tables(): codes, forums, members, posts, tokens and blobs must
            // stay in this position order.
            counts.codes = copyTable(source, target, tables()[0]);
            counts.forums = copyTable(source, target, tables()[1]);
            counts.members = copyTable(source, target, tables()[2]);
            counts.posts = copyTable(source, target, tables()[3]);
            counts.tokens = copyTable(source, target, tables()[4]);
            counts.blobs = copyTable(source, target, tables()[5]);
        });
    });
    return counts;
}

}  // namespace corvada::service
