#pragma once
// The local key: 256 random bits that protect the private files of one program folder. It is
// kept wrapped by the member's master passphrase in a small key file under data/ (Argon2id, then
// AES-256-GCM), or by the desktop's Secret Service (storage/keyring.h), and it can be written out
// once as a recovery text to be typed back on another computer.
// No Qt: failures come back as kinds the caller words for the member.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace corvada {

inline constexpr size_t kLocalKeySize = 32;

// The key's bytes live only in this object and are wiped (OPENSSL_cleanse) whenever it is
// dropped or overwritten; copies are explicit.
class LocalKey {
public:
    // A fresh random key from OpenSSL's generator; nullopt only when the generator fails.
    static std::optional<LocalKey> generate();
    // Exactly kLocalKeySize bytes, or nullopt.
    static std::optional<LocalKey> fromBytes(std::string_view bytes);

    LocalKey(const LocalKey& other) = default;
    LocalKey& operator=(const LocalKey& other);
    ~LocalKey();

    const unsigned char* data() const { return bytes_.data(); }
    bool operator==(const LocalKey& other) const;

    // Wipes the key now (a locked session keeps the object but not the key).
    void wipe();

private:
    LocalKey() = default;
    std::array<unsigned char, kLocalKeySize> bytes_{};
};

// How hard the passphrase is to guess: Argon2id's passes and memory (one lane).
struct Argon2Cost {
    uint32_t passes = 3;
    uint32_t memoryKiB = 64 * 1024;
    bool operator==(const Argon2Cost&) const = default;
};

// The least memory a key file is made with, and the time aimed at when choosing the passes.
inline constexpr uint32_t kMinArgon2MemoryKiB = 64 * 1024;
inline constexpr double kArgon2TargetSeconds = 0.5;

// Times one pass over kMinArgon2MemoryKiB on this machine and chooses the passes so one
// unwrapping takes about targetSeconds (never fewer than 1). *secondsPerPass receives the
// measured time when given.
Argon2Cost measureArgon2Cost(double targetSeconds = kArgon2TargetSeconds, double* secondsPerPass = nullptr);

// Derives the 256-bit wrapping key from a passphrase (exposed for the benchmark).
[[nodiscard]] bool deriveWrappingKey(std::string_view passphrase, const std::string& salt, const Argon2Cost& cost,
                       unsigned char out[kLocalKeySize]);

enum class KeyFileProblem {
    None,
    Missing,          // no key file at the path
    Unreadable,       // the file exists but cannot be read
    Damaged,          // not a key file, or cut
    NewerFormat,      // written by a later version of the program
    WrongPassphrase,  // the passphrase does not open it (or the file was altered)
    WriteFailed,      // the new file could not be written (detail tells why); the old one stays
    NoRandom,         // the random generator failed
};

struct [[nodiscard]] KeyFileOutcome {
    KeyFileProblem problem = KeyFileProblem::None;
    std::string detail;  // the system's reason for WriteFailed and Unreadable
    bool ok() const { return problem == KeyFileProblem::None; }
};

// The key file's name under a program folder's data/.
inline constexpr const char* kKeyFileName = "localkey.txt";
inline constexpr int kKeyFileFormat = 1;

// Writes key wrapped by passphrase to path (mode 0600) with a fresh salt, replacing any file
// there whole or not at all.
KeyFileOutcome writeKeyFile(const std::string& path, const LocalKey& key, std::string_view passphrase,
                            const Argon2Cost& cost);

// Unwraps the key file at path. Nothing on disk changes, whatever the outcome.
KeyFileOutcome readKeyFile(const std::string& path, std::string_view passphrase, std::optional<LocalKey>* key);

// Rewraps the key under newPassphrase (fresh salt, the given cost) once oldPassphrase opens it;
// on any failure the file stays as it was.
KeyFileOutcome changeKeyFilePassphrase(const std::string& path, std::string_view oldPassphrase,
                                       std::string_view newPassphrase, const Argon2Cost& cost);

// The recovery text: the key in 14 groups of five characters from an alphabet without look-alike
// letters (0-9, A-Z without I, L, O, U), separated by "-". Each group carries 20 bits and a
// check over its place and bits, so a mistyped character or two swapped groups are found and
// named; the last group checks the whole key.
std::string recoveryText(const LocalKey& key);

enum class RecoveryProblem {
    None,
    WrongLength,  // not 14 groups of five characters (count tells how many characters were read)
    BadCharacter, // a character outside the alphabet (group tells where)
    GroupMistyped,// a group's check fails (group tells which, counted from 1)
    WholeMismatch,// every group reads, but they do not belong together
};

struct [[nodiscard]] RecoveryOutcome {
    RecoveryProblem problem = RecoveryProblem::None;
    int group = 0;
    size_t count = 0;
    bool ok() const { return problem == RecoveryProblem::None; }
};

// Reads a recovery text back: case, spaces and "-" do not matter, and I/L read as 1, O as 0.
RecoveryOutcome keyFromRecoveryText(std::string_view text, std::optional<LocalKey>* key);

}  // namespace corvada
