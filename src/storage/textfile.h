#pragma once
#include <string>

#include "storage/status.h"

namespace corvada {

// Removes every leading and trailing character of code 0 to 32.
std::string trim(const std::string& text);

// Reads a whole text file: lines end at LF, CR LF or CR and are joined with LF; a 0x1A byte
// ends the file; the result is trimmed. Never fails: a missing file gives "".
std::string readTextFile(const std::string& path);

// The same text rules applied to bytes already in memory.
std::string textFromBytes(const std::string& bytes);

// Replaces the file with exactly the text's bytes (no line end added), atomically and durably
// (see replaceFileAtomically). A failure names the file and carries the system's error text.
Status writeTextFile(const std::string& path, const std::string& text);


// Creates a new empty file whose name begins with prefix inside this user's private scratch
// folder (mode 0700; the file 0600) and returns its full path, or "" on failure.
std::string makeTempFile(const std::string& prefix);

// The private scratch folder used by makeTempFile (created on demand).
std::string scratchFolder();

// Small file helpers used all over the program.
bool fileExists(const std::string& path);    // a regular file (or anything not a folder) exists
bool folderExists(const std::string& path);
bool createFolder(const std::string& path);  // single level; false when it fails or exists
bool deleteFile(const std::string& path);    // true when the file is gone afterwards
long long fileSize(const std::string& path); // -1 when missing
std::string readFileBytes(const std::string& path, bool* ok = nullptr);

}  // namespace corvada
