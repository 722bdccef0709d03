#pragma once
// Private files: everything under data/ that only the member may read (forum passphrases,
// credential texts, drafts and notes, kept titles, read marks) is written sealed under the local
// key once the program folder has one, and read back through the same two functions. A file
// written before the folder was protected is plain and is read as it is until the folder's
// conversion seals it.
//
// The key is held once per process (PrivateKeyVault): the window or corvadactl puts it there
// after unlocking and takes it away on lock; every reader and writer, on any thread, asks it.
// No Qt.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "storage/status.h"

namespace corvada {

enum class PrivacyState {
    Unprotected,  // the folder has no local key (yet): private files are written plain
    Locked,       // the folder has a key, not in memory: private files can be neither read nor written
    Unlocked,     // the key is in memory: private files are sealed and opened
};

class PrivateKeyVault {
public:
    static constexpr size_t kKeySize = 32;
    // Keeps a copy of the 32 key bytes (a subkey for files is derived from them) and becomes
    // Unlocked.
    static void unlock(const unsigned char* key);
    // Wipes the key from memory and becomes Locked.
    static void lock();
    // Back to a folder without a key (wipes any key); the state a process starts in.
    static void setUnprotected();
    static PrivacyState state();
    // Copies the key to out (kKeySize bytes) while Unlocked; false otherwise. For the holders
    // of keys derived from it (the search index's sealed pages); wipe the copy after use.
    static bool copyKey(unsigned char* out);
};

// Sealed private files begin with these bytes; a nonce, the sealed bytes and the tag follow.
inline constexpr std::string_view kPrivateFileMagic = "CVDPRIV1";

// What sealing adds to a file's length: the magic, the nonce and the tag.
inline constexpr size_t kPrivateFileOverhead = kPrivateFileMagic.size() + 12 + 16;

bool isPrivateSealed(std::string_view bytes);

// AES-256-GCM under the files' subkey of key (32 bytes), the magic as associated data.
std::optional<std::string> sealPrivateBytes(const unsigned char* key, std::string_view plain);
// nullopt when the bytes are not a sealed private file or do not open under key.
std::optional<std::string> openPrivateBytes(const unsigned char* key, std::string_view sealed);

// The file's bytes: opened with the vault's key when sealed, as they are when plain. *ok is
// false (and "" returned) when the file is missing or unreadable, sealed while the vault holds
// no key, or altered.
std::string readPrivateFile(const std::string& path, bool* ok = nullptr);
// The same, then the text rules of readTextFile (line ends joined with LF, trimmed).
std::string readPrivateTextFile(const std::string& path, bool* ok = nullptr);

// For readers that read a file's bytes themselves (many files on threads): replaces sealed
// bytes with what they hold, opened with the vault's key, and leaves plain bytes alone. False
// (bytes emptied) when they are sealed and cannot be opened now.
bool openPrivateInPlace(std::string& bytes);

// Why a read of path just failed, in words that name the file: missing or unreadable, sealed
// while the program folder is locked, or sealed under another key (or altered).
std::string privateReadError(const std::string& path);

// Replaces the file atomically (replaceFileAtomically, mode 0600 for a new file): sealed when
// the vault is Unlocked, plain when Unprotected; refused, with the file unchanged, when Locked.
Status writePrivateFile(const std::string& path, std::string_view bytes);

}  // namespace corvada
