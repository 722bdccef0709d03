#pragma once
#include <string>
#include <vector>

#include <QString>

#include "platform/textsearch.h"

namespace corvada {

// Names of the *.rtf documents in folder (sorted) that contain text: in their raw bytes, or in
// their visible text as our RTF reader decodes it, so accented letters written as escapes and
// words split by formatting are found too. An empty text or a malformed pattern finds nothing.
std::vector<std::string> searchDocuments(const std::string& folder, const std::string& text,
                                         TextSearchOptions options);

// Where a document found by searchDocuments holds the text, for its snippet: in its visible text
// when that has it, else in its bytes, RTF codes and all. at is -1 when neither has it.
struct DocumentMatch {
    QString text;
    qsizetype at = -1;
    qsizetype length = 0;
};
DocumentMatch findInDocument(std::string_view bytes, const TextMatcher& matcher);

}  // namespace corvada
