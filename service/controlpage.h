#pragma once
// The creator's control page of a forum. Its address carries the forum's password hash "ph"
// and the creator's signature "ss" (MD5 of the creator's machine id, the forum id and the
// control salt). The page's forms post only the chosen action to that same address; an action
// is answered with a redirect to the page (which then says what was done), so reloading the
// result never repeats it.
#include "service/context.h"
#include "service/formfields.h"
#include "service/reply.h"

namespace corvada::service {

Reply forumControlPage(ServiceContext& ctx, const Fields& query);   // GET fid ph ss [done]
// POST: fid ph ss from the address, action from the body (the router merges them).
Reply forumControlAction(ServiceContext& ctx, const Fields& form);

// Actions the page's forms send.
inline constexpr const char* kStopMembership = "stop-membership";
inline constexpr const char* kRestartMembership = "restart-membership";
inline constexpr const char* kPauseForum = "pause";
inline constexpr const char* kResumeForum = "resume";

}  // namespace corvada::service
