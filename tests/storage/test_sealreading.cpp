// Reading sealed files quickly: the CRC-32, the Base64 and in-place cipher steps, and the reader
// for our own archive layout, which must turn down anything it is not sure of and leave it to
// the general reader.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include <zlib.h>

#include "storage/base64.h"
#include "storage/error.h"
#include "storage/sealarchive.h"
#include "storage/sealcipher.h"
#include "storage/sealcrc.h"
#include "storage/sealed.h"
#include "support/datalimit.h"

using namespace corvada;

namespace {

// Deterministic pseudo-random bytes: the same n and seed always give the same string, so failures
// can be reproduced.
std::string randomBytes(size_t n, unsigned seed) {
    std::mt19937 gen(seed);
    std::string out(n, '\0');
    for (auto& c : out) c = static_cast<char>(gen() & 0xff);
    return out;
}

// Text that deflates well, like the documents people seal.
std::string document(size_t n) {
    std::string out;
    std::mt19937 gen(7);
    static const char* words[] = {"{\\b forum}", "post", "\\par\n", "sealed ", "draft ", "quib "};
    while (out.size() < n) out += words[gen() % 6];
    out.resize(n);
    return out;
}

std::uint32_t zlibCrc(std::uint32_t crc, const unsigned char* p, size_t n) {
    // The reference CRC. zlib's crc32_z takes a running value to continue from and a size_t
    // length.
    return static_cast<std::uint32_t>(crc32_z(crc, p, n));
}

}  // namespace

TEST(SealCrc, AgreesWithZlibAcrossFoldingBoundariesStartsAndAlignments) {
    const std::string data = randomBytes(70000, 1);
    const auto* p = reinterpret_cast<const unsigned char*>(data.data());
    std::vector<size_t> lengths;
    // Every length from 0 to 200, plus larger ones around 256, 4096 and 64 KiB. This compares
    // lengths on both sides of likely chunk sizes, together with their remainders.
    for (size_t n = 0; n <= 200; ++n) lengths.push_back(n);
    for (size_t n : {255u, 256u, 257u, 1000u, 4096u, 65536u + 13u}) lengths.push_back(n);
    for (size_t n : lengths)
        for (size_t offset : {0u, 1u, 7u})
            for (std::uint32_t start : {0u, 0x12345678u, 0xffffffffu})
                ASSERT_EQ(crc32Of(start, p + offset, n), zlibCrc(start, p + offset, n))
                    << "length " << n << " offset " << offset << " start " << start;
    // Chained calls give the CRC of the whole.
    EXPECT_EQ(crc32Of(crc32Of(0, p, 100), p + 100, 5000), zlibCrc(0, p, 5100));
}

TEST(Base64Lenient, StrayCharactersAnywhereInLongTextAreSkipped) {
    const std::string bytes = randomBytes(300, 2);
    const std::string text = base64::encode(bytes);
    // The untouched text must decode first, so any later failure comes from the inserted
    // characters.
    ASSERT_EQ(base64::decodeLenient(text), bytes);
    for (size_t at = 0; at <= 40; ++at)
        for (const char* stray : {"\n", "*", "\r\n", "\xff"}) {
            std::string damaged = text;
            damaged.insert(at, stray);
            ASSERT_EQ(base64::decodeLenient(damaged), bytes) << "stray at " << at;
        }
    // "=" ends the data wherever it stands, after whole groups of four.
    EXPECT_EQ(base64::decodeLenient(text.substr(0, 64) + "=" + text.substr(64)), bytes.substr(0, 48));
}

TEST(FileCipher, DecryptingInPlaceMatchesDecryptingIntoACopy) {
    const SealKey key("in place");
    for (size_t n : {0u, 1u, 15u, 16u, 17u, 31u, 32u, 33u, 1000u, 65536u + 5u}) {
        // Random bytes stand in as ciphertext. The plaintext need not make sense; the two decrypt
        // paths only have to agree.
        const std::string cipher = randomBytes(n, static_cast<unsigned>(n));
        std::string inPlace = cipher;
        // Decrypts in the string's own buffer. The lengths cover the empty case, partial tails,
        // whole blocks and more than 64 KiB.
        fileDecryptInPlace(key, inPlace);
        EXPECT_EQ(inPlace, fileDecrypt(key, cipher)) << n;
    }
}

namespace {

const std::string kName = "ahaaaa.what";
// A fixed time so every archive here has the same stamp, and a damaged copy differs from the good
// one only where it was changed.
constexpr std::time_t kWhen = 1700000000;

size_t le32At(const std::string& b, size_t at) {
    size_t v = 0;
    // Shifts in bytes at+3 down to at, so the first byte ends up lowest: little-endian.
    for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(b[at + i]);
    return v;
}

void put16At(std::string& b, size_t at, unsigned v) {
    b[at] = static_cast<char>(v & 0xff);
    b[at + 1] = static_cast<char>((v >> 8) & 0xff);
}

// Writes the low 16 bits, then the high 16 bits, each little-endian.
void put32At(std::string& b, size_t at, size_t v) {
    put16At(b, at, static_cast<unsigned>(v & 0xffff));
    put16At(b, at + 2, static_cast<unsigned>((v >> 16) & 0xffff));
}

// Where the records of an archive from buildSingleMemberZip begin.
struct Layout {
    size_t central, end;
    // Assumes the layout buildSingleMemberZip writes: one entry, with no extra field and no data
    // descriptor. The local header is 30 bytes plus the name, followed by the compressed data
    // whose length is at offset 18. The central entry is 46 bytes plus the name. With the 11-byte
    // name and 100 compressed bytes, central = 141 and end = 198.
    explicit Layout(const std::string& zip)
        : central(30 + kName.size() + le32At(zip, 18)), end(central + 46 + kName.size()) {}
};

// Adds `delta` to a 32-bit field in the local header (at `local`) and the central entry.
void addToBoth(std::string& zip, size_t local, long delta) {
    // The layout is read before the change, so the offsets are those of the unchanged archive.
    const Layout at(zip);
    put32At(zip, local, le32At(zip, local) + delta);
    // Each central-entry field sits two bytes later than the same local-header field, because the
    // central entry also holds the version-made-by field. Local 14 (CRC) maps to central 16, and
    // local 22 (size) maps to central 24.
    put32At(zip, at.central + local + 2, le32At(zip, at.central + local + 2) + delta);
}

// The member stored rather than deflated: method, sizes and offsets rewritten to match.
std::string storedArchive(const std::string& plain) {
    std::string zip = buildSingleMemberZip(kName, plain, kWhen);
    const Layout at(zip);
    std::string central = zip.substr(at.central, at.end - at.central);
    std::string end = zip.substr(at.end);
    // Only the local header and the name; the deflated data that followed them is replaced by the
    // plaintext.
    std::string local = zip.substr(0, 30 + kName.size());
    // Method 0 means stored. The CRC and the uncompressed size stay valid because the plaintext is
    // unchanged.
    put16At(local, 8, 0);
    put32At(local, 18, plain.size());
    put16At(central, 10, 0);
    put32At(central, 20, plain.size());
    // Offset 16 of the end record points at the central directory, which now starts after the
    // header and the plain bytes.
    put32At(end, 16, local.size() + plain.size());
    return local + plain + central + end;
}

}  // namespace

TEST(OwnLayoutReader, ReadsWhatWeWriteStoredOrDeflated) {
    struct Case {
        const char* what;
        std::string zip, plain;
    };
    const std::string doc = document(100000);
    const std::vector<Case> cases = {
        {"empty, stored", buildSingleMemberZip(kName, "", kWhen), ""},
        {"one byte, deflated", buildSingleMemberZip(kName, "x", kWhen), "x"},
        {"document, deflated", buildSingleMemberZip(kName, doc, kWhen), doc},
        {"random bytes, deflated", buildSingleMemberZip(kName, randomBytes(5000, 3), kWhen),
         randomBytes(5000, 3)},
        {"document, stored", storedArchive(doc), doc},
    };
    for (const auto& c : cases) {
        std::string fast, general;
        // The own-layout reader and the general reader must return the same plaintext for each
        // archive this code writes.
        EXPECT_TRUE(readOwnLayoutMember(c.zip, kName, &fast)) << c.what;
        EXPECT_EQ(fast, c.plain) << c.what;
        ASSERT_EQ(readAnyZipMember(c.zip, kName, &general), ZipRead::Ok) << c.what;
        EXPECT_EQ(general, c.plain) << c.what;
    }
}

TEST(OwnLayoutReader, TurnsDownAnythingElseAndTheGeneralReaderDecides) {
    const std::string plain = document(3000);
    const std::string good = buildSingleMemberZip(kName, plain, kWhen);
    const Layout at(good);
    struct Case {
        const char* what;
        std::function<void(std::string&)> damage;
        ZipRead expected;
    };
    // Each damage targets one check. The own-layout reader must turn every case down, while the
    // general reader decides for itself. It gives Unreadable for a broken archive, Ok where only
    // fields outside our own layout differ, and NoMember when the name changes.
    const std::vector<Case> cases = {
        {"CRC damaged in both headers", [](std::string& z) { addToBoth(z, 14, 1); },
         ZipRead::Unreadable},
        {"central CRC differs from the local one",
         [&](std::string& z) { z[at.central + 16] ^= 0x40; }, ZipRead::Unreadable},
        {"central method differs from the local one",
         [&](std::string& z) { put16At(z, at.central + 10, 0); }, ZipRead::Unreadable},
        {"recorded size one byte too large", [](std::string& z) { addToBoth(z, 22, 1); },
         ZipRead::Unreadable},
        {"recorded size one byte too small", [](std::string& z) { addToBoth(z, 22, -1); },
         ZipRead::Unreadable},
        {"recorded size absurdly large",
         [](std::string& z) { addToBoth(z, 22, long(kMaxMemberSize) + 1 - long(le32At(z, 22))); },
         ZipRead::Unreadable},
        {"stored, though the data is deflated",
         [&](std::string& z) { put16At(z, 8, 0); put16At(z, at.central + 10, 0); },
         ZipRead::Unreadable},
        {"deflate stream damaged", [](std::string& z) { z[30 + kName.size() + 40] ^= 0x5a; },
         ZipRead::Unreadable},
        {"last byte cut off", [](std::string& z) { z.pop_back(); }, ZipRead::Unreadable},
        {"cut inside the member data", [](std::string& z) { z.resize(z.size() / 2); },
         ZipRead::Unreadable},
        {"central directory offset wrong",
         [&](std::string& z) { put32At(z, at.end + 16, at.central + 1); }, ZipRead::Unreadable},
        {"end record names two entries", [&](std::string& z) { put16At(z, at.end + 10, 2); },
         ZipRead::Unreadable},
        {"an archive comment follows",
         [&](std::string& z) { put16At(z, at.end + 20, 3); z += "abc"; }, ZipRead::Ok},
        // Fields the general reader does not need, but which are not what we write.
        {"made by a Unix host", [&](std::string& z) { put16At(z, at.central + 4, 0x0314); }, ZipRead::Ok},
        {"internal attributes set", [&](std::string& z) { put16At(z, at.central + 36, 1); }, ZipRead::Ok},
        {"external attributes of a Unix file",
         [&](std::string& z) { put32At(z, at.central + 38, 0x81a40000); }, ZipRead::Ok},
        {"another member name", [&](std::string& z) {
             // Changes the name in the local header at byte 30 and in the central entry at byte
             // 46, so both records agree on the other name.
             z[30] = 'b';
             z[at.central + 46] = 'b';
         }, ZipRead::NoMember},
    };
    for (const auto& c : cases) {
        // A fresh copy of the good archive for each case.
        std::string zip = good;
        c.damage(zip);
        std::string untouched = "untouched";
        // The own-layout reader must fail without writing its output.
        EXPECT_FALSE(readOwnLayoutMember(zip, kName, &untouched)) << c.what;
        EXPECT_EQ(untouched, "untouched") << c.what;
        std::string data;
        EXPECT_EQ(readAnyZipMember(zip, kName, &data), c.expected) << c.what;
        std::string combined;
        // readZipMember must give the same result as the general reader in every case.
        EXPECT_EQ(readZipMember(zip, kName, &combined), c.expected) << c.what;
        if (c.expected == ZipRead::Ok) {
            EXPECT_EQ(combined, plain) << c.what;
        }
    }
}

// Attribute bytes that spell a Zip64 end-of-directory locator just before the end record: the
// general reader then reads the archive another way, so our own reader must not read it at all.
TEST(OwnLayoutReader, LeavesAZip64LookalikeToTheGeneralReader) {
    std::string zip = buildSingleMemberZip(kName, document(500), kWhen);
    const Layout at(zip);
    // The end record starts 57 bytes after the central entry. The 20 bytes a Zip64 locator would
    // take therefore begin at central offset 37, inside the attribute fields.
    ASSERT_EQ(at.end - 20, at.central + 37);
    // Writes the locator signature there and leaves the rest of the archive unchanged.
    zip.replace(at.central + 37, 4, "PK\x06\x07");
    std::string fast = "untouched", general, combined;
    EXPECT_FALSE(readOwnLayoutMember(zip, kName, &fast));
    EXPECT_EQ(fast, "untouched");
    // Whatever the general reader makes of the archive, the combined reader must match it.
    const ZipRead expected = readAnyZipMember(zip, kName, &general);
    EXPECT_EQ(readZipMember(zip, kName, &combined), expected);
    EXPECT_EQ(combined, general);
}

// A tiny sealed file whose directory claims a member of 255 MiB: both readers turn it down
// without allocating for the claim (checked in a child whose data segment may grow by 64 MiB).
TEST(SealedFileLimits, ClaimedSizesAreNotAllocated) {
    std::string zip = buildSingleMemberZip(kName, "hello", kWhen);
    // Raises the recorded size of the 5-byte member so that both headers claim 5 + (255 << 20) - 5
    // bytes, which is 255 MiB.
    addToBoth(zip, 22, (255L << 20) - 5);
    const std::string sealed = base64::encode(fileEncrypt(SealKey("pw"), zip));
    // The sealed text stays tiny, so any large allocation could come only from the claimed size.
    ASSERT_LT(sealed.size(), 200u);

    // Runs the unseal with the data segment limited to 64 MiB. The lambda returns true when
    // unsealing is turned down, and the test expects the helper to report an empty string.
    EXPECT_EQ(test::failureUnderDataLimit(64, [&] {
                  std::string plain;
                  return !unsealBytes("pw", sealed, &plain);
              }),
              "");
}

TEST(SealedFileLimits, NothingLargerThanTheMemberLimitIsSealedOrRead) {
    // One byte over the member limit must be refused when sealing.
    const std::string tooLarge(kMaxMemberSize + 1, 'x');
    EXPECT_THROW(sealBytes("pw", tooLarge), Error);
    // Exactly the limit seals and unseals, so the limit is inclusive.
    const std::string largest(kMaxMemberSize, 'x');
    std::string back;
    ASSERT_TRUE(unsealBytes("pw", sealBytes("pw", largest), &back));
    EXPECT_EQ(back, largest);
    // Sealed text beyond what the largest member can give is refused unread.
    EXPECT_FALSE(unsealBytes("pw", std::string(kMaxSealedTextSize + 4, 'A'), &back));
}
