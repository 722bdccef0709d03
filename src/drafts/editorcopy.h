#pragma once
// The external editor cannot read a sealed draft, so while the folder's key is in memory it works
// on a plaintext copy in the private scratch folder, there only while it runs: when it ends the
// copy is sealed back into the draft and removed. Beside the copy lies a sealed record naming
// the draft, so a copy left by a program that was killed meanwhile is sealed back at the next
// start. No widgets.
#include <string>
#include <vector>

#include "storage/status.h"

namespace corvada {

struct EditorCopy {
    std::string draft;   // the draft or note itself
    std::string copy;    // the plaintext the editor is given
    std::string record;  // beside the copy: which draft it belongs to, sealed
};

// True when drafts go to the editor through a copy: while the key is in memory. A folder
// without a key hands the editor the draft itself (it is plain anyway).
bool editsThroughCopy();

// Writes the record, then the draft's plain bytes into a new copy (mode 0600, named
// edit-XXXXXX.rtf, nothing of the title in its name). Fails with nothing left behind.
Result<EditorCopy> makeEditorCopy(const std::string& draftPath);

// The copy's bytes become the draft (sealed), then the copy and its record go. A copy the
// editor removed leaves the draft as it was. On failure the copy stays, to be sealed back at
// the next start.
Status sealBackEditorCopy(const EditorCopy& copy);

// Every copy in the scratch folder whose record names a document of programFolder (and opens
// with the key in memory) is sealed back and removed; copies of other folders stay. Returns
// the drafts written back; a failure is added to *failures and its copy stays.
std::vector<std::string> sealBackLeftEditorCopies(const std::string& programFolder,
                                                  std::vector<std::string>* failures = nullptr);

}  // namespace corvada
