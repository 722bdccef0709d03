#include "service/controlpage.h"

#include "service/checkvalues.h"
#include "service/html.h"
#include "service/ledger.h"

namespace corvada::service {
namespace {

Reply notAllowed() {
    return Reply::html(htmlPage("Forum control",
                                "<p>This control link is not valid for any forum. Open the "
                                "control page from the computer on which the forum was "
                                "created.</p>"),
                       403);
}

std::optional<ForumRecord> verifiedForum(ServiceContext& ctx, Connection& db, const Fields& f) {
    if (!isLookupId(f["fid"])) return std::nullopt;
    auto forum = findForum(db, f["fid"]);
    if (!forum || !sameCheckValue(f["ph"], forum->phash)) return std::nullopt;
    auto signature = md5Hex(forum->creatorUhash + forum->id + ctx.options.secrets.controlSalt);
    if (!sameCheckValue(f["ss"], signature)) return std::nullopt;
    return forum;
}

std::string actionForm(const Fields& f, const char* action, const char* label) {
    return "<form method=\"post\" action=\"/forumControl.php\">"
           "<input type=\"hidden\" name=\"fid\" value=\"" + htmlEscape(f["fid"]) + "\">"
           "<input type=\"hidden\" name=\"ph\" value=\"" + htmlEscape(f["ph"]) + "\">"
           "<input type=\"hidden\" name=\"ss\" value=\"" + htmlEscape(f["ss"]) + "\">"
           "<input type=\"hidden\" name=\"action\" value=\"" + action + "\">"
           "<button type=\"submit\">" + label + "</button></form>\n";
}

Reply render(const ForumRecord& forum, long long members, const Fields& f,
             const std::string& notice) {
    std::string body;
    if (!notice.empty()) body += "<p><strong>" + htmlEscape(notice) + "</strong></p>\n";
    body += "<table>\n<tr><th>Members</th><td>" + std::to_string(members) + "</td></tr>\n" +
            "<tr><th>Balance</th><td>" + std::to_string(forum.balance) + " Quibs</td></tr>\n" +
            "<tr><th>Setup amount due</th><td>" + std::to_string(forum.setupDue) +
            " Quibs</td></tr>\n<tr><th>Membership</th><td>" +
            (forum.membershipStopped ? "stopped" : "open") + "</td></tr>\n" +
            "<tr><th>Forum</th><td>" + (forum.paused ? "paused" : "active") +
            "</td></tr>\n</table>\n";
    body += forum.membershipStopped ? actionForm(f, kRestartMembership, "Restart membership")
                                    : actionForm(f, kStopMembership, "Stop membership");
    body += forum.paused ? actionForm(f, kResumeForum, "Resume the forum")
                         : actionForm(f, kPauseForum, "Pause the forum");
    return Reply::html(htmlPage("Forum control: " + forum.id, body));
}

// Applies an action; returns the notice to show, or nullptr for an unknown action.
const char* applyAction(Connection& db, const std::string& forumId, const std::string& action) {
    const char* sql = nullptr;
    const char* notice = nullptr;
    if (action == kStopMembership) {
        sql = "UPDATE forums SET membership_stopped = 1 WHERE id = ?";
        notice = "Membership is stopped: nobody can join until you restart it.";
    } else if (action == kRestartMembership) {
        sql = "UPDATE forums SET membership_stopped = 0 WHERE id = ?";
        notice = "Membership is open again.";
    } else if (action == kPauseForum) {
        sql = "UPDATE forums SET paused = 1 WHERE id = ?";
        notice = "The forum is paused: nobody can post until you resume it.";
    } else if (action == kResumeForum) {
        sql = "UPDATE forums SET paused = 0 WHERE id = ?";
        notice = "The forum is active again.";
    } else {
        return nullptr;
    }
    auto st = db.prepare(sql);
    st.bind(1, forumId);
    st.step();
    return notice;
}

// A request without the fields every control request carries is malformed, not refused.
Reply malformed(const std::string& missing) {
    return Reply::html(htmlPage("Forum control", "<p>" + htmlEscape(missing) + "</p>"), 400);
}

}  // namespace

Reply forumControlPage(ServiceContext& ctx, const Fields& query) {
    if (auto missing = requireFields(query, {"fid", "ph", "ss"}); !missing.empty())
        return malformed(missing);
    std::optional<Reply> page;
    ctx.store.read([&](Connection& db) {
        if (auto forum = verifiedForum(ctx, db, query))
            page = render(*forum, memberCount(db, forum->id), query, "");
    });
    return page ? *page : notAllowed();
}

Reply forumControlAction(ServiceContext& ctx, const Fields& form) {
    if (auto missing = requireFields(form, {"fid", "ph", "ss", "action"}); !missing.empty())
        return malformed(missing);
    std::optional<Reply> page;
    bool unknownAction = false;
    ctx.store.write([&](Connection& db) {
        auto forum = verifiedForum(ctx, db, form);
        if (!forum) return;
        const char* notice = applyAction(db, forum->id, form["action"]);
        if (!notice) {
            unknownAction = true;
            return;
        }
        page = render(*findForum(db, forum->id), memberCount(db, forum->id), form, notice);
    });
    if (unknownAction)
        return Reply::html(htmlPage("Forum control", "<p>Unknown action.</p>"), 400);
    return page ? *page : notAllowed();
}

}  // namespace corvada::service
