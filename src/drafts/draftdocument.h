#pragma once
#include <string>

namespace corvada {

// What a new draft or note starts as: an empty RTF document in the code page and font table
// the program writes, so that an RTF editor opens it as RTF and keeps the formatting typed into
// it (an empty file is opened as plain text by some editors, and saved as such).
std::string newDraftDocument();

// True when a document holds nothing worth keeping: nothing but blanks and control characters,
// exactly what newDraftDocument() wrote, or RTF that shows neither text nor a picture.
bool isEmptyDraft(const std::string& bytes);

}  // namespace corvada
