#include "drafts/draftreply.h"

#include "drafts/draftslist.h"
#include "posts/replytag.h"
#include "storage/privatefile.h"
#include "storage/textfile.h"

namespace corvada {

std::string draftReplyPath(const std::string& draftPath) {
    constexpr std::string_view kRtf = ".rtf";
    std::string path = draftPath;
    if (path.size() >= kRtf.size() && path.compare(path.size() - kRtf.size(), kRtf.size(), kRtf) == 0)
        path.resize(path.size() - kRtf.size());
    return path + ".reply";
}

DraftReply readDraftReply(const std::string& draftPath) {
    bool ok = false;
    const std::string bytes = readPrivateFile(draftReplyPath(draftPath), &ok);
    if (!ok) return {};
    std::vector<std::string> lines = splitLines(bytes);
    if (lines.empty()) return {};
    DraftReply reply;
    reply.parentCid = trim(lines.front());
    // A damaged file makes a plain draft, never a reference no reader would accept.
    if (replyTagItem(reply.parentCid).empty()) return {};
    for (std::size_t i = 1; i < lines.size(); ++i)
        if (std::string tag = trim(lines[i]); !tag.empty() && !isReservedTagItem(tag)) reply.tags.push_back(tag);
    return reply;
}

Status writeDraftReply(const std::string& draftPath, const DraftReply& reply) {
    std::vector<std::string> lines{reply.parentCid};
    lines.insert(lines.end(), reply.tags.begin(), reply.tags.end());
    return writePrivateFile(draftReplyPath(draftPath), formatDraftsList(lines));
}

void forgetDraftReply(const std::string& draftPath) { (void)deleteFile(draftReplyPath(draftPath)); }

std::string replyTitle(const std::string& parentTitle) { return "Re: " + trim(parentTitle); }

}  // namespace corvada
