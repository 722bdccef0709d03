/*
 * Decides where a program folder's local key is kept and gets it back: either in the system
 * keyring, or in a key file under data/ sealed with a passphrase. A small marker file beside it
 * records which of the two was chosen, plus a check value of the key. folderProtection works out
 * the folder's state from the marker and from whether the key file exists. protectFolder, the
 * unlock functions and changePassphrase each start by checking that state. keepKey stores the key
 * first and writes the marker last.
 */
#include "storage/folderprotection.h"

#include <openssl/crypto.h>
#include <openssl/sha.h>

#include <algorithm>
#include <cmath>
#include <sstream>

#include "storage/atomicfile.h"
#include "storage/keyring.h"
#include "storage/textfile.h"

namespace corvada {

namespace {

constexpr char kMarkerMagic[] = "corvada-protection 1";

std::string keyFilePath(const std::string& programFolder) { return programFolder + "data/" + kKeyFileName; }
std::string markerPath(const std::string& programFolder) { return programFolder + "data/" + kProtectionMarkerName; }

// A value that tells whether a key is this folder's without saying anything about the key: the
// first 16 bytes of SHA-256 over a fixed label and the key, in hex.
std::string checkValueOf(const LocalKey& key) {
    static constexpr char kLabel[] = "corvada folder key check";
    std::string input(kLabel);
    input.append(reinterpret_cast<const char*>(key.data()), kLocalKeySize);
    unsigned char digest[SHA256_DIGEST_LENGTH];
    SHA256(reinterpret_cast<const unsigned char*>(input.data()), input.size(), digest);
    // The copy holds the raw key bytes, so it is wiped before the string releases its memory.
    OPENSSL_cleanse(input.data(), input.size());
    static constexpr char kHex[] = "0123456789abcdef";
    std::string hex;
    // Each byte becomes two lowercase hex digits, high half first, so 0xa7 gives "a7" and 16 bytes
    // give 32 characters.
    for (int i = 0; i < 16; ++i) {
        hex += kHex[digest[i] >> 4];
        hex += kHex[digest[i] & 15];
    }
    return hex;
}

// present means the file could be read at all. keyring is set only when the magic, "source" and
// "keyring" all match. check is empty when the marker has no check value, and then the unlock
// functions skip the comparison.
struct Marker {
    bool present = false;
    bool keyring = false;
    std::string check;
};

Marker readMarker(const std::string& programFolder) {
    Marker marker;
    bool ok = false;
    const std::string text = readFileBytes(markerPath(programFolder), &ok);
    if (!ok) return marker;
    std::istringstream lines(text);
    std::string magic, word, source, checkWord;
    std::getline(lines, magic);
    // Expects the text that writeMarker produces: the magic line, then "source <where>" and "check
    // <hex>". The stream reads whole words, so line breaks and extra spaces between them do not
    // matter.
    lines >> word >> source >> checkWord >> marker.check;
    // An unreadable marker still says the folder was protected: asking for the recovery text
    // is safer than starting without a key.
    marker.present = true;
    marker.keyring = magic == kMarkerMagic && word == "source" && source == "keyring";
    if (checkWord != "check") marker.check.clear();
    return marker;
}

Status writeMarker(const std::string& programFolder, bool keyring, const LocalKey& key) {
    const std::string text = std::string(kMarkerMagic) + "\nsource " + (keyring ? "keyring" : "passphrase") +
                             "\ncheck " + checkValueOf(key) + "\n";
    return replaceFileAtomically(markerPath(programFolder), text, 0600);
}

ProtectionOutcome fromKeyFile(const KeyFileOutcome& outcome) {
    switch (outcome.problem) {
    // Missing, Damaged and NewerFormat all collapse into KeyFileDamaged. Only Unreadable and
    // WriteFailed pass their detail text on.
    case KeyFileProblem::None: return {};
    case KeyFileProblem::WrongPassphrase: return {ProtectionProblem::WrongPassphrase, "", {}};
    case KeyFileProblem::Missing:
    case KeyFileProblem::Damaged:
    case KeyFileProblem::NewerFormat: return {ProtectionProblem::KeyFileDamaged, "", {}};
    case KeyFileProblem::Unreadable: return {ProtectionProblem::KeyFileUnreadable, outcome.detail, {}};
    case KeyFileProblem::WriteFailed: return {ProtectionProblem::WriteFailed, outcome.detail, {}};
    case KeyFileProblem::NoRandom: return {ProtectionProblem::NoRandom, "", {}};
    }
    // Reached only for a value outside the listed enumerators, which is treated as damage.
    return {ProtectionProblem::KeyFileDamaged, "", {}};
}

ProtectionOutcome fromKeyring(const KeyringOutcome& outcome) {
    switch (outcome.problem) {
    case KeyringProblem::None: return {};
    case KeyringProblem::Unavailable: return {ProtectionProblem::KeyringUnavailable, outcome.detail, {}};
    case KeyringProblem::NotFound: return {ProtectionProblem::KeyringNotFound, "", {}};
    case KeyringProblem::Damaged: return {ProtectionProblem::KeyringDamaged, "", {}};
    }
    return {ProtectionProblem::KeyringDamaged, "", {}};
}

// Keeps key where home says, the marker written last: until then the folder reads as it did.
ProtectionOutcome keepKey(const std::string& programFolder, const KeyHome& home, const LocalKey& key) {
    const std::string dataFolder = programFolder + "data/";
    // A fresh program folder may not have its data folder yet.
    if (!folderExists(dataFolder) && !createFolder(dataFolder))
        return {ProtectionProblem::WriteFailed, "cannot create the folder " + dataFolder, {}};
    if (home.keyring) {
        // In the keyring branch, the key goes into the keyring first, then the marker is written,
        // then the key file is removed. A failure at any step returns before the later ones, so
        // the marker never names the keyring before the key is in it.
        if (ProtectionOutcome stored = fromKeyring(storeKeyInKeyring(programFolder, key, home.keyringLabel));
            !stored.ok())
            return stored;
        if (Status marked = writeMarker(programFolder, true, key); !marked.ok())
            return {ProtectionProblem::WriteFailed, marked.error(), {}};
        // A key file left from a passphrase would still open the folder's files for anyone
        // who knows the old passphrase.
        deleteFile(keyFilePath(programFolder));
        return {};
    }
    // In the passphrase branch, the key file is sealed with home.passphrase at home.cost before
    // the marker records "passphrase".
    if (ProtectionOutcome written = fromKeyFile(writeKeyFile(keyFilePath(programFolder), key, home.passphrase, home.cost));
        !written.ok())
        return written;
    if (Status marked = writeMarker(programFolder, false, key); !marked.ok())
        return {ProtectionProblem::WriteFailed, marked.error(), {}};
    return {};
}

}  // namespace

FolderProtection folderProtection(const std::string& programFolder) {
    const Marker marker = readMarker(programFolder);
    const bool keyFile = fileExists(keyFilePath(programFolder));
    // With no marker, the key file alone decides: if it exists the folder is Passphrase, otherwise
    // Unprotected. A keyring marker gives Keyring whether or not a key file is there. Any other
    // marker, including one with unreadable magic, gives Passphrase with a key file and
    // KeyFileLost without one.
    if (!marker.present) return keyFile ? FolderProtection::Passphrase : FolderProtection::Unprotected;
    if (marker.keyring) return FolderProtection::Keyring;
    return keyFile ? FolderProtection::Passphrase : FolderProtection::KeyFileLost;
}

ProtectionOutcome protectFolder(const std::string& programFolder, const KeyHome& home, std::optional<LocalKey>* key) {
    // Every state except Unprotected is refused, KeyFileLost included, so a folder whose key can
    // still be recovered is never given a new key.
    if (folderProtection(programFolder) != FolderProtection::Unprotected)
        return {ProtectionProblem::WriteFailed, "the folder " + programFolder + " already has a local key", {}};
    std::optional<LocalKey> fresh = LocalKey::generate();
    if (!fresh) return {ProtectionProblem::NoRandom, "", {}};
    ProtectionOutcome kept = keepKey(programFolder, home, *fresh);
    // *key is filled only on success. On failure the caller's optional is left as it was, and the
    // fresh key is discarded.
    if (kept.ok()) *key = std::move(fresh);
    return kept;
}

ProtectionOutcome unlockWithPassphrase(const std::string& programFolder, std::string_view passphrase,
                                       std::optional<LocalKey>* key) {
    if (folderProtection(programFolder) != FolderProtection::Passphrase)
        return {ProtectionProblem::NotProtected, "", {}};
    return fromKeyFile(readKeyFile(keyFilePath(programFolder), passphrase, key));
}

ProtectionOutcome unlockFromKeyring(const std::string& programFolder, std::optional<LocalKey>* key) {
    if (folderProtection(programFolder) != FolderProtection::Keyring) return {ProtectionProblem::NotProtected, "", {}};
    std::optional<LocalKey> found;
    if (ProtectionOutcome looked = fromKeyring(lookUpKeyInKeyring(programFolder, &found)); !looked.ok()) return looked;
    // The keyring's entry for this path may be another folder's that once lived here.
    const Marker marker = readMarker(programFolder);
    // A marker without a check value accepts whatever key the keyring returns. A mismatch is
    // reported as KeyringNotFound, the same as having no entry at all.
    if (!marker.check.empty() && marker.check != checkValueOf(*found)) return {ProtectionProblem::KeyringNotFound, "", {}};
    *key = std::move(found);
    return {};
}

ProtectionOutcome unlockWithRecoveryText(const std::string& programFolder, std::string_view text, const KeyHome& home,
                                         std::optional<LocalKey>* key) {
    // Works in every protected state, KeyFileLost included, because the key comes from the text
    // rather than from the key file or the keyring.
    if (folderProtection(programFolder) == FolderProtection::Unprotected)
        return {ProtectionProblem::NotProtected, "", {}};
    std::optional<LocalKey> recovered;
    const RecoveryOutcome read = keyFromRecoveryText(text, &recovered);
    // The reader's own outcome is passed in the third field, so its details reach the caller.
    if (!read.ok()) return {ProtectionProblem::RecoveryMistyped, "", read};
    const Marker marker = readMarker(programFolder);
    if (!marker.check.empty() && marker.check != checkValueOf(*recovered))
        return {ProtectionProblem::RecoveryOtherFolder, "", {}};
    // Read before keepKey rewrites the marker; afterwards it would describe the new home instead
    // of the old one.
    const bool wasKeyring = marker.present && marker.keyring;
    // The key is stored again wherever home says, so recovery can also move a folder between the
    // keyring and a passphrase.
    ProtectionOutcome kept = keepKey(programFolder, home, *recovered);
    if (!kept.ok()) return kept;
    // The keyring's old entry is not needed any more once the key lives in a key file.
    if (wasKeyring && !home.keyring) (void)clearKeyFromKeyring(programFolder);
    *key = std::move(recovered);
    return {};
}

ProtectionOutcome changePassphrase(const std::string& programFolder, std::string_view oldPassphrase,
                                   std::string_view newPassphrase, const Argon2Cost& cost) {
    // Only a Passphrase folder has a key file whose passphrase can be changed; the file is
    // resealed at the given cost.
    if (folderProtection(programFolder) != FolderProtection::Passphrase)
        return {ProtectionProblem::NotProtected, "", {}};
    return fromKeyFile(changeKeyFilePassphrase(keyFilePath(programFolder), oldPassphrase, newPassphrase, cost));
}

// Returns 0 below kMinPassphraseLength characters. Otherwise it returns 1, 2 or 3 from an estimate
// of bits: the length times log2 of the combined size of the character classes used.
int passphraseStrength(std::string_view passphrase) {
    // Counted in characters, not bytes: a letter outside ASCII counts once.
    size_t length = 0;
    bool lower = false, upper = false, digit = false, other = false;
    for (const char c : passphrase) {
        const auto u = static_cast<unsigned char>(c);
        // UTF-8 continuation bytes have the form 10xxxxxx and are not counted. Each byte of a
        // non-ASCII letter still marks the other class.
        if ((u & 0xC0) != 0x80) ++length;
        if (u >= 'a' && u <= 'z') lower = true;
        else if (u >= 'A' && u <= 'Z') upper = true;
        else if (u >= '0' && u <= '9') digit = true;
        else other = true;
    }
    if (length < kMinPassphraseLength) return 0;
    const double pool = (lower ? 26 : 0) + (upper ? 26 : 0) + (digit ? 10 : 0) + (other ? 33 : 0);
    // For example, 14 characters made of lowercase letters and digits give a pool of 36, about
    // 5.17 bits each and 72.4 in total, so the result is 2 once the minimum length is met.
    // Swapping one letter for a capital raises the pool to 62, and 14 × 5.95 ≈ 83 gives 3.
    const double bits = double(length) * std::log2(std::max(pool, 2.0));
    return bits < 50 ? 1 : bits < 80 ? 2 : 3;
}

}  // namespace corvada
