#pragma once
#include <string>

namespace corvada {

// The tip shown in the post view when a forum has just been opened in Drafts mode.
const std::string& draftsTipRtf();

// The note shown when the sample forum is opened.
inline constexpr const char* kSampleForumId = "TheZanyJournal";
std::string sampleForumMessage();

}  // namespace corvada
