#pragma once
// A draft written in the composer: its document (RTF, the draft file every other flow reads)
// and what the draft carries beside it (the tags typed and the post it answers, see draftinfo).
// The document is read and written through readDraftFile and writeDraftFile.
#include <string>
#include <vector>

#include "drafts/draftinfo.h"
#include "storage/status.h"

namespace corvada {

struct ComposerDraft {
    std::string rtf;
    std::string tags;       // as typed: tags separated by commas
    std::string parentCid;  // the post this one answers; empty for a new post
};

// Reads a draft file; empty with *ok false when it cannot be read.
std::string readDraftFile(const std::string& path, bool* ok = nullptr);
// Replaces a draft file whole (a kill at any moment leaves the old or the new content).
Status writeDraftFile(const std::string& path, const std::string& bytes);

// Writes the document, then its tags and parent (unless notesToo is false: they are as the last
// save left them).
Status saveComposerDraft(const std::string& draftPath, const ComposerDraft& draft, bool notesToo = true);
// The draft at draftPath; false when its document cannot be read. A draft written in the
// external editor alone has no tags or parent; one started by Reply or Quote has the answered
// post's.
bool loadComposerDraft(const std::string& draftPath, ComposerDraft& draft);
// Removes the document and what it carries beside it.
void removeComposerDraft(const std::string& draftPath);

}  // namespace corvada
