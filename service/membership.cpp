/*
 * Implements the forum endpoints: checking that an ID is free and a Quib Code is usable, creating
 * a forum, joining one, serving its description, and topping up its balance. Each handler first
 * checks the shape of its fields and answers 400 on a bad one. The store work then runs in a
 * ctx.store.read, ctx.store.write or ctx.changeForum callback, which reports a refusal through a
 * captured string that the handler turns into its reply afterwards. A Quib Code is spent, and its
 * whole value credited, in the same transaction as the forum or membership it pays for.
 */
#include "service/membership.h"

#include "protocol/checkvalues.h"
#include "protocol/fields.h"
#include "service/checkvalues.h"
#include "service/ledger.h"

namespace corvada::service {
namespace {
namespace field = protocol::field;

// Every shape problem found before the store is touched is answered with status 400 and the
// problem text.
Reply badRequest(const std::string& why) { return Reply::text(why, 400); }

// Checks only the code's shape: not empty, at most kMaxQuibCodeBytes, no control characters.
// Whether it exists and is unspent is decided later by unspentCodeQuibs in the store.
bool isQuibCodeText(const std::string& code) {
    return !code.empty() && code.size() <= kMaxQuibCodeBytes && hasNoControlCharacters(code);
}

// Minimum joining fee in rupees from the served /minfee.txt text; 0 when it is not a number.
long long minimumJoiningFee(const Options& options) {
    return wholeNumber(options.minFeeRupees, 0, 1000000000).value_or(0);
}

// Returns the first problem found, or "" when all fields pass. The missing-field check runs first,
// so every later f[...] read sees a field that was sent.
std::string checkCreateFields(const ServiceContext& ctx, const Fields& f) {
    if (auto missing =
            requireFields(f, {field::kEmail, field::kUpi, field::kDescription, field::kForumId,
                              field::kQuibCode, field::kMinimumFee, field::kHideMembersBelow,
                              field::kCreatorPasswordHash, field::kMachineHash, field::kNonce});
        !missing.empty())
        return missing;
    if (!isForumIdForCreation(f[field::kForumId])) return kBadForumId;
    if (f[field::kDescription].empty()) return "The forum description is missing";
    if (f[field::kDescription].size() > kMaxDescriptionBytes)
        return "The forum description is longer than 50000 characters";
    // The upper bound here must match the one used when the value is bound in createNewForum.
    // Example: with a served minimum of 100, mf "50" is refused and the message names 100.
    auto fee = wholeNumber(f[field::kMinimumFee], 0, 100000000);
    if (!fee || *fee < minimumJoiningFee(ctx.options))
        return "The joining fee (mf) has to be a whole number of rupees, at least " +
               std::to_string(minimumJoiningFee(ctx.options));
    if (!wholeNumber(f[field::kHideMembersBelow], 0, 1000000))
        return "The member count for showing ids (mc) has to be a whole number";
    // Both values must be 32 lowercase hex digits; the machine hash later becomes the forum's
    // creator_uhash and the creator's member key.
    if (!isLowerHex32(f[field::kCreatorPasswordHash]) || !isLowerHex32(f[field::kMachineHash]))
        return "The password hash and the machine id have to be 32 hexadecimal digits";
    if (!isTimeValue(f[field::kNonce])) return "The request time (n) has to be decimal digits";
    if (f[field::kEmail].size() > kMaxEmailBytes || !hasNoControlCharacters(f[field::kEmail]))
        return "The e-mail address is not valid";
    if (f[field::kUpi].size() > kMaxUpiBytes || !hasNoControlCharacters(f[field::kUpi]))
        return "The UPI ID is not valid";
    if (!isQuibCodeText(f[field::kQuibCode])) return kBadQuibCode;
    return "";
}

// Join fields are checked without the store. A forum ID of the wrong shape gets the same
// kNoSuchForum text as an unknown forum.
std::string checkJoinFields(const Fields& f) {
    if (auto missing = requireFields(f, {field::kEmail, field::kForumId, field::kQuibCode,
                                         field::kCredential, field::kMachineHash, field::kNonce});
        !missing.empty())
        return missing;
    if (!isLookupId(f[field::kForumId])) return kNoSuchForum;
    if (!isLowerHex32(f[field::kMachineHash]))
        return "The machine id has to be 32 hexadecimal digits";
    if (!isTimeValue(f[field::kNonce])) return "The request time (n) has to be decimal digits";
    if (f[field::kEmail].size() > kMaxEmailBytes || !hasNoControlCharacters(f[field::kEmail]))
        return "The e-mail address is not valid";
    // A credential of the wrong shape gets the same refusal as a well-formed but wrong one.
    if (!isLowerHex32(f[field::kCredential])) return kBadCredentials;
    if (!isQuibCodeText(f[field::kQuibCode])) return kBadQuibCode;
    return "";
}

// Derives each role's credential from the forum's phash and that role's secret salt, then compares
// it with the sent credential. Editor is tried first. "" means the credential matches neither
// role.
std::string roleFor(const ServiceContext& ctx, const ForumRecord& forum, const std::string& cred) {
    const auto& s = ctx.options.secrets;
    using protocol::roleCredential;
    if (sameCheckValue(cred, roleCredential(forum.phash, s.editorRoleSalt))) return "editor";
    if (sameCheckValue(cred, roleCredential(forum.phash, s.viewerRoleSalt))) return "viewer";
    return "";
}

// The join decision inside the write transaction: "" admits, any other text refuses.
std::string admit(ServiceContext& ctx, Connection& db, const Fields& f) {
    // The forum is looked up again inside the transaction, so a stop or a new member recorded
    // since the field checks is seen.
    auto forum = findForum(db, f[field::kForumId]);
    if (!forum) return kNoSuchForum;
    if (forum->membershipStopped) return kMembershipStopped;
    // A machine hash can hold only one membership per forum; a second join is refused before any
    // code is spent.
    if (findMember(db, forum->id, f[field::kMachineHash])) return kAlreadyMember;
    std::string role = roleFor(ctx, *forum, f[field::kCredential]);
    if (role.empty()) return kBadCredentials;
    auto quibs = unspentCodeQuibs(db, f[field::kQuibCode]);
    if (!quibs) return kBadQuibCode;
    // The fee in Quibs is the forum's minimum in rupees times kQuibsPerRupee. A code holding less
    // is refused, and the message gives the code's Quibs, the fee in Quibs and the fee in rupees.
    long long fee = forum->minFeeRupees * kQuibsPerRupee;
    if (*quibs < fee)
        return "This Quib Code holds " + std::to_string(*quibs) +
               " Quibs, but joining this forum costs " + std::to_string(fee) + " Quibs (" +
               std::to_string(forum->minFeeRupees) + " rupees)";
    // Spending, adding the member and crediting all run in one transaction. The forum is credited
    // the code's whole value, not just the fee, so any excess goes to its balance.
    spendCode(db, f[field::kQuibCode], "join " + forum->id);
    addMember(db, forum->id, f[field::kMachineHash], role, f[field::kEmail]);
    creditForum(db, forum->id, *quibs);
    return "";
}

}  // namespace

// Read-only pre-check before creation: nothing is spent or reserved. The ID is checked for being
// taken before the code is checked. The availability answer, derived from nonce t and a secret
// salt, is given only when both checks pass.
Reply checkNewForum(ServiceContext& ctx, const Fields& f) {
    if (auto missing = requireFields(
            f, {field::kQuibCode, field::kAvailabilityForum, field::kAvailabilityNonce});
        !missing.empty())
        return badRequest(missing);
    // The nonce t must be 1 to 64 bytes long.
    if (f[field::kAvailabilityNonce].empty() || f[field::kAvailabilityNonce].size() > 64)
        return badRequest("The nonce (t) is not valid");
    // Unlike the checks above, an ID of the wrong shape gets a plain reply with kBadForumId
    // instead of a badRequest.
    if (!isForumIdForCreation(f[field::kAvailabilityForum])) return Reply::text(kBadForumId);
    std::string answer;
    ctx.store.read([&](Connection& db) {
        if (forumIdTaken(db, f[field::kAvailabilityForum]))
            answer = kForumIdTaken;
        else if (!isQuibCodeText(f[field::kQuibCode]) || !unspentCodeQuibs(db, f[field::kQuibCode]))
            answer = kBadQuibCode;
        else
            answer = protocol::availabilityAnswer(f[field::kAvailabilityNonce],
                                                  ctx.options.secrets.availabilitySalt);
    });
    return Reply::text(answer);
}

Reply createNewForum(ServiceContext& ctx, const Fields& f) {
    if (auto problem = checkCreateFields(ctx, f); !problem.empty()) return badRequest(problem);
    std::string refusal;
    ctx.store.write([&](Connection& db) {
        // Clears any refusal left from an earlier run of this callback, so only the outcome of
        // this run decides the reply.
        refusal.clear();
        // Taken and unspent are checked again inside the write. A checkNewForum answer came from
        // an earlier read and may no longer hold.
        if (forumIdTaken(db, f[field::kForumId])) {
            refusal = kForumIdTaken;
            return;
        }
        auto quibs = unspentCodeQuibs(db, f[field::kQuibCode]);
        if (!quibs) {
            refusal = kBadQuibCode;
            return;
        }
        // The code is spent before the forum row exists. A refusal above returns before this line,
        // so nothing is spent when creation is refused.
        spendCode(db, f[field::kQuibCode], "create " + f[field::kForumId]);
        // The balance starts at 0 and is raised by creditForum below. setup_due starts at the
        // configured setup fee in Quibs.
        auto st = db.prepare(
            "INSERT INTO forums(id, phash, description, min_fee_rupees, hide_limit, email, upi, "
            "creator_uhash, balance, setup_due, created_at) VALUES (?,?,?,?,?,?,?,?,0,?,?)");
        st.bind(1, f[field::kForumId])
            .bind(2, f[field::kCreatorPasswordHash])
            .bind(3, f[field::kDescription]);
        // checkCreateFields already parsed both numbers with these same bounds, so each optional
        // holds a value here.
        st.bind(4, *wholeNumber(f[field::kMinimumFee], 0, 100000000))
            .bind(5, *wholeNumber(f[field::kHideMembersBelow], 0, 1000000));
        st.bind(6, f[field::kEmail]).bind(7, f[field::kUpi]).bind(8, f[field::kMachineHash]);
        st.bind(9, static_cast<long long>(ctx.options.setupFeeQuibs)).bind(10, unixNow());
        st.step();
        // The creator joins the new forum as its first member, with the editor role, keyed by the
        // sent machine hash.
        addMember(db, f[field::kForumId], f[field::kMachineHash], "editor", f[field::kEmail]);
        creditForum(db, f[field::kForumId], *quibs);
    });
    // Refusals found inside the transaction (ID taken, code unusable) are answered with 409.
    if (!refusal.empty()) return Reply::text(refusal, 409);
    return Reply::text(
        protocol::creationAnswer(f[field::kNonce], ctx.options.secrets.creationSalt));
}

// Runs admit inside ctx.changeForum for this forum. Any refusal becomes a 403; on success the
// answer is a check value derived from n and the join salt.
Reply joinForum(ServiceContext& ctx, const Fields& f) {
    if (auto problem = checkJoinFields(f); !problem.empty()) return badRequest(problem);
    std::string refusal;
    // A new member and a larger balance: the cached index is rebuilt on its next fetch.
    ctx.changeForum(
        f[field::kForumId], [&](Connection& db) { refusal = admit(ctx, db, f); },
        ServiceContext::forgetIndex);
    if (!refusal.empty()) return Reply::text(refusal, 403);
    return Reply::text(protocol::joinAnswer(f[field::kNonce], ctx.options.secrets.joinSalt));
}

// Serves a forum's description only to a machine hash that is a member of it. An unknown forum and
// a non-member get the same empty reply.
Reply getDescription(ServiceContext& ctx, const Fields& f) {
    if (auto missing = requireFields(f, {field::kUser, field::kForumId}); !missing.empty())
        return Reply::empty(missing, 400);
    if (!isLowerHex32(f[field::kUser]) || !isLookupId(f[field::kForumId]))
        return Reply::empty("malformed u or fid", 400);
    std::optional<std::string> description;
    ctx.store.read([&](Connection& db) {
        auto forum = findForum(db, f[field::kForumId]);
        if (forum && findMember(db, forum->id, f[field::kUser])) description = forum->description;
    });
    if (!description) return Reply::empty("not a member of this forum");
    return Reply::text(*description);
}

// Serves any forum's description to a caller whose check value m matches the one derived from n
// and the read-description salt. It needs no membership.
Reply readDescription(ServiceContext& ctx, const Fields& f) {
    if (auto missing = requireFields(f, {field::kForumId, field::kNonce, field::kCheck});
        !missing.empty())
        return Reply::empty(missing, 400);
    if (!isLookupId(f[field::kForumId]) || !isTimeValue(f[field::kNonce]))
        return Reply::empty("malformed fid or n", 400);
    if (!sameCheckValue(f[field::kCheck], protocol::readDescriptionCheck(
                                              f[field::kNonce], ctx.options.secrets.readDescSalt)))
        return Reply::empty("check value does not match");
    std::optional<std::string> description;
    ctx.store.read([&](Connection& db) {
        if (auto forum = findForum(db, f[field::kForumId])) description = forum->description;
    });
    if (!description) return Reply::empty("no such forum");
    return Reply::text(*description);
}

// Spends a top-up code into a forum's balance and returns a text report of the new balance.
Reply addQuibsToForum(ServiceContext& ctx, const Fields& f) {
    if (auto missing = requireFields(f, {field::kForumId, field::kTopUpCode}); !missing.empty())
        return Reply::empty(missing, 400);
    if (!isLookupId(f[field::kForumId]) || !isQuibCodeText(f[field::kTopUpCode]))
        return Reply::empty("malformed fid or kc", 400);
    std::string refusal, report;
    long long balance = 0, priorVersion = 0, version = 0;
    // Updates the forum's cached index after the credit. With no cached entry, or after a refusal,
    // the old entry is kept. When the cached version is not the one read before the credit, the
    // entry is dropped. Otherwise it is rebuilt by withPost with an empty post, the new balance
    // and the new version.
    auto newBalance = [&](const IndexCache::Entry& old) -> IndexCache::Entry {
        if (!old || !refusal.empty()) return old;
        if (old->version != priorVersion) return nullptr;  // another instance changed it
        return withPost(*old, "", balance, ctx.options.indexOffset, version);
    };
    ctx.changeForum(
        f[field::kForumId],
        [&](Connection& db) {
            refusal.clear();
            auto forum = findForum(db, f[field::kForumId]);
            if (!forum) {
                refusal = "no such forum";
                return;
            }
            auto quibs = unspentCodeQuibs(db, f[field::kTopUpCode]);
            if (!quibs) {
                refusal = "Quib code not valid or already used";
                return;
            }
            spendCode(db, f[field::kTopUpCode], "top-up " + forum->id);
            creditForum(db, forum->id, *quibs);
            // The forum is read again after crediting, to get its new balance and index version.
            // The version read before the credit is kept as priorVersion for newBalance to
            // compare.
            auto after = findForum(db, forum->id);
            balance = after->balance;
            priorVersion = forum->indexVersion;
            version = after->indexVersion;
            report = std::to_string(*quibs) + " Quibs were added to the forum " + forum->id +
                     ".\nCurrent balance: " + std::to_string(after->balance) + " Quibs";
            // The still-due setup amount is added to the report only while it is above zero.
            if (after->setupDue > 0)
                report += "\nSetup amount still due: " + std::to_string(after->setupDue) + " Quibs";
        },
        newBalance);
    if (!refusal.empty()) return Reply::empty(refusal);
    return Reply::text(report);
}

}  // namespace corvada::service
