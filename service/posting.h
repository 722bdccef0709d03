#pragma once
// Endpoints of a forum's members: the index, the membership check before a download, the
// posting permit and the registration of a pinned post.
#include <chrono>
#include <string_view>

#include "protocol/refusals.h"
#include "service/context.h"
#include "service/formfields.h"
#include "service/reply.h"

namespace corvada::service {

Reply getCompiledIndex(ServiceContext& ctx, const Fields& fields);  // POST u ph fid now
// The index answer when it needs no store (a malformed request, or the forum is cached).
std::optional<Reply> cachedIndexReply(ServiceContext& ctx, const Fields& fields);
// On a store other instances share: the cached entry a well-formed index fetch may answer from
// once a version read that began after the fetch finds it current (nullptr: ask the store).
IndexCache::Entry entryToConfirm(ServiceContext& ctx, const Fields& fields);
// The answer from such an entry once confirmed.
Reply confirmedIndexReply(const IndexCache::Entry& entry, const Fields& fields);
Reply verifyUserForum(ServiceContext& ctx, const Fields& fields);   // POST u ph fid n
Reply getPostingPermit(ServiceContext& ctx, const Fields& fields);  // POST u fid n m ph
Reply setOnePostIndex(ServiceContext& ctx, const Fields& fields);   // POST u fid pnt title n tags now m
// The registration when the service has an IPFS node of its own: the store's checks first (a
// refused request costs the node nothing), then the node's word, checked, by the deadline;
// nothing is spent unless the node shows the content.
Reply registerAfterNodeCheck(ServiceContext& ctx, const Fields& fields,
                             std::chrono::steady_clock::time_point deadline);

// The CID named by a pinning answer: Pinata's "IpfsHash" or Kubo's "Hash"; "" when the
// text is not such an answer.
std::string cidFromPinningAnswer(const std::string& answer);

// Starts with protocol::refusal::kPaused, the line the client looks for.
inline constexpr const char* kPausedAnswer =
    "PAUSED\nThe creator of this forum has paused it. Posting is possible again once the "
    "forum is resumed.";
static_assert(std::string_view(kPausedAnswer).starts_with(protocol::refusal::kPaused));
inline constexpr const char* kNotVerified = "This computer is not a member of that forum";
inline constexpr long long kMinimumMembersToPost = 3;
inline constexpr std::size_t kMaxIndexFieldBytes = 16384;   // one title or tags line
inline constexpr std::size_t kMaxPinningAnswerBytes = 4096;
inline constexpr std::size_t kMaxClientTimeBytes = 64;  // the "now" field

}  // namespace corvada::service
