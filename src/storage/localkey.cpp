/*
 * Keeps a local key in a small text file, sealed with AES-256-GCM under a wrapping key derived
 * from a passphrase by Argon2id, and turns the key to and from a recovery text the member can
 * type. writeKeyFile derives the wrapping key under a fresh salt, seals the key with the header
 * lines as associated data, and writes both; readKeyFile parses the file, rebuilds the same
 * header, and opens the seal, so a changed cost, salt or key line fails the tag check.
 * measureArgon2Cost times one pass to choose how many passes a file gets. Every buffer that held
 * key bytes is a wiping type cleared when it goes out of scope.
 */
#include "storage/localkey.h"

#include <argon2.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <openssl/sha.h>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <cmath>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <vector>

#include "storage/atomicfile.h"
#include "storage/base64.h"

namespace corvada {

namespace {

// Salt, GCM nonce and tag sizes; a sealed key is therefore 12 + kLocalKeySize + 16 bytes, which
// parse and open both demand.
constexpr size_t kSaltSize = 16;
constexpr size_t kNonceSize = 12;
constexpr size_t kTagSize = 16;
// The first word of every key file; parse refuses a file whose first word differs.
constexpr char kMagic[] = "corvada-localkey";
// A key file is a few lines; anything larger is not one.
constexpr std::streamsize kMaxKeyFileSize = 4096;

// Wipes a buffer that held key material when it goes out of scope.
struct Wiped {
    unsigned char bytes[kLocalKeySize]{};
    ~Wiped() { OPENSSL_cleanse(bytes, sizeof bytes); }
};

using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

// AES-256-GCM of the key under the wrapping key, the header lines as associated data.
bool seal(const unsigned char* wrapping, const std::string& header, const LocalKey& key, std::string* out) {
    // A fresh random nonce per seal, so rewriting a key under the same wrapping key never reuses
    // one.
    unsigned char nonce[kNonceSize];
    if (RAND_bytes(nonce, sizeof nonce) != 1) return false;
    CipherContext ctx(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
    unsigned char sealed[kLocalKeySize];
    unsigned char tag[kTagSize];
    int len = 0;
    if (!ctx || EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, wrapping, nonce) != 1 ||
        EVP_EncryptUpdate(ctx.get(), nullptr, &len, reinterpret_cast<const unsigned char*>(header.data()),
                          int(header.size())) != 1 ||
        EVP_EncryptUpdate(ctx.get(), sealed, &len, key.data(), int(kLocalKeySize)) != 1 ||
        EVP_EncryptFinal_ex(ctx.get(), sealed + len, &len) != 1 ||
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, int(kTagSize), tag) != 1)
        return false;
    // The sealed form is nonce, then ciphertext, then tag, in that order; open splits it at the
    // same offsets.
    out->assign(reinterpret_cast<const char*>(nonce), kNonceSize);
    out->append(reinterpret_cast<const char*>(sealed), kLocalKeySize);
    out->append(reinterpret_cast<const char*>(tag), kTagSize);
    return true;
}

// Returns false on a wrong length, a failing OpenSSL step, or a tag that does not match; the
// caller cannot tell a wrong passphrase from altered header or key bytes.
bool open(const unsigned char* wrapping, const std::string& header, const std::string& sealed, Wiped* key) {
    if (sealed.size() != kNonceSize + kLocalKeySize + kTagSize) return false;
    const auto* bytes = reinterpret_cast<const unsigned char*>(sealed.data());
    CipherContext ctx(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
    int len = 0;
    // The tag is the last kTagSize bytes; it must be set before EVP_DecryptFinal_ex, which is
    // where the check happens.
    std::vector<unsigned char> tag(bytes + kNonceSize + kLocalKeySize, bytes + sealed.size());
    return ctx && EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, wrapping, bytes) == 1 &&
           EVP_DecryptUpdate(ctx.get(), nullptr, &len, reinterpret_cast<const unsigned char*>(header.data()),
                             int(header.size())) == 1 &&
           EVP_DecryptUpdate(ctx.get(), key->bytes, &len, bytes + kNonceSize, int(kLocalKeySize)) == 1 &&
           EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, int(kTagSize), tag.data()) == 1 &&
           EVP_DecryptFinal_ex(ctx.get(), key->bytes + len, &len) == 1;
}

// The three lines the seal covers, for example "argon2id 3 65536 1" as the cost line for 3 passes
// of 65536 KiB; the lane count is always 1.
std::string headerOf(const Argon2Cost& cost, const std::string& salt) {
    return std::string(kMagic) + " " + std::to_string(kKeyFileFormat) + "\nargon2id " +
           std::to_string(cost.passes) + " " + std::to_string(cost.memoryKiB) + " 1\nsalt " +
           base64::encode(salt) + "\n";
}

struct ParsedKeyFile {
    Argon2Cost cost;
    std::string salt;
    std::string header;  // the lines the seal covers, exactly as read
    std::string sealed;
};

// Missing only when the open failed with ENOENT; any other failure to open is Unreadable with the
// system's words.
KeyFileOutcome parse(const std::string& path, ParsedKeyFile* parsed) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (errno == ENOENT) return {KeyFileProblem::Missing, {}};
        return {KeyFileProblem::Unreadable, std::strerror(errno)};
    }
    // One byte more than the limit is read, so a file of exactly kMaxKeyFileSize bytes passes and
    // any longer one is Damaged.
    std::string text(size_t(kMaxKeyFileSize) + 1, '\0');
    in.read(text.data(), kMaxKeyFileSize + 1);
    text.resize(size_t(in.gcount()));
    if (text.size() > size_t(kMaxKeyFileSize)) return {KeyFileProblem::Damaged, {}};

    std::istringstream lines(text);
    std::string magic, kind, saltWord, saltText, keyWord, keyText;
    int format = 0;
    uint64_t passes = 0, memory = 0, lanes = 0;
    // Words are read with >>, so any run of whitespace separates them; that is why the header is
    // rebuilt rather than kept as read.
    lines >> magic >> format;
    if (magic != kMagic || format < 1) return {KeyFileProblem::Damaged, {}};
    // A magic that reads but with a format above kKeyFileFormat is NewerFormat, not Damaged, so
    // the caller can say the file is from a later version.
    if (format > kKeyFileFormat) return {KeyFileProblem::NewerFormat, {}};
    lines >> kind >> passes >> memory >> lanes >> saltWord >> saltText >> keyWord >> keyText;
    // Bounds: passes 1 to 1000, memory 8 KiB to 1 GiB, exactly one lane; anything else, or a word
    // missing, is Damaged.
    if (!lines || kind != "argon2id" || lanes != 1 || passes < 1 || passes > 1000 || memory < 8 ||
        memory > 1024u * 1024 || saltWord != "salt" || keyWord != "key")
        return {KeyFileProblem::Damaged, {}};
    parsed->cost = {uint32_t(passes), uint32_t(memory)};
    parsed->salt = base64::decodeGroups(saltText);
    parsed->sealed = base64::decodeGroups(keyText);
    // Base64 that decodes to the wrong number of bytes (salt not 16, sealed key not 60 with a
    // 32-byte key) is Damaged before any Argon2 work is spent.
    if (parsed->salt.size() != kSaltSize || parsed->sealed.size() != kNonceSize + kLocalKeySize + kTagSize)
        return {KeyFileProblem::Damaged, {}};
    parsed->header = headerOf(parsed->cost, parsed->salt);
    // The seal covers the header as written by headerOf: a file whose header lines were spelled
    // another way (extra spaces) reads as altered, which the tag then tells.
    return {};
}

}  // namespace

std::optional<LocalKey> LocalKey::generate() {
    LocalKey key;
    // Yields nothing when the random generator fails, rather than a key of zeros.
    if (RAND_bytes(key.bytes_.data(), int(key.bytes_.size())) != 1) return std::nullopt;
    return key;
}

std::optional<LocalKey> LocalKey::fromBytes(std::string_view bytes) {
    // Only exactly kLocalKeySize bytes make a key; any other length gives nothing.
    if (bytes.size() != kLocalKeySize) return std::nullopt;
    LocalKey key;
    std::memcpy(key.bytes_.data(), bytes.data(), kLocalKeySize);
    return key;
}

LocalKey& LocalKey::operator=(const LocalKey& other) {
    if (this != &other) bytes_ = other.bytes_;
    return *this;
}

LocalKey::~LocalKey() { wipe(); }

void LocalKey::wipe() { OPENSSL_cleanse(bytes_.data(), bytes_.size()); }

bool LocalKey::operator==(const LocalKey& other) const {
    // CRYPTO_memcmp takes the same time whatever bytes differ, so comparing keys does not show
    // where they part.
    return CRYPTO_memcmp(bytes_.data(), other.bytes_.data(), kLocalKeySize) == 0;
}

bool deriveWrappingKey(std::string_view passphrase, const std::string& salt, const Argon2Cost& cost,
                       unsigned char out[kLocalKeySize]) {
    // One lane and a kLocalKeySize-byte output; false when Argon2 refuses the cost or inputs.
    return argon2id_hash_raw(cost.passes, cost.memoryKiB, 1, passphrase.data(), passphrase.size(), salt.data(),
                             salt.size(), out, kLocalKeySize) == ARGON2_OK;
}

Argon2Cost measureArgon2Cost(double targetSeconds, double* secondsPerPass) {
    // The salt is fixed because the derived bytes are only timed and then wiped.
    const std::string salt(kSaltSize, 's');
    Wiped scratch;
    // The thread's processor time, not the clock: the measure should not shrink the cost because
    // another program was busy at that moment. The first run also pays for mapping the memory.
    auto cpuSeconds = [] {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
    };
    // Best of three runs, so a slow first run that maps the memory does not set the cost.
    double best = 1e9;
    for (int run = 0; run < 3; ++run) {
        const double start = cpuSeconds();
        (void)deriveWrappingKey("measure", salt, {1, kMinArgon2MemoryKiB}, scratch.bytes);
        best = std::min(best, cpuSeconds() - start);
    }
    if (secondsPerPass) *secondsPerPass = best;
    // Passes are the target over the time of one pass, rounded: a target of 0.5 s with 0.12 s per
    // pass gives floor(4.17 + 0.5) = 4; the result is clamped to 1..1000 and memory stays at
    // kMinArgon2MemoryKiB.
    const double passes = std::floor(targetSeconds / std::max(best, 1e-6) + 0.5);
    return {uint32_t(std::clamp(passes, 1.0, 1000.0)), kMinArgon2MemoryKiB};
}

KeyFileOutcome writeKeyFile(const std::string& path, const LocalKey& key, std::string_view passphrase,
                            const Argon2Cost& cost) {
    std::string salt(kSaltSize, '\0');
    // A new salt on every write, so rewriting under the same passphrase still gives a different
    // wrapping key.
    if (RAND_bytes(reinterpret_cast<unsigned char*>(salt.data()), int(kSaltSize)) != 1)
        return {KeyFileProblem::NoRandom, {}};
    Wiped wrapping;
    // A failing derivation or seal is also reported as NoRandom, the only problem this function
    // has for a failed crypto step.
    if (!deriveWrappingKey(passphrase, salt, cost, wrapping.bytes)) return {KeyFileProblem::NoRandom, {}};
    const std::string header = headerOf(cost, salt);
    std::string sealed;
    if (!seal(wrapping.bytes, header, key, &sealed)) return {KeyFileProblem::NoRandom, {}};
    // The file is written with mode 0600 as the header lines followed by one "key" line holding
    // the base64 of nonce, ciphertext and tag.
    const Status written = replaceFileAtomically(path, header + "key " + base64::encode(sealed) + "\n", 0600);
    if (!written.ok()) return {KeyFileProblem::WriteFailed, written.error()};
    return {};
}

KeyFileOutcome readKeyFile(const std::string& path, std::string_view passphrase, std::optional<LocalKey>* key) {
    ParsedKeyFile parsed;
    if (KeyFileOutcome read = parse(path, &parsed); !read.ok()) return read;
    Wiped wrapping, opened;
    if (!deriveWrappingKey(passphrase, parsed.salt, parsed.cost, wrapping.bytes))
        return {KeyFileProblem::Damaged, {}};
    // Any failure to open, including a header or key line altered on disk, reads as
    // WrongPassphrase.
    if (!open(wrapping.bytes, parsed.header, parsed.sealed, &opened)) return {KeyFileProblem::WrongPassphrase, {}};
    *key = LocalKey::fromBytes(std::string_view(reinterpret_cast<const char*>(opened.bytes), kLocalKeySize));
    return {};
}

KeyFileOutcome changeKeyFilePassphrase(const std::string& path, std::string_view oldPassphrase,
                                       std::string_view newPassphrase, const Argon2Cost& cost) {
    std::optional<LocalKey> key;
    // The file is only rewritten after the old passphrase opens it; until then every problem of
    // readKeyFile is returned with nothing written.
    if (KeyFileOutcome read = readKeyFile(path, oldPassphrase, &key); !read.ok()) return read;
    // A new salt and the given cost are used, so the cost can change along with the passphrase.
    return writeKeyFile(path, *key, newPassphrase, cost);
}

// --- The recovery text ---

namespace {

constexpr char kAlphabet[] = "0123456789ABCDEFGHJKMNPQRSTVWXYZ";
constexpr int kGroupChars = 5;
constexpr int kDataGroups = 13;  // 13 × 20 bits hold the 256 key bits (and four zero bits)
// 13 groups of key bits, then one group holding the whole-key check.
constexpr int kGroups = kDataGroups + 1;

int symbolOf(char c) {
    // Lower case is read as upper case, so the text may be typed either way; any character left
    // outside the alphabet, U among them, gives -1.
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    if (c == 'I' || c == 'L') c = '1';
    if (c == 'O') c = '0';
    for (int i = 0; i < 32; ++i)
        if (kAlphabet[i] == c) return i;
    return -1;
}

// CRC-5 (x^5 + x^2 + 1) over the group's place and its 20 bits. A polynomial of degree 5 finds
// every error confined to five neighbouring bits, so any one mistyped character; the place
// makes two swapped groups fail too.
uint32_t groupCheck(int place, uint32_t bits20) {
    // The place sits above the 20 data bits, so the same bits in group 3 and group 4 give
    // different checks; the loop feeds all 28 bits, most significant first.
    const uint32_t message = (uint32_t(place) << 20) | bits20;  // 28 bits
    uint32_t crc = 0;
    for (int bit = 27; bit >= 0; --bit) {
        const uint32_t in = (message >> bit) & 1;
        const uint32_t top = (crc >> 4) & 1;
        crc = (crc << 1) & 0x1F;
        // 0x05 is x^2 + 1, the low terms of the polynomial; x^5 is the bit shifted out and masked
        // off by 0x1F.
        if (top ^ in) crc ^= 0x05;
    }
    return crc;
}

uint32_t wholeCheck(const unsigned char* key) {
    unsigned char digest[SHA256_DIGEST_LENGTH];
    SHA256(key, kLocalKeySize, digest);
    // The first 20 bits of SHA-256 of the key: all of digest[0] and digest[1], then the top four
    // bits of digest[2].
    return (uint32_t(digest[0]) << 12) | (uint32_t(digest[1]) << 4) | (uint32_t(digest[2]) >> 4);
}

// Bit i (from the most significant of byte 0) of the key, zero past its end.
uint32_t keyBits(const unsigned char* key, int from, int count) {
    uint32_t value = 0;
    for (int i = from; i < from + count; ++i) {
        // Group 12 covers bits 240 to 259, so its last four bits lie past the 256 key bits and
        // read as zero.
        const int bit = i < int(kLocalKeySize * 8) ? (key[i / 8] >> (7 - i % 8)) & 1 : 0;
        value = (value << 1) | uint32_t(bit);
    }
    return value;
}

}  // namespace

std::string recoveryText(const LocalKey& key) {
    std::string text;
    for (int g = 0; g < kGroups; ++g) {
        // Groups 0 to 12 take 20 key bits each; group 13 carries wholeCheck instead of key bits.
        const uint32_t data = g < kDataGroups ? keyBits(key.data(), g * 20, 20) : wholeCheck(key.data());
        // A 25-bit word, the 20 data bits above a 5-bit check for place g + 1, written as five
        // symbols from the highest 5 bits down; 14 groups joined by '-' make 83 characters.
        const uint32_t word = (data << 5) | groupCheck(g + 1, data);
        if (g > 0) text += '-';
        for (int c = kGroupChars - 1; c >= 0; --c) text += kAlphabet[(word >> (5 * c)) & 0x1F];
    }
    return text;
}

namespace {

// The symbols and words read from a recovery text are the key: wiped however the reading ends.
struct RecoveryScratch {
    std::vector<int> symbols;
    uint32_t words[14] = {};
    ~RecoveryScratch() {
        OPENSSL_cleanse(symbols.data(), symbols.size() * sizeof(int));
        OPENSSL_cleanse(words, sizeof words);
    }
};

}  // namespace

// Reports the first problem found, in this order: a bad character, the wrong number of symbols, a
// group that fails its check, then the whole-key check; *key is set only when all pass.
RecoveryOutcome keyFromRecoveryText(std::string_view text, std::optional<LocalKey>* key) {
    RecoveryScratch scratch;
    std::vector<int>& symbols = scratch.symbols;
    symbols.reserve(text.size());  // never moved, so no copy is left behind unwiped
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // Dashes and whitespace are skipped anywhere, so groups may be split or joined however the
        // member types them.
        if (c == '-' || c == ' ' || c == '\t' || c == '\n' || c == '\r') continue;
        const int symbol = symbolOf(c);
        // The group is counted from the symbols read so far: a bad character after 7 good symbols
        // is reported in group 7 / 5 + 1 = 2.
        if (symbol < 0) return {RecoveryProblem::BadCharacter, int(symbols.size()) / kGroupChars + 1, 0};
        symbols.push_back(symbol);
    }
    // Exactly 14 × 5 = 70 symbols; the count found is returned so the caller can say how many were
    // given.
    if (symbols.size() != size_t(kGroups * kGroupChars)) return {RecoveryProblem::WrongLength, 0, symbols.size()};
    static_assert(kGroups == 14);
    Wiped bytes;
    uint32_t* words = scratch.words;
    for (int g = 0; g < kGroups; ++g) {
        uint32_t word = 0;
        for (int c = 0; c < kGroupChars; ++c) word = (word << 5) | uint32_t(symbols[size_t(g * kGroupChars + c)]);
        // The low 5 bits of each word must equal the check of its upper 20 bits at place g + 1, so
        // two groups typed in swapped order fail here.
        if (groupCheck(g + 1, word >> 5) != (word & 0x1F)) return {RecoveryProblem::GroupMistyped, g + 1, 0};
        words[g] = word >> 5;
    }
    for (int i = 0; i < int(kLocalKeySize * 8); ++i) {
        // The inverse of keyBits: bit i of the key is bit 19 - i % 20 of word i / 20, placed from
        // the most significant bit of each byte.
        const int bit = int((words[i / 20] >> (19 - i % 20)) & 1);
        bytes.bytes[i / 8] = static_cast<unsigned char>(bytes.bytes[i / 8] | (bit << (7 - i % 8)));
    }
    // The four bits past the key are zero in every text we write.
    if ((words[kDataGroups - 1] & 0xF) != 0 || wholeCheck(bytes.bytes) != words[kDataGroups])
        return {RecoveryProblem::WholeMismatch, 0, 0};
    *key = LocalKey::fromBytes(std::string_view(reinterpret_cast<const char*>(bytes.bytes), kLocalKeySize));
    // Reached only when every group check, the four zero bits and the whole-key check all agree.
    return {};
}

}  // namespace corvada
