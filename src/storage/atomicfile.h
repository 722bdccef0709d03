#pragma once
// Replacing a file so that a crash, a full disk or an I/O error never leaves it empty or cut.
#include <string>
#include <string_view>

#include "storage/status.h"

namespace corvada {

// Replaces path with exactly bytes: the bytes go to a private sibling in the same folder (with
// the old file's permission bits, or newFileMode narrowed by the umask for a new file), which is
// flushed to disk,
// renamed over path, and the folder flushed too. On any failure path keeps its old content
// whole, no sibling is left behind, and the error text names the file and the system's reason.
Status replaceFileAtomically(const std::string& path, std::string_view bytes,
                             unsigned newFileMode = 0666);

// Whether path is the sibling of a replacement whose process died before renaming it (killed,
// or the machine stopped): such a file is never read and may be removed.
bool isAbandonedSibling(const std::string& path);

// Renames a file already on disk over another name in the same folder: the file is flushed to
// disk first and the folder after, so the new name and what it holds survive a power cut. On
// failure both files stay as they were.
Status moveFileDurably(const std::string& from, const std::string& to);

}  // namespace corvada
