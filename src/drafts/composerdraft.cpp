/*
 * Saves, loads and removes a composer draft. The document goes through the private-file reader and
 * writer, and its tags and parent go through the draft info file. Tags are a comma-separated
 * string here and a list in the info file.
 */
#include "drafts/composerdraft.h"

#include <utility>

#include "storage/privatefile.h"
#include "storage/textfile.h"

namespace corvada {

std::string readDraftFile(const std::string& path, bool* ok) {
    return readPrivateFile(path, ok);
}

Status writeDraftFile(const std::string& path, const std::string& bytes) {
    return writePrivateFile(path, bytes);
}

Status saveComposerDraft(const std::string& draftPath, const ComposerDraft& draft, bool notesToo) {
    Status written = writeDraftFile(draftPath, draft.rtf);
    // A failed document write leaves the info untouched; with notesToo false, the info keeps what
    // the last save wrote.
    if (!written.ok() || !notesToo) return written;
    return writeDraftInfo(draftPath, {draft.parentCid, typedTags(draft.tags)});
}

bool loadComposerDraft(const std::string& draftPath, ComposerDraft& draft) {
    bool ok = false;
    std::string rtf = readDraftFile(draftPath, &ok);
    if (!ok) return false;
    const DraftInfo info = readDraftInfo(draftPath);
    // Reset first, so no field of what draft held before survives the load.
    draft = ComposerDraft{};
    draft.rtf = std::move(rtf);
    draft.parentCid = info.parentCid;
    // Joined with ", ": the tags a and b become "a, b", which typedTags splits back.
    for (const std::string& tag : info.tags) draft.tags += (draft.tags.empty() ? "" : ", ") + tag;
    return true;
}

void removeComposerDraft(const std::string& draftPath) {
    deleteFile(draftPath);
    // Removes the info in every form kept beside the document, including the older files.
    forgetDraftInfo(draftPath);
}

}  // namespace corvada
