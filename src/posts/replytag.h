#pragma once
// The reference from a reply to the post it answers. It travels as one reserved item of the
// reply's sealed tag line, "~reply:<parent CID>", so the index, the service and older clients
// stay as they are: an older client lists it as one more tag. Corvada never shows or takes a
// reserved item as a tag, and a member cannot type one.
#include <string>
#include <string_view>
#include <vector>

namespace corvada {

// Every tag item that starts with this, ASCII letter case ignored, is reserved.
inline constexpr std::string_view kReplyTagPrefix = "~reply:";
// Tags are at most this many characters; the reserved item keeps to it too.
inline constexpr std::size_t kMaxTagLength = 75;

// "~reply:<cid>"; "" when cid cannot be carried (not letters and digits only, or too long).
std::string replyTagItem(std::string_view parentCid);

bool isReservedTagItem(std::string_view item);

// The parent a tag line names: the CID of its one reserved item, when it is well formed.
// None ("") when the line holds no reserved item, more than one, or a malformed one.
std::string_view replyParentCid(std::string_view tagLine);

// The tag line's items a member sees (trimmed or not as splitTagItems), reserved ones left out.
std::vector<std::string_view> shownTagItems(std::string_view tagLine, bool trimItems);

// The tag text sent with a reply: the chosen tags (reserved ones dropped) and the item naming
// the parent, each followed by ",".
std::string replyTagText(const std::vector<std::string>& selectedTags, std::string_view parentCid);

// A tag as the member typed it, made into the tag it becomes: blanks and control characters
// trimmed, commas turned into blanks. "" when that leaves nothing or a reserved item.
std::string typedTag(std::string_view typed);

}  // namespace corvada
