/*
 * Builds, recognises and strips the reserved reply item of a tag line. isCarriedCid admits a
 * parent CID only when it is ASCII letters and digits and short enough that prefix plus CID stays
 * within kMaxTagLength. trimmed drops every byte of 32 or below from both ends. The public
 * functions use isReservedTagItem to keep reserved items out of what a member sees, selects or
 * types, and replyParentCid reads the parent back.
 */
#include "posts/replytag.h"

#include <algorithm>

#include "posts/tagset.h"

namespace corvada {
namespace {

bool isCarriedCid(std::string_view cid) {
    // With the 7-character prefix and a limit of 75, a CID may be 1 to 68 characters.
    if (cid.empty() || cid.size() > kMaxTagLength - kReplyTagPrefix.size()) return false;
    return std::all_of(cid.begin(), cid.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    });
}

// Every byte of 32 or below counts as blank, control characters included; bytes of 128 and above
// are kept.
std::string_view trimmed(std::string_view s) {
    while (!s.empty() && static_cast<unsigned char>(s.front()) <= 32) s.remove_prefix(1);
    while (!s.empty() && static_cast<unsigned char>(s.back()) <= 32) s.remove_suffix(1);
    return s;
}

}  // namespace

std::string replyTagItem(std::string_view parentCid) {
    if (!isCarriedCid(parentCid)) return "";
    return std::string(kReplyTagPrefix) + std::string(parentCid);
}

bool isReservedTagItem(std::string_view item) {
    item = trimmed(item);
    return item.size() >= kReplyTagPrefix.size() &&
           tagEqualsIgnoringCase(item.substr(0, kReplyTagPrefix.size()), kReplyTagPrefix);
}

std::string_view replyParentCid(std::string_view tagLine) {
    // Threading reads every post's line: most are no replies, and none is split into a list.
    if (tagLine.find(':') == std::string_view::npos) return {};
    std::string_view parent;
    int reserved = 0;
    // Using <= visits the empty item after a trailing comma. Example: "a, ~reply:X9," yields the
    // items "a", "~reply:X9" and "", so the parent is "X9".
    for (std::size_t start = 0; start <= tagLine.size();) {
        std::size_t comma = tagLine.find(',', start);
        if (comma == std::string_view::npos) comma = tagLine.size();
        const std::string_view item = trimmed(tagLine.substr(start, comma - start));
        start = comma + 1;
        if (!isReservedTagItem(item)) continue;
        // A second reserved item makes the line name no parent at all.
        if (++reserved > 1) return {};
        parent = item.substr(kReplyTagPrefix.size());
    }
    // With no reserved item the parent is empty, which isCarriedCid rejects.
    return isCarriedCid(parent) ? parent : std::string_view();
}

std::vector<std::string_view> shownTagItems(std::string_view tagLine, bool trimItems) {
    std::vector<std::string_view> items = splitTagItems(tagLine, trimItems);
    std::erase_if(items, isReservedTagItem);
    return items;
}

std::string replyTagText(const std::vector<std::string>& selectedTags, std::string_view parentCid) {
    std::vector<std::string> tags;
    for (const std::string& tag : selectedTags)
        if (!isReservedTagItem(tag)) tags.push_back(tag);
    // An uncarriable CID gives "", and the reply is then sent with the chosen tags only.
    if (std::string item = replyTagItem(parentCid); !item.empty()) tags.push_back(std::move(item));
    return tagText(tags);
}

std::string typedTag(std::string_view typed) {
    std::string tag(trimmed(typed));
    // Commas separate tag items, so "a,b" becomes the single tag "a b".
    std::replace(tag.begin(), tag.end(), ',', ' ');
    // Trimmed again because a typed "," alone turns into " ".
    if (trimmed(tag).empty() || isReservedTagItem(tag)) return "";
    return tag;
}

}  // namespace corvada
