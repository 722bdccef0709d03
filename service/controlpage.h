#pragma once
// The creator's control page of a forum. Its address carries the forum's password hash "ph"
// and the creator's signature "ss" (MD5 of the creator's machine id, the forum id and the
// control salt); the page's forms post both back with the chosen action.
#include "service/context.h"
#include "service/formfields.h"
#include "service/reply.h"

namespace corvada::service {

Reply forumControlPage(ServiceContext& ctx, const Fields& query);   // GET fid ph ss
Reply forumControlAction(ServiceContext& ctx, const Fields& form);  // POST fid ph ss action

// Actions the page's forms send.
inline constexpr const char* kStopMembership = "stop-membership";
inline constexpr const char* kRestartMembership = "restart-membership";
inline constexpr const char* kPauseForum = "pause";
inline constexpr const char* kResumeForum = "resume";

}  // namespace corvada::service
