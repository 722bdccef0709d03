/*
 * Seals bytes for storage, and reverses it. The file form wraps the plain bytes in a single-member
 * ZIP, encrypts it with the file cipher, and writes it as one base64 line. Unsealing reads only
 * that first line, then decrypts and extracts the member. Output files are replaced atomically.
 * The string form is CFB-8 plus base64, with no archive and no CRC.
 */
#include "storage/sealed.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string_view>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "storage/atomicfile.h"
#include "storage/base64.h"
#include "storage/error.h"
#include "storage/sealarchive.h"
#include "storage/sealcipher.h"
#include "storage/textfile.h"

namespace corvada {

namespace {

// The one member every sealed archive holds; unsealing looks it up by this name.
const char kMemberName[] = "ahaaaa.what";

// Cuts at the first LF, then at any CR before it: "abc\r\ndef" gives "abc". Text without either is
// returned whole.
std::string_view firstLine(const std::string& text) {
    std::string_view line(text);
    if (const void* lf = std::memchr(line.data(), '\n', line.size()))
        line = line.substr(0, static_cast<const char*>(lf) - line.data());
    if (const void* cr = std::memchr(line.data(), '\r', line.size()))
        line = line.substr(0, static_cast<const char*>(cr) - line.data());
    return line;
}

[[noreturn]] void failWith(const std::string& what, const std::string& path, int err) {
    throw Error(what + " \"" + path + "\": " + std::strerror(err));
}

// Sealed and unsealed files are replaced whole or not at all; a failure ends the action.
void replaceFileWith(const std::string& path, const std::string& bytes) {
    if (Status s = replaceFileAtomically(path, bytes); !s.ok()) throw Error(s.error());
}

}  // namespace

std::string sealBytes(const std::string& passphrase, const std::string& plain) {
    const std::string archive = buildSingleMemberZip(kMemberName, plain, std::time(nullptr));
    const SealKey key(passphrase);
    return base64::encode(fileEncrypt(key, archive));
}

// Returns false for unreadable input, such as a wrong passphrase. It returns true with *hadMember
// false when a valid archive lacks the member; *plain is then left untouched.
bool unsealBytes(const std::string& passphrase, const std::string& sealedText, std::string* plain,
                 bool* hadMember) {
    if (hadMember) *hadMember = false;
    const std::string_view line = firstLine(sealedText);
    // The length is checked before decoding, so an oversized line is never decoded.
    if (line.size() > kMaxSealedTextSize) return false;
    std::string archive = base64::decodeLenient(line);
    const SealKey key(passphrase);
    fileDecryptInPlace(key, archive);
    std::string member;
    switch (readZipMember(archive, kMemberName, &member)) {
        case ZipRead::Unreadable:
            return false;
        case ZipRead::NoMember:
            return true;
        case ZipRead::Ok:
            break;
    }
    if (hadMember) *hadMember = true;
    *plain = std::move(member);
    return true;
}

void sealFile(const std::string& passphrase, const std::string& plainPath,
              const std::string& sealedPath) {
    bool readOk = false;
    // errno is cleared so that a stale value is not reported; EIO stands in when the read fails
    // without setting it.
    errno = 0;
    const std::string plain = readFileBytes(plainPath, &readOk);
    if (!readOk) failWith("Cannot open file", plainPath, errno != 0 ? errno : EIO);
    sealBytesToFile(passphrase, plain, sealedPath);
}

void sealBytesToFile(const std::string& passphrase, const std::string& plain,
                     const std::string& sealedPath) {
    replaceFileWith(sealedPath, sealBytes(passphrase, plain));
}

void unsealFile(const std::string& passphrase, const std::string& sealedPath,
                const std::string& plainPath) {
    // Larger files are refused without being read. The extra 2 bytes leave room for a trailing CR
    // LF, which firstLine drops.
    bool readOk = static_cast<unsigned long long>(fileSize(sealedPath)) <= kMaxSealedTextSize + 2;
    const std::string sealedText = readOk ? readFileBytes(sealedPath, &readOk) : std::string();
    std::string plain;
    bool hadMember = false;
    // A failed unseal throws nothing; it removes any existing output instead.
    if (!readOk || !unsealBytes(passphrase, sealedText, &plain, &hadMember)) {
        deleteFile(plainPath);
        return;
    }
    // With no member, an existing plain file is left as it is.
    if (hadMember) replaceFileWith(plainPath, plain);
}

void sealOrUnseal(const std::string& mode, const std::string& inPath, const std::string& outPath,
                  const std::string& passphrase) {
    // Any mode other than "-e" unseals.
    if (mode == "-e")
        sealFile(passphrase, inPath, outPath);
    else
        unsealFile(passphrase, inPath, outPath);
}

std::string sealString(const std::string& passphrase, const std::string& text) {
    const SealKey key(passphrase);
    return base64::encode(cfb8Encrypt(key, text));
}

// Derives the key on each call; for many strings, use the SealKey or Cfb8Decrypter overloads.
std::string unsealString(const std::string& passphrase, const std::string& sealed) {
    return unsealString(SealKey(passphrase), sealed);
}

std::string unsealString(const SealKey& key, const std::string& sealed) {
    return cfb8Decrypt(key, base64::decodeGroups(sealed));
}

std::string unsealString(Cfb8Decrypter& decrypter, std::string_view sealed) {
    std::string text = base64::decodeGroups(sealed);
    decrypter.decryptInPlace(text);
    return text;
}

}  // namespace corvada
