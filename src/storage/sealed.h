#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "storage/sealarchive.h"

namespace corvada {

class SealKey;
class Cfb8Decrypter;

// The longest sealed file read: the Base64 of the largest archive we write (a member of
// kMaxMemberSize, stored in deflate blocks at worst). Longer input is refused unread.
inline constexpr std::uint64_t kMaxSealedTextSize = (kMaxMemberSize + kMaxMemberSize / 8192 + 4096) / 3 * 4;

// Sealed files: one line of Base64 holding the AES-256 "CBC with stream tail" encryption of a
// one-member ZIP archive ("ahaaaa.what"). Built entirely in memory: no plaintext copy or archive
// ever lands in a shared temporary folder.

// Seals the bytes of plainPath into sealedPath. Throws corvada::Error when the plaintext cannot
// be read, is larger than kMaxMemberSize, or the output cannot be written; sealedPath is then
// unchanged.
void sealFile(const std::string& passphrase, const std::string& plainPath,
              const std::string& sealedPath);

// Unseals sealedPath into plainPath. On a missing/unreadable input, a wrong passphrase or
// damaged data, plainPath is deleted (also when it existed) and nothing is raised. When the
// archive has no "ahaaaa.what" member plainPath is left as it was.
void unsealFile(const std::string& passphrase, const std::string& sealedPath,
                const std::string& plainPath);

// Seals bytes held in memory into sealedPath, replacing it only once everything succeeded.
// Throws corvada::Error like sealFile.
void sealBytesToFile(const std::string& passphrase, const std::string& plain,
                     const std::string& sealedPath);

// Mode "-e" seals, every other mode unseals; shows the busy cursor around the work.
void sealOrUnseal(const std::string& mode, const std::string& inPath, const std::string& outPath,
                  const std::string& passphrase);

// Sealed strings: Base64 of the AES-256 CFB-8 encryption.
std::string sealString(const std::string& passphrase, const std::string& text);
std::string unsealString(const std::string& passphrase, const std::string& sealed);
// With a key derived once for many strings of one passphrase (a whole index).
std::string unsealString(const SealKey& key, const std::string& sealed);
// The same for many strings under one key, without copying the sealed text.
std::string unsealString(Cfb8Decrypter& decrypter, std::string_view sealed);

// In-memory forms of the sealed file, used by the two above and by tools.
std::string sealBytes(const std::string& passphrase, const std::string& plain);
// Returns false (and leaves *plain alone) when the data cannot be opened; *hadMember tells
// whether the archive held "ahaaaa.what".
bool unsealBytes(const std::string& passphrase, const std::string& sealedText, std::string* plain,
                 bool* hadMember = nullptr);

}  // namespace corvada
