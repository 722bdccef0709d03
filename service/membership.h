#pragma once
// Endpoints that create forums, admit members, serve descriptions and take Quib top-ups.
#include "service/context.h"
#include "service/formfields.h"
#include "service/reply.h"

namespace corvada::service {

Reply checkNewForum(ServiceContext& ctx, const Fields& fields);   // GET k, f, t
Reply createNewForum(ServiceContext& ctx, const Fields& fields);  // POST e upi d fid k mf mc phash uhash n
Reply joinForum(ServiceContext& ctx, const Fields& fields);       // POST e fid k cred uhash n
Reply getDescription(ServiceContext& ctx, const Fields& fields);  // GET u, fid
Reply readDescription(ServiceContext& ctx, const Fields& fields); // GET fid, n, m
Reply addQuibsToForum(ServiceContext& ctx, const Fields& fields); // POST fid, kc

// Texts of the refusals, shared with the tests that check them.
inline constexpr const char* kBadForumId =
    "Forum ID has to be 12 to 25 letters and digits (A-Z, a-z, 0-9)";
inline constexpr const char* kForumIdTaken = "This forum ID is already taken. Please choose another";
inline constexpr const char* kBadQuibCode = "This Quib Code is not valid or has already been used";
inline constexpr const char* kNoSuchForum = "There is no forum with this ID";
inline constexpr const char* kMembershipStopped =
    "Membership of this forum is currently stopped by its creator";
inline constexpr const char* kAlreadyMember = "This computer is already a member of this forum";
inline constexpr const char* kBadCredentials = "These credentials are not valid for this forum";

inline constexpr std::size_t kMaxDescriptionBytes = 50000;
inline constexpr std::size_t kMaxEmailBytes = 254;
inline constexpr std::size_t kMaxUpiBytes = 100;
inline constexpr std::size_t kMaxQuibCodeBytes = 100;

}  // namespace corvada::service
