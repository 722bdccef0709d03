#include "drafts/draftinfo.h"

#include <algorithm>
#include <optional>
#include <string_view>

#include "drafts/draftslist.h"
#include "posts/replytag.h"
#include "posts/tagset.h"
#include "storage/privatefile.h"
#include "storage/textfile.h"

namespace corvada {
namespace {

constexpr std::string_view kParentKey = "parent=";
constexpr std::string_view kTagsKey = "tags=";

constexpr const char* kInfoEnding = ".info";
// What earlier versions kept beside a draft instead.
constexpr const char* kReplyEnding = ".reply";
constexpr const char* kComposerEnding = ".composer";

std::string besideDraft(const std::string& draftPath, const char* ending) {
    constexpr std::string_view kRtf = ".rtf";
    std::string path = draftPath;
    if (path.size() >= kRtf.size() && path.compare(path.size() - kRtf.size(), kRtf.size(), kRtf) == 0)
        path.resize(path.size() - kRtf.size());
    return path + ending;
}

// A CID a reply can name; "" for anything else.
std::string usableParent(const std::string& text) {
    std::string cid = trim(text);
    return replyTagItem(cid).empty() ? std::string() : cid;
}

// One line per value: a line break in a value never splits it.
std::string oneLine(std::string s) {
    std::replace(s.begin(), s.end(), '\r', ' ');
    std::replace(s.begin(), s.end(), '\n', ' ');
    return s;
}

// A tag as it is kept: one line, no comma, never a reserved item; "" when nothing is left.
std::string keptTag(const std::string& tag) { return trim(typedTag(oneLine(tag))); }

std::vector<std::string> keptTags(const std::vector<std::string>& tags) {
    std::vector<std::string> kept;
    for (const std::string& tag : tags)
        if (std::string t = keptTag(tag); !t.empty()) kept.push_back(std::move(t));
    return kept;
}

bool startsWith(const std::string& line, std::string_view key) { return line.compare(0, key.size(), key) == 0; }

// A file of "parent=" and "tags=" lines (ours, and the composer's of earlier versions, which is
// written the same way); other lines are left for whatever wrote them. None when it cannot be read.
std::optional<DraftInfo> readKeyedFile(const std::string& path) {
    bool ok = false;
    const std::string bytes = readPrivateFile(path, &ok);
    if (!ok) return std::nullopt;
    DraftInfo info;
    for (const std::string& line : splitLines(bytes)) {
        if (startsWith(line, kParentKey)) info.parentCid = usableParent(line.substr(kParentKey.size()));
        else if (startsWith(line, kTagsKey)) info.tags = keptTags(typedTags(line.substr(kTagsKey.size())));
    }
    return info;
}

// An earlier version's reply file: the CID on the first line, then one tag a line. One that
// names no usable CID is a plain draft's, tags and all.
std::optional<DraftInfo> readReplyFile(const std::string& path) {
    bool ok = false;
    const std::string bytes = readPrivateFile(path, &ok);
    if (!ok) return std::nullopt;
    const std::vector<std::string> lines = splitLines(bytes);
    if (lines.empty()) return DraftInfo{};
    DraftInfo info;
    info.parentCid = usableParent(lines.front());
    if (info.parentCid.empty()) return DraftInfo{};
    info.tags = keptTags(std::vector<std::string>(lines.begin() + 1, lines.end()));
    return info;
}

}  // namespace

std::string draftInfoPath(const std::string& draftPath) { return besideDraft(draftPath, kInfoEnding); }

DraftInfo readDraftInfo(const std::string& draftPath) {
    const std::string path = draftInfoPath(draftPath);
    // A file of ours that cannot be read now (a locked folder) says nothing; the older files it
    // replaced would say something out of date.
    if (fileExists(path)) return readKeyedFile(path).value_or(DraftInfo{});
    const std::optional<DraftInfo> reply = readReplyFile(besideDraft(draftPath, kReplyEnding));
    const std::optional<DraftInfo> composer = readKeyedFile(besideDraft(draftPath, kComposerEnding));
    DraftInfo info;
    if (reply && !reply->parentCid.empty()) info.parentCid = reply->parentCid;
    else if (composer) info.parentCid = composer->parentCid;
    if (composer) info.tags = composer->tags;
    else if (reply) info.tags = reply->tags;
    return info;
}

Status writeDraftInfo(const std::string& draftPath, const DraftInfo& info) {
    std::string tags;
    for (const std::string& tag : keptTags(info.tags)) tags += (tags.empty() ? "" : ", ") + tag;
    const std::string text = std::string(kParentKey) + oneLine(trim(info.parentCid)) + "\r\n" +
                             std::string(kTagsKey) + tags + "\r\n";
    Status written = writePrivateFile(draftInfoPath(draftPath), text);
    if (written.ok())
        for (const char* ending : {kReplyEnding, kComposerEnding}) (void)deleteFile(besideDraft(draftPath, ending));
    return written;
}

void forgetDraftInfo(const std::string& draftPath) {
    for (const char* ending : {kInfoEnding, kReplyEnding, kComposerEnding})
        (void)deleteFile(besideDraft(draftPath, ending));
}

std::vector<std::string> typedTags(const std::string& typed) {
    std::vector<std::string> tags;
    for (std::string_view item : splitTagItems(typed, true)) {
        const std::string tag(item);
        const bool repeated = std::any_of(tags.begin(), tags.end(),
                                          [&](const std::string& t) { return tagEqualsIgnoringCase(t, tag); });
        if (!tag.empty() && !repeated) tags.push_back(tag);
    }
    return tags;
}

}  // namespace corvada
