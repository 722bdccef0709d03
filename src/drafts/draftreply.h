#pragma once
// How a reply draft starts: its title and what it takes from the post it answers. What the
// draft then carries (the parent and its tags) is kept by drafts/draftinfo. No widgets.
#include <string>
#include <vector>

namespace corvada {

// What a reply draft starts with, from the post it answers.
struct ReplyDraftStart {
    std::string title;              // "Re: <title>"
    std::vector<std::string> tags;  // the answered post's tags as shown
    std::string parentCid;
    std::string quotationRtf;       // the quotation block as RTF, "" when nothing is quoted
};

// The title a reply starts with: "Re: " and the answered post's title (a reply to a reply says
// "Re: Re: …", so each level stays told apart in a flat list).
std::string replyTitle(const std::string& parentTitle);

}  // namespace corvada
