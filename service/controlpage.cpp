/*
 * Serves a forum's control page and applies its actions, each inside one store transaction.
 * verifiedForum checks the id's form, the stored password hash and a signature recomputed from the
 * creator hash, the id and the control salt; any mismatch gives the same 403 page. The GET path
 * renders the forum's state with its member count. The POST path runs one of four fixed UPDATE
 * statements and redirects to the page's address with a done field, which render turns back into a
 * fixed notice.
 */
#include "service/controlpage.h"

#include "protocol/checkvalues.h"
#include "protocol/endpoints.h"
#include "protocol/fields.h"
#include "service/checkvalues.h"
#include "service/html.h"
#include "service/ledger.h"

namespace corvada::service {
namespace {
namespace field = protocol::field;

// There is one answer for every failed check, so the page does not tell which value was wrong.
Reply notAllowed() {
    return Reply::html(htmlPage("Forum control",
                                card("This control link is not valid",
                                     "<p>The link does not match any forum, or it was not made "
                                     "by the computer on which the forum was created. Open the "
                                     "control page with \"Control forum\" on that computer.</p>")),
                       403);
}

std::optional<ForumRecord> verifiedForum(ServiceContext& ctx, Connection& db, const Fields& f) {
    // A malformed id is refused before the store is queried.
    if (!isLookupId(f[field::kForumId])) return std::nullopt;
    auto forum = findForum(db, f[field::kForumId]);
    // A missing forum and a wrong hash both end here, with no signature computed.
    if (!forum || !sameCheckValue(f[field::kPasswordHash], forum->phash)) return std::nullopt;
    auto signature = protocol::controlSignature(forum->creatorUhash, forum->id,
                                                ctx.options.secrets.controlSalt);
    if (!sameCheckValue(f[field::kControlSignature], signature)) return std::nullopt;
    return forum;
}

// The page's own address. Only values that passed verifiedForum go in: letters and digits.
std::string pageAddress(const ForumRecord& forum, const Fields& f) {
    // Appended piece by piece: GCC 12 warns falsely (array-bounds) on a chain of temporaries.
    std::string address(protocol::endpoint::kForumControl);
    // forum.id comes from the stored record, while the hash and signature are the request's own
    // values, which verifiedForum has matched against the stored ones.
    address += '?';
    address += field::entry(field::kForumId, forum.id);
    address += '&';
    address += field::entry(field::kPasswordHash, f[field::kPasswordHash]);
    address += '&';
    address += field::entry(field::kControlSignature, f[field::kControlSignature]);
    return address;
}

// A form posts only the chosen action; the check values stay in the page's own address, so
// no form field ever holds them.
std::string actionForm(const std::string& address, const char* action, const char* label,
                       bool grave) {
    // The address is escaped because it holds request values; action and label come from the
    // constants and fixed texts of this file.
    return "<form method=\"post\" action=\"" + htmlEscape(address) + "\">" +
           "<input type=\"hidden\" name=\"" + field::kControlAction + "\" value=\"" + action +
           "\"><button type=\"submit\"" + (grave ? " class=\"danger\"" : "") + ">" + label +
           "</button></form>\n";
}

// An action that shuts members out is asked twice: the first button only opens the question.
std::string confirmedAction(const std::string& address, const char* action, const char* label,
                            const char* consequence, const char* confirmLabel) {
    return std::string("<details class=\"confirm\"><summary class=\"button\">") + label +
           "\u2026</summary>\n<p>" + consequence + "</p>\n" +
           actionForm(address, action, confirmLabel, true) + "</details>\n";
}

std::string stateBadge(bool on, const char* onText, const char* offText) {
    return std::string("<span class=\"state ") + (on ? "state-on\">" : "state-off\">") +
           (on ? onText : offText) + "</span>";
}

// What the page says after an action (the redirect names it as "done"); "" for none.
const char* doneNotice(const std::string& done) {
    // Only these fixed texts are ever shown, so a done value from the address never reaches the
    // page; an unknown one shows nothing.
    if (done == kStopMembership)
        return "Membership is stopped: nobody can join until you restart it.";
    if (done == kRestartMembership) return "Membership is open again.";
    if (done == kPauseForum) return "The forum is paused: nobody can post until you resume it.";
    if (done == kResumeForum) return "The forum is active again.";
    return "";
}

Reply render(const ServiceContext& ctx, const ForumRecord& forum, long long members,
             const Fields& f) {
    const std::string address = pageAddress(forum, f);
    std::string body;
    // An empty notice starts with its terminating zero, so *notice is false and no paragraph is
    // written.
    if (const char* notice = doneNotice(f[field::kControlDone]); *notice)
        body += "<p class=\"notice\" role=\"status\">" + std::string(notice) + "</p>\n";
    // Balance and setup amount are printed as whole numbers from the record; the posting cost
    // comes from the service options.
    body += card(
        "Forum state",
        "<table>\n<tr><th>Membership</th><td>" +
            stateBadge(!forum.membershipStopped, "Open", "Stopped") + "</td></tr>\n" +
            "<tr><th>Posting</th><td>" + stateBadge(!forum.paused, "Active", "Paused") +
            "</td></tr>\n<tr><th>Members</th><td>" + std::to_string(members) + "</td></tr>\n" +
            "<tr><th>Balance</th><td>" + std::to_string(forum.balance) + " Quibs</td></tr>\n" +
            "<tr><th>Setup amount due</th><td>" + std::to_string(forum.setupDue) +
            " Quibs</td></tr>\n</table>\n<p class=\"muted\">Each post costs " +
            std::to_string(ctx.options.postingCostQuibs) +
            " Quibs from the balance. 100 Quibs are one rupee.</p>");
    // Each section offers only the action that changes the current state: a stopped membership
    // gets a plain restart button, an open one gets the two-step stop.
    if (forum.membershipStopped)
        body += card("Membership",
                     "<p>Membership is <strong>stopped</strong>: every request to join is "
                     "refused. Current members are not affected.</p>\n" +
                         actionForm(address, kRestartMembership, "Restart membership", false) +
                         "<p class=\"muted\">Restarting lets people with a credential text and "
                         "the joining fee join again.</p>");
    else
        body += card("Membership",
                     "<p>Membership is <strong>open</strong>: anyone with one of the forum's "
                     "credential texts and a Quib code for the joining fee can join.</p>\n" +
                         confirmedAction(address, kStopMembership, "Stop membership",
                                         "Stopping membership refuses every request to join "
                                         "until you restart it. Current members keep reading "
                                         "and posting.",
                                         "Yes, stop membership"));
    // Pausing is asked twice like stopping; resuming is a single button.
    if (forum.paused)
        body += card("Posting",
                     "<p>The forum is <strong>paused</strong>: nobody can post. Members can "
                     "still read and download its posts.</p>\n" +
                         actionForm(address, kResumeForum, "Resume the forum", false) +
                         "<p class=\"muted\">Resuming lets editors post again while the "
                         "balance covers the cost.</p>");
    else
        body += card("Posting",
                     "<p>The forum is <strong>active</strong>: editors can post while the "
                     "balance covers the cost of a post.</p>\n" +
                         confirmedAction(address, kPauseForum, "Pause the forum",
                                         "Pausing refuses every new post until you resume the "
                                         "forum; members who try are told the forum is paused. "
                                         "Reading and downloading go on.",
                                         "Yes, pause the forum"));
    return Reply::html(htmlPage("Forum control: " + forum.id, body));
}

// Applies an action; false for an unknown one.
bool applyAction(Connection& db, const std::string& forumId, const std::string& action) {
    // The statement is one of four fixed texts, and the forum id goes in only as a bound
    // parameter.
    const char* sql = nullptr;
    if (action == kStopMembership)
        sql = "UPDATE forums SET membership_stopped = 1 WHERE id = ?";
    else if (action == kRestartMembership)
        sql = "UPDATE forums SET membership_stopped = 0 WHERE id = ?";
    else if (action == kPauseForum)
        sql = "UPDATE forums SET paused = 1 WHERE id = ?";
    else if (action == kResumeForum)
        sql = "UPDATE forums SET paused = 0 WHERE id = ?";
    else
        return false;
    // forumId comes from the record just read in the same write, so no other id can be updated.
    auto st = db.prepare(sql);
    st.bind(1, forumId);
    st.step();
    return true;
}

// A request without the fields every control request carries is malformed, not refused.
Reply malformed(const std::string& missing) {
    // missing holds what requireFields reports and is escaped before it goes into the page.
    return Reply::html(htmlPage("Forum control", card("", "<p>" + htmlEscape(missing) + "</p>")),
                       400);
}

}  // namespace

Reply forumControlPage(ServiceContext& ctx, const Fields& query) {
    // Fields are checked first, so a request lacking any of the three gets 400 without touching
    // the store.
    if (auto missing =
            requireFields(query, {field::kForumId, field::kPasswordHash, field::kControlSignature});
        !missing.empty())
        return malformed(missing);
    std::optional<Reply> page;
    // The check and the member count run in one read, so the page shows one consistent state; page
    // stays empty when verification fails.
    ctx.store.read([&](Connection& db) {
        if (auto forum = verifiedForum(ctx, db, query))
            page = render(ctx, *forum, memberCount(db, forum->id), query);
    });
    return page ? *page : notAllowed();
}

Reply forumControlAction(ServiceContext& ctx, const Fields& form) {
    if (auto missing = requireFields(form, {field::kForumId, field::kPasswordHash,
                                            field::kControlSignature, field::kControlAction});
        !missing.empty())
        return malformed(missing);
    std::optional<Reply> answer;
    // This is set only after verification has passed, so it separates an unknown action (400) from
    // a refusal (403).
    bool unknownAction = false;
    ctx.store.write([&](Connection& db) {
        // Verifying inside the write means the check and the update see the same forum row.
        auto forum = verifiedForum(ctx, db, form);
        if (!forum) return;
        // Verification comes first, so an unknown action from a caller without valid values still
        // gets 403, not 400.
        if (!applyAction(db, forum->id, form[field::kControlAction])) {
            unknownAction = true;
            return;
        }
        // The done value is the accepted action, one of the four constants, which doneNotice turns
        // into its notice.
        answer = Reply::redirect(pageAddress(*forum, form) + "&" +
                                 field::entry(field::kControlDone, form[field::kControlAction]));
    });
    if (unknownAction)
        return Reply::html(htmlPage("Forum control", card("", "<p>Unknown action.</p>")), 400);
    return answer ? *answer : notAllowed();
}

}  // namespace corvada::service
