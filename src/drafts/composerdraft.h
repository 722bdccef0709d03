#pragma once
// A draft written in the composer: its document (RTF, the draft file every other flow reads)
// and what the composer keeps beside it (the tags typed and the post it answers). All reading
// and writing of these files goes through readDraftFile and writeDraftFile.
#include <string>
#include <vector>

#include "storage/status.h"

namespace corvada {

struct ComposerDraft {
    std::string rtf;
    std::string tags;       // as typed: tags separated by commas
    std::string parentCid;  // the post this one answers, kept as given; empty for a new post
};

// Reads a draft file; empty with *ok false when it cannot be read.
std::string readDraftFile(const std::string& path, bool* ok = nullptr);
// Replaces a draft file whole (a kill at any moment leaves the old or the new content).
Status writeDraftFile(const std::string& path, const std::string& bytes);

// Where the tags and parent of the draft at draftPath are kept.
std::string composerNotesPath(const std::string& draftPath);

// Writes the document, then what is kept beside it (unless notesToo is false: they are as the
// last save left them).
Status saveComposerDraft(const std::string& draftPath, const ComposerDraft& draft, bool notesToo = true);
// The draft at draftPath; false when its document cannot be read. A draft written by another
// flow (the external editor) has no tags or parent.
bool loadComposerDraft(const std::string& draftPath, ComposerDraft& draft);
// Removes the document and what is kept beside it.
void removeComposerDraft(const std::string& draftPath);

// The tags typed in the composer: split at commas, blanks around each dropped, empty ones and
// repeats (letter case ignored) left out.
std::vector<std::string> typedTags(const std::string& typed);

}  // namespace corvada
