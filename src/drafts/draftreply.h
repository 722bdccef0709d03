#pragma once
// What makes a draft a reply: the post it answers and the tags it was started with, kept in a
// small file beside the draft's document (<name>.reply beside <name>.rtf), so the drafts list
// file stays as older versions read it. No widgets.
#include <string>
#include <vector>

#include "storage/status.h"

namespace corvada {

struct DraftReply {
    std::string parentCid;          // "" when the draft answers no post
    std::vector<std::string> tags;  // the answered post's tags, offered when it is published
};

// What a reply draft starts with, from the post it answers.
struct ReplyDraftStart {
    std::string title;              // "Re: <title>"
    std::vector<std::string> tags;  // the answered post's tags as shown
    std::string parentCid;
    std::string quotationRtf;       // the quotation block as RTF, "" when nothing is quoted
};

// The reply file of a draft document: its path with ".rtf" replaced by ".reply".
std::string draftReplyPath(const std::string& draftPath);

// The reply a draft document is; none (an empty parent) when it has no reply file, or the file
// names no CID a reply can carry.
DraftReply readDraftReply(const std::string& draftPath);

// Keeps what the draft answers: the CID on the first line, then one tag a line (each line ends
// in CR LF); replaced atomically.
Status writeDraftReply(const std::string& draftPath, const DraftReply& reply);

// A draft that is deleted answers nothing any more.
void forgetDraftReply(const std::string& draftPath);

// The title a reply starts with: "Re: " and the answered post's title (a reply to a reply says
// "Re: Re: …", so each level stays told apart in a flat list).
std::string replyTitle(const std::string& parentTitle);

}  // namespace corvada
