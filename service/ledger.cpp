/*
 * Reads and updates forum, member and Quib code rows on a Connection inside the caller's
 * transaction, which makes each read-then-write pair atomic. addMember and creditForum also bump
 * the forum's index_version in that same transaction, so a reader comparing versions sees every
 * change the index shows. indexVersions fetches many versions with one reused eight-place
 * statement. Failures that must abort the caller's write are thrown as StoreError.
 */
#include "service/ledger.h"

#include <algorithm>

#include "service/checkvalues.h"

namespace corvada::service {

std::optional<ForumRecord> findForum(Connection& db, const std::string& id) {
    auto st = db.prepare(
        "SELECT id, phash, description, creator_uhash, min_fee_rupees, hide_limit, balance, "
        "setup_due, membership_stopped, paused, index_version FROM forums WHERE id = ?");
    st.bind(1, id);
    if (!st.step()) return std::nullopt;
    ForumRecord f;
    f.id = st.text(0);
    f.phash = st.text(1);
    f.description = st.text(2);
    f.creatorUhash = st.text(3);
    f.minFeeRupees = st.integer(4);
    f.hideLimit = st.integer(5);
    f.balance = st.integer(6);
    f.setupDue = st.integer(7);
    // Flags are stored as integers; any nonzero value reads as true.
    f.membershipStopped = st.integer(8) != 0;
    f.paused = st.integer(9) != 0;
    f.indexVersion = st.integer(10);
    return f;
}

bool forumIdTaken(Connection& db, const std::string& id) {
    // Compares in lower case, so "Books" is taken when "books" exists; the CAST makes the bound
    // value compare as text.
    auto st = db.prepare("SELECT 1 FROM forums WHERE lower(id) = lower(CAST(? AS TEXT))");
    st.bind(1, id);
    return st.step();
}

std::optional<MemberRecord> findMember(Connection& db, const std::string& forumId,
                                       const std::string& uhash) {
    auto st = db.prepare("SELECT number, role FROM members WHERE forum_id = ? AND uhash = ?");
    st.bind(1, forumId).bind(2, uhash);
    if (!st.step()) return std::nullopt;
    return MemberRecord{st.integer(0), st.text(1)};
}

long long memberCount(Connection& db, const std::string& forumId) {
    auto st = db.prepare("SELECT COUNT(*) FROM members WHERE forum_id = ?");
    st.bind(1, forumId);
    // COUNT always yields a row, so no check of step is needed; a forum without members gives 0.
    st.step();
    return st.integer(0);
}

long long addMember(Connection& db, const std::string& forumId, const std::string& uhash,
                    const std::string& role, const std::string& email) {
    // Numbers run from 1 per forum and continue after the highest: members 1, 2 and 5 make the
    // next 6. The caller's transaction keeps two joins from taking the same number.
    auto next = db.prepare("SELECT COALESCE(MAX(number), 0) + 1 FROM members WHERE forum_id = ?");
    next.bind(1, forumId);
    next.step();
    long long number = next.integer(0);
    auto st = db.prepare(
        "INSERT INTO members(forum_id, uhash, number, role, email, joined_at) "
        "VALUES (?, ?, ?, ?, ?, ?)");
    st.bind(1, forumId).bind(2, uhash).bind(3, number).bind(4, role).bind(5, email);
    st.bind(6, unixNow());
    st.step();
    // Adding a member changes what the index shows, so the version moves in the same transaction.
    bumpIndexVersion(db, forumId);
    return number;
}

std::optional<long long> unspentCodeQuibs(Connection& db, const std::string& code) {
    // A spent code and an unknown code both give nullopt.
    auto st = db.prepare("SELECT quibs FROM quib_codes WHERE code = ? AND spent_at IS NULL");
    st.bind(1, code);
    if (!st.step()) return std::nullopt;
    return st.integer(0);
}

std::string mintCode(Connection& db, long long quibs) {
    std::string code = newQuibCode();
    auto st = db.prepare("INSERT INTO quib_codes(code, quibs, minted_at) VALUES (?, ?, ?)");
    st.bind(1, code).bind(2, quibs).bind(3, unixNow());
    st.step();
    return code;
}

void spendCode(Connection& db, const std::string& code, const std::string& spentFor) {
    auto st = db.prepare(
        "UPDATE quib_codes SET spent_at = ?, spent_for = ? WHERE code = ? AND spent_at IS NULL");
    st.bind(1, unixNow()).bind(2, spentFor).bind(3, code);
    st.step();
    // A second spend changes no row and throws, which aborts the caller's transaction.
    if (db.changes() != 1) throw StoreError("Quib code was spent meanwhile");
}

void creditForum(Connection& db, const std::string& forumId, long long quibs) {
    auto st = db.prepare(
        "UPDATE forums SET setup_due = CASE WHEN setup_due > ?1 THEN setup_due - ?1 ELSE 0 END, "
        "balance = balance + ?1 - CASE WHEN setup_due < ?1 THEN setup_due ELSE ?1 END, "
        "index_version = index_version + 1 WHERE id = ?2");
    st.bind(1, quibs).bind(2, forumId);
    st.step();
    // No row means no such forum; throwing aborts whatever else the caller wrote.
    if (db.changes() != 1) throw StoreError("no such forum to credit");
}

void bumpIndexVersion(Connection& db, const std::string& forumId) {
    auto st = db.prepare("UPDATE forums SET index_version = index_version + 1 WHERE id = ?");
    st.bind(1, forumId);
    // A missing forum changes no row and goes unnoticed.
    st.step();
}

long long indexVersion(Connection& db, const std::string& forumId) {
    auto st = db.prepare("SELECT index_version FROM forums WHERE id = ?");
    st.bind(1, forumId);
    // -1 marks a missing forum.
    return st.step() ? st.integer(0) : -1;
}

std::unordered_map<std::string, long long> indexVersions(Connection& db,
                                                         const std::vector<std::string>& ids) {
    // One statement text for any number of ids: up to eight a statement, the last one's
    // unused places filled with an id already asked.
    constexpr std::size_t kPerStatement = 8;
    // The statement text is built once and reused for every batch.
    static const std::string sql = [] {
        std::string text = "SELECT id, index_version FROM forums WHERE id IN (";
        for (std::size_t i = 1; i <= kPerStatement; ++i)
            text += "?" + std::to_string(i) + (i < kPerStatement ? ", " : ")");
        return text;
    }();
    std::unordered_map<std::string, long long> versions;
    // With no ids no statement runs and the map is empty.
    for (std::size_t first = 0; first < ids.size(); first += kPerStatement) {
        auto st = db.prepare(sql.c_str());
        for (std::size_t i = 0; i < kPerStatement; ++i)
            st.bind(int(i + 1), ids[first + i < ids.size() ? first + i : first]);
        while (st.step()) versions[st.text(0)] = st.integer(1);
    }
    return versions;
}

}  // namespace corvada::service
