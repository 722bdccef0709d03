#pragma once
// Rows of the store the endpoints read and change: Quib codes, forums and their members.
// Every function runs on a connection inside a transaction opened by the caller.
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "service/store.h"

namespace corvada::service {

struct ForumRecord {
    std::string id, phash, description, creatorUhash;
    long long minFeeRupees = 0, hideLimit = 0, balance = 0, setupDue = 0;
    bool membershipStopped = false, paused = false;
    long long indexVersion = 0;  // changes with everything the forum's index shows
};

struct MemberRecord {
    long long number = 0;
    std::string role;  // "editor" or "viewer"
};

std::optional<ForumRecord> findForum(Connection& db, const std::string& id);
bool forumIdTaken(Connection& db, const std::string& id);  // in any letter case
std::optional<MemberRecord> findMember(Connection& db, const std::string& forumId,
                                       const std::string& uhash);
long long memberCount(Connection& db, const std::string& forumId);
long long addMember(Connection& db, const std::string& forumId, const std::string& uhash,
                    const std::string& role, const std::string& email);  // its member number

// Quibs of a code that exists and was never spent.
std::optional<long long> unspentCodeQuibs(Connection& db, const std::string& code);
std::string mintCode(Connection& db, long long quibs);
// Marks the code spent; throws StoreError when it was spent meanwhile (cannot happen inside
// the same write transaction that found it unspent).
void spendCode(Connection& db, const std::string& code, const std::string& spentFor);
// Adds quibs to a forum: they pay any setup amount still due first, the rest is balance.
void creditForum(Connection& db, const std::string& forumId, long long quibs);

// The forum's index version (-1: no such forum), and its change: every write that changes what
// the forum's index shows (posts, balance, members) changes it in the same transaction.
long long indexVersion(Connection& db, const std::string& forumId);
// The index versions of those of ids that name a forum exactly, in a few statements.
std::unordered_map<std::string, long long> indexVersions(Connection& db,
                                                         const std::vector<std::string>& ids);
void bumpIndexVersion(Connection& db, const std::string& forumId);

inline constexpr long long kQuibsPerRupee = 100;

}  // namespace corvada::service
