#pragma once
// Refreshes that send only what changed. With an index request (and a post's registration) the
// client may name how many posts it holds and the digest of the last of them; when both match
// the service's index, the answer is the header line and only the later posts, marked with the
// response header below. Otherwise, or without the field, the answer is the whole index.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace corvada::protocol {

// Response header of an answer that leaves out the first N posts: its value is N.
inline constexpr const char* kIndexTailHeader = "X-Corvada-Index-Tail";

// The value of the form field field::kHeldIndex.
struct HeldIndex {
    std::size_t posts = 0;  // at least 1
    std::string digest;     // postDigest of the last held post
};

// Lower-case hexadecimal SHA-256 of one post's five lines exactly as the index gives them, each
// with its "\n".
std::string postDigest(std::string_view fiveLines);

std::string heldIndexValue(const HeldIndex& held);
// The field's value read back; nullopt for anything that is not exactly that form (the service
// then answers the whole index).
std::optional<HeldIndex> parseHeldIndex(std::string_view value);

// The tail header's value read back; nullopt when it is not a plain decimal count.
std::optional<std::size_t> parseIndexTailHeader(std::string_view value);

}  // namespace corvada::protocol
