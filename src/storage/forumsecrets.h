#pragma once
#include <string>

#include "protocol/md5.h"
#include "storage/status.h"

namespace corvada {

// The forum passphrase lives sealed (with the secret-file passphrase setting) in passw.txt, a
// private file (sealed again whole under the local key once the folder has one).

// The text of a forum secret that cannot be read or unsealed.
inline constexpr const char* kCorruptedForumFolder = "Sorry. This forum folder is corrupted";

// Unseals a sealed file and returns its text as readTextFile would; a file that cannot be read
// or unsealed fails with kCorruptedForumFolder; one that is private and cannot be opened now
// (the folder locked) fails saying so.
[[nodiscard]] Result<std::string> readSealedText(const std::string& path);

// Seals text into path with the secret-file passphrase, written as a private file. Throws
// corvada::Error when it cannot be written (also while the folder is locked).
void writeSealedText(const std::string& text, const std::string& path);

// MD5 hex of the forum passphrase (from the forum's passw.txt under programFolder) + salt;
// fails as readSealedText does.
[[nodiscard]] Result<std::string> forumPasswordHash(const std::string& programFolder, const std::string& forumId);

// MD5 hex helpers used by every check value.
using protocol::md5Hex;
std::string md5FileHex(const std::string& path, bool* ok = nullptr);  // read in 1024-byte blocks
std::string passwordHashOf(const std::string& passphrase);            // MD5(passphrase + salt)

}  // namespace corvada
