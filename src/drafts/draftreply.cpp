/*
 * Builds a reply's title: "Re: " before the answered post's trimmed title.
 */
#include "drafts/draftreply.h"

#include "storage/textfile.h"

namespace corvada {

std::string replyTitle(const std::string& parentTitle) { return "Re: " + trim(parentTitle); }

}  // namespace corvada
