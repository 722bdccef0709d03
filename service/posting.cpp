#include "service/posting.h"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <vector>

#include "protocol/checkvalues.h"
#include "protocol/fields.h"
#include "protocol/indextail.h"
#include "protocol/refusals.h"
#include "service/checkvalues.h"
#include "service/cid.h"
#include "service/ledger.h"
#include "service/pincheck.h"

namespace corvada::service {
namespace {
namespace field = protocol::field;
namespace registration = protocol::registration;

struct Poster {
    ForumRecord forum;
    MemberRecord member;
};

// The forum and the member behind u when ph is the forum's password hash.
std::optional<Poster> memberWithPassword(Connection& db, const Fields& f) {
    auto forum = findForum(db, f[field::kForumId]);
    if (!forum || !sameCheckValue(f[field::kPasswordHash], forum->phash)) return std::nullopt;
    auto member = findMember(db, forum->id, f[field::kUser]);
    if (!member) return std::nullopt;
    return Poster{*forum, *member};
}

std::optional<Poster> memberOnly(Connection& db, const Fields& f) {
    auto forum = findForum(db, f[field::kForumId]);
    if (!forum) return std::nullopt;
    auto member = findMember(db, forum->id, f[field::kUser]);
    if (!member) return std::nullopt;
    return Poster{*forum, *member};
}

// Why this member may not post now: each code the client knows, in its order; empty = may post.
std::vector<std::string> postingRefusals(ServiceContext& ctx, Connection& db, const Poster& p) {
    std::vector<std::string> codes;
    namespace refusal = protocol::refusal;
    // The counts follow the code, so that the member is told how far the forum is from posting.
    if (const long long members = memberCount(db, p.forum.id); members < kMinimumMembersToPost)
        codes.push_back(std::string(refusal::kTooFewMembers) + " " + std::to_string(members) + " of " +
                        std::to_string(kMinimumMembersToPost));
    if (p.member.role != "editor") codes.push_back(refusal::kViewerOnly);
    if (p.forum.setupDue > 0) codes.push_back(refusal::kSetupDue);
    if (p.forum.balance < ctx.options.postingCostQuibs) codes.push_back(refusal::kNoQuibs);
    return codes;
}

std::string joinLines(const std::vector<std::string>& items) {
    std::string out;
    for (const auto& item : items) out += (out.empty() ? "" : "\n") + item;
    return out;
}

// The forum's index as the cache keeps it, read in the caller's transaction; nullptr when
// there is no forum with exactly this id.
IndexCache::Entry loadForumIndex(ServiceContext& ctx, Connection& db, const std::string& forumId) {
    auto forum = findForum(db, forumId);
    if (!forum || forum->id != forumId) return nullptr;
    auto entry = std::make_shared<ForumIndex>();
    entry->phash = forum->phash;
    entry->balance = forum->balance;
    entry->version = forum->indexVersion;
    auto members = std::make_shared<std::unordered_set<std::string>>();
    auto memberRows = db.prepare("SELECT uhash FROM members WHERE forum_id = ?");
    memberRows.bind(1, forumId);
    while (memberRows.step()) members->insert(memberRows.text(0));
    entry->members = std::move(members);
    entry->header =
        std::make_shared<const std::string>(indexHeader(forum->balance, ctx.options.indexOffset));
    std::string chunk;
    std::size_t inChunk = 0;
    auto st = db.prepare(
        "SELECT author, tags, title, cid, posted_at FROM posts WHERE forum_id = ? ORDER BY seq");
    st.bind(1, forumId);
    while (st.step()) {
        chunk += indexPostLines(st.text(0), st.text(1), st.text(2), st.text(3), st.integer(4));
        ++inChunk;
        if (chunk.size() >= kIndexChunkBytes) {
            entry->chunks.push_back(std::make_shared<const std::string>(std::move(chunk)));
            entry->chunkFirstPost.push_back(entry->postCount);
            entry->postCount += inChunk;
            chunk.clear();
            inChunk = 0;
        }
    }
    entry->appendPosts(chunk, inChunk);
    return entry;
}

// Whether the cached entry is still the store's, by a version read that began after this call
// and that concurrent fetches share. A read that failed proves nothing: the caller then asks
// the store itself.
bool stillCurrent(ServiceContext& ctx, const ForumIndex& cached, const std::string& forumId) {
    try {
        return ctx.versions->current(forumId) == cached.version;
    } catch (const StoreError& e) {
        std::fprintf(stderr, "shared version read failed: %s\n", e.what());
        return false;
    }
}

// The index from the cache, or from the store (then kept) when the cache has none. When other
// instances share the store, the cached entry is used only while its version is the store's:
// an index never lags behind a post another instance has acknowledged.
IndexCache::Entry forumIndex(ServiceContext& ctx, const std::string& forumId) {
    auto cached = ctx.index.find(forumId);
    if (cached && ctx.store.sole()) return cached;
    if (cached && ctx.versions && stillCurrent(ctx, *cached, forumId)) return cached;
    auto ticket = ctx.index.ticket(forumId);
    IndexCache::Entry entry;
    ctx.store.read([&](Connection& db) {
        if (cached && cached->version == indexVersion(db, forumId))
            entry = cached;
        else
            entry = loadForumIndex(ctx, db, forumId);
    });
    if (entry && entry != cached) ctx.index.offer(forumId, ticket, entry);
    return entry;
}

// "now" is the client's local time in the user's own date and time formats, which the service
// cannot read as a time; it is only held to one line of printable text.
bool acceptableClientTime(const Fields& f) {
    return !f.has(field::kNow) ||
           (f[field::kNow].size() <= kMaxClientTimeBytes && hasNoControlCharacters(f[field::kNow]));
}

// Why an index request is malformed, or "".
std::string indexRequestProblem(const Fields& f) {
    if (auto missing = requireFields(f, {field::kUser, field::kPasswordHash, field::kForumId});
        !missing.empty())
        return missing;
    if (!isLowerHex32(f[field::kUser]) || !isLookupId(f[field::kForumId]))
        return "malformed u or fid";
    if (!acceptableClientTime(f)) return "malformed now";
    return "";
}

// The index for a client that may hold its first posts already: only the later ones when the
// posts it names match, else the whole index.
Reply indexAnswer(const ForumIndex& index, const Fields& f) {
    if (f.has(field::kHeldIndex))
        if (auto held = protocol::parseHeldIndex(f[field::kHeldIndex]))
            if (auto tail = index.tailPieces(*held)) {
                Reply reply = Reply::shared(std::move(*tail));
                reply.headers.emplace_back(protocol::kIndexTailHeader, std::to_string(held->posts));
                return reply;
            }
    if (auto file = index.wholeFile()) return Reply::fromFile(std::move(file), "text/plain; charset=utf-8");
    return Reply::shared(index.pieces());
}

Reply indexReply(const IndexCache::Entry& entry, const Fields& f) {
    if (!entry || !sameCheckValue(f[field::kPasswordHash], entry->phash) ||
        !entry->members->count(f[field::kUser]))
        return Reply::empty("no access to this forum");
    return indexAnswer(*entry, f);
}

bool hasUserAndForum(const Fields& f) {
    return isLowerHex32(f[field::kUser]) && isLookupId(f[field::kForumId]);
}

std::string issuePermit(ServiceContext& ctx, Connection& db, const Poster& p,
                        const std::string& uhash) {
    std::string choice = ctx.options.pinningChoice;
    if (choice != "pinata" && choice != "infura")
        choice = ctx.permitsIssued.fetch_add(1) % 2 == 0 ? "pinata" : "infura";
    if (choice == "infura") return "infura\n-";
    // Spent and expired tokens are of no further use; dropping them keeps the table small.
    auto purge = db.prepare(
        "DELETE FROM pin_tokens WHERE used_at IS NOT NULL OR ?1 - issued_at >= ?2");
    purge.bind(1, unixNow()).bind(2, static_cast<long long>(ctx.options.pinTokenLifetimeSeconds));
    purge.step();
    std::string token = randomHex(24);
    auto st = db.prepare(
        "INSERT INTO pin_tokens(token, forum_id, uhash, issued_at) VALUES (?, ?, ?, ?)");
    st.bind(1, token).bind(2, p.forum.id).bind(3, uhash).bind(4, unixNow());
    st.step();
    return "pinata\n" + token;
}

// Registration inside the write transaction: "" when the post was appended (its index lines
// and the forum's new balance then in post).
struct NewPost {
    std::string lines;
    long long balance = 0;
    long long priorVersion = 0, version = 0;  // the forum's index version before and after
};

// Why the store refuses this registration ("" when it does not): membership, the forum's
// state, the posting rules, the content, a duplicate. poster is set when there is one.
std::string registrationRefusal(ServiceContext& ctx, Connection& db, const Fields& f,
                                const std::string& cid, std::optional<Poster>& poster) {
    poster = memberOnly(db, f);
    if (!poster) return registration::kNotMember;
    if (poster->forum.paused) return registration::kPaused;
    if (auto codes = postingRefusals(ctx, db, *poster); !codes.empty())
        return registration::kPostingRefused + codes.front();
    // With an IPFS node of its own, the node is asked apart from the store.
    if (ctx.options.ipfsApiUrl.empty()) {
        auto known = db.prepare("SELECT 1 FROM blobs WHERE cid = ?");
        known.bind(1, cid);
        if (!known.step()) return registration::kUnknownContent;
    }
    // "Qm..." and "bafy..." of one DAG name the same post.
    auto dup = db.prepare("SELECT 1 FROM posts WHERE forum_id = ? AND (cid = ? OR cid = ?)");
    dup.bind(1, poster->forum.id).bind(2, cid).bind(3, otherCidVersion(cid));
    if (dup.step()) return registration::kDuplicate;
    return "";
}

std::string registerPost(ServiceContext& ctx, Connection& db, const Fields& f,
                         const std::string& cid, NewPost& post) {
    std::optional<Poster> poster;
    if (auto refusal = registrationRefusal(ctx, db, f, cid, poster); !refusal.empty()) return refusal;
    auto pay = db.prepare(
        "UPDATE forums SET balance = balance - ?1, index_version = index_version + 1 "
        "WHERE id = ?2 AND balance >= ?1");
    pay.bind(1, static_cast<long long>(ctx.options.postingCostQuibs)).bind(2, poster->forum.id);
    pay.step();
    if (db.changes() != 1) return registration::kBalanceTooLow;
    // Authors stay hidden while the forum is small; the choice is fixed when the post is made,
    // so later growth never reveals who wrote early posts.
    std::string author = memberCount(db, poster->forum.id) < poster->forum.hideLimit
                             ? "--"
                             : "Member" + std::to_string(poster->member.number);
    auto st = db.prepare(
        "INSERT INTO posts(forum_id, author, tags, title, cid, posted_at) VALUES (?,?,?,?,?,?)");
    st.bind(1, poster->forum.id).bind(2, author).bind(3, f[field::kTags]).bind(4, f[field::kTitle]);
    long long postedAt = unixNow();
    st.bind(5, cid).bind(6, postedAt);
    st.step();
    post.lines = indexPostLines(author, f[field::kTags], f[field::kTitle], cid, postedAt);
    post.balance = poster->forum.balance - ctx.options.postingCostQuibs;
    post.priorVersion = poster->forum.indexVersion;
    post.version = poster->forum.indexVersion + 1;
    return "";
}

}  // namespace

std::string cidFromPinningAnswer(const std::string& answer) {
    if (answer.size() > kMaxPinningAnswerBytes) return "";
    auto json = nlohmann::json::parse(answer, nullptr, false);
    if (json.is_discarded() || !json.is_object()) return "";
    for (const char* key : {"IpfsHash", "Hash"}) {
        auto it = json.find(key);
        if (it != json.end() && it->is_string()) return it->get<std::string>();
    }
    return "";
}

std::optional<Reply> cachedIndexReply(ServiceContext& ctx, const Fields& f) {
    if (auto problem = indexRequestProblem(f); !problem.empty()) return Reply::empty(problem, 400);
    // Unless this is the only instance, another may have changed the forum: the store tells.
    auto entry = ctx.store.sole() ? ctx.index.find(f[field::kForumId]) : nullptr;
    if (!entry) return std::nullopt;
    return indexReply(entry, f);
}

IndexCache::Entry entryToConfirm(ServiceContext& ctx, const Fields& f) {
    if (!ctx.store.shared() || !ctx.versions) return nullptr;
    return ctx.index.find(f[field::kForumId]);
}

Reply confirmedIndexReply(const IndexCache::Entry& entry, const Fields& f) {
    return indexReply(entry, f);
}

Reply getCompiledIndex(ServiceContext& ctx, const Fields& f) {
    if (auto problem = indexRequestProblem(f); !problem.empty()) return Reply::empty(problem, 400);
    return indexReply(forumIndex(ctx, f[field::kForumId]), f);
}

Reply verifyUserForum(ServiceContext& ctx, const Fields& f) {
    if (auto missing =
            requireFields(f, {field::kUser, field::kPasswordHash, field::kForumId, field::kNonce});
        !missing.empty())
        return Reply::text(missing, 400);
    if (!hasUserAndForum(f) || !isTimeValue(f[field::kNonce]))
        return Reply::text("Malformed request", 400);
    bool member = false;
    ctx.store.read([&](Connection& db) { member = memberWithPassword(db, f).has_value(); });
    if (!member) return Reply::text(kNotVerified, 403);
    return Reply::text(
        protocol::verificationAnswer(f[field::kNonce], ctx.options.secrets.verifySalt));
}

Reply getPostingPermit(ServiceContext& ctx, const Fields& f) {
    // "!!" is the client's "permission not given": every request we cannot verify gets it.
    if (auto missing = requireFields(
            f, {field::kUser, field::kForumId, field::kNonce, field::kCheck, field::kPasswordHash});
        !missing.empty())
        return Reply::text(protocol::refusal::kNotGiven + ("\n" + missing), 400);
    if (!hasUserAndForum(f) || !isTimeValue(f[field::kNonce]))
        return Reply::text(protocol::refusal::kNotGiven + std::string("\nMalformed request"), 400);
    auto expected = protocol::permitCheck(f[field::kUser], f[field::kForumId], f[field::kNonce],
                                          ctx.options.secrets.permitSalt);
    if (!sameCheckValue(f[field::kCheck], expected))
        return Reply::text(protocol::refusal::kNotGiven, 403);
    std::string answer;
    int status = 200;
    ctx.store.write([&](Connection& db) {
        status = 200;
        auto poster = memberWithPassword(db, f);
        if (!poster) {
            answer = protocol::refusal::kNotGiven;
            status = 403;
        } else if (poster->forum.paused) {
            answer = kPausedAnswer;
            status = 403;
        } else if (auto codes = postingRefusals(ctx, db, *poster); !codes.empty()) {
            answer = joinLines(codes);
            status = 403;
        } else {
            answer = issuePermit(ctx, db, *poster, f[field::kUser]);
        }
    });
    return Reply::text(answer, status);
}

// The checks of a registration that need no store; cid is set when they pass.
static std::optional<Reply> registrationRequestRefusal(ServiceContext& ctx, const Fields& f,
                                                       std::string& cid) {
    // Any text here would be stored by the client as the index, so every refusal is empty.
    if (auto missing =
            requireFields(f, {field::kUser, field::kForumId, field::kPinningAnswer, field::kTitle,
                              field::kNonce, field::kTags, field::kCheck});
        !missing.empty())
        return Reply::empty(missing, 400);
    if (!hasUserAndForum(f) || !isTimeValue(f[field::kNonce]) || !acceptableClientTime(f))
        return Reply::empty("malformed request", 400);
    for (const char* name : {field::kTitle, field::kTags})
        if (!isSingleLine(f[name]) || f[name].size() > kMaxIndexFieldBytes)
            return Reply::empty(std::string(name) + " is not one line of acceptable size", 400);
    auto expected = protocol::registrationCheck(f[field::kUser], f[field::kForumId],
                                                f[field::kNonce], ctx.options.secrets.registerSalt);
    if (!sameCheckValue(f[field::kCheck], expected))
        return Reply::empty(registration::kCheckMismatch, 403);
    // Stored and compared in its canonical form, so that one content is one post whichever
    // base the pinning service wrote it in.
    cid = canonicalCid(cidFromPinningAnswer(f[field::kPinningAnswer]));
    if (cid.empty()) return Reply::empty(registration::kNoCid, 400);
    return std::nullopt;
}

// Appends the post in one write transaction that checks everything again.
static Reply appendPost(ServiceContext& ctx, const Fields& f, const std::string& cid) {
    // The answer is the cached index with the new post appended: a copy of the index, never
    // a rebuild from the store, except when the forum is not cached yet.
    const std::string& forumId = f[field::kForumId];
    std::string refusal;
    NewPost post;
    IndexCache::Entry loaded;
    auto appended = [&](const IndexCache::Entry& old) -> IndexCache::Entry {
        if (!refusal.empty()) return old;
        if (loaded) return loaded;
        return withPost(*old, post.lines, post.balance, ctx.options.indexOffset, post.version);
    };
    IndexCache::Entry index;
    ctx.changeForum(forumId, [&](Connection& db) {
        refusal = registerPost(ctx, db, f, cid, post);
        loaded = nullptr;
        // Appending needs the cached entry to be the state this post follows; another
        // instance's change, or no entry, means reading the index whole.
        auto cached = ctx.index.find(forumId);
        if (refusal.empty() && (!cached || cached->version != post.priorVersion))
            loaded = loadForumIndex(ctx, db, forumId);
    }, [&](const IndexCache::Entry& old) { return index = appended(old); });
    if (!refusal.empty()) return Reply::empty(refusal, 403);
    ctx.metrics.quibsSpent(ctx.options.postingCostQuibs);
    return indexAnswer(*index, f);
}

Reply setOnePostIndex(ServiceContext& ctx, const Fields& f) {
    std::string cid;
    if (auto refused = registrationRequestRefusal(ctx, f, cid)) return *refused;
    return appendPost(ctx, f, cid);
}

Reply registerAfterNodeCheck(ServiceContext& ctx, const Fields& f,
                             std::chrono::steady_clock::time_point deadline) {
    std::string cid;
    if (auto refused = registrationRequestRefusal(ctx, f, cid)) return *refused;
    // What the store refuses costs the node no question.
    std::string refusal;
    ctx.store.read([&](Connection& db) {
        std::optional<Poster> poster;
        refusal = registrationRefusal(ctx, db, f, cid, poster);
    });
    if (!refusal.empty()) return Reply::empty(refusal, 403);
    const PinCheck check = checkPinnedAtNode(ctx.options.ipfsApiUrl, cid, deadline);
    ctx.metrics.ipfsNodeCall("pin-check", check.verdict != PinCheck::Verdict::Pinned &&
                                              check.verdict != PinCheck::Verdict::NotPinned);
    switch (check.verdict) {
    case PinCheck::Verdict::Pinned: break;
    case PinCheck::Verdict::NotPinned: return Reply::empty(registration::kUnknownContent, 403);
    case PinCheck::Verdict::Unavailable:
        std::fprintf(stderr, "IPFS node unavailable: %s\n", check.why.c_str());
        return Reply::empty(registration::kNodeSilent, 503);
    case PinCheck::Verdict::Faulty:
        std::fprintf(stderr, "IPFS node fault: %s\n", check.why.c_str());
        return Reply::empty(registration::kNodeFault, 503);
    case PinCheck::Verdict::Untrusted:
        std::fprintf(stderr, "IPFS node answer refused: %s\n", check.why.c_str());
        return Reply::empty(registration::kNodeUnproven, 502);
    }
    return appendPost(ctx, f, cid);
}

}  // namespace corvada::service
