#pragma once
#include <string>
#include <vector>

#include "platform/textsearch.h"

namespace corvada {

// Names of the *.rtf documents in folder (sorted) that contain text: in their raw bytes, or in
// their visible text as our RTF reader decodes it, so accented letters written as escapes and
// words split by formatting are found too. An empty text or a malformed pattern finds nothing.
std::vector<std::string> searchDocuments(const std::string& folder, const std::string& text,
                                         TextSearchOptions options);

}  // namespace corvada
