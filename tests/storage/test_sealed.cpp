/*
 * Checks sealing and unsealing end to end. Sealing puts the plaintext into a single-member ZIP
 * archive named "ahaaaa.what", encrypts it with a key made from the passphrase, and writes one
 * line of Base64; unsealing undoes each step in reverse. Fixed vectors pin the archive bytes, the
 * cipher and the Base64 against independent tools. The file tests cover the archive fields and
 * timestamp, how leniently the sealed text is read, and what failures leave at the output and
 * sealed paths. Further tests cover string sealing, which keeps the text length, and the Base64
 * codec.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <vector>

#include "storage/base64.h"
#include "storage/error.h"
#include "storage/sealarchive.h"
#include "storage/sealcipher.h"
#include "storage/sealed.h"
#include "storage/textfile.h"
#include "support/recordingdialogs.h"
#include "support/tempdir.h"

using namespace corvada;
using corvada::test::slurp;
using corvada::test::spit;
using corvada::test::TempDir;

namespace {

// Turns each pair of hex digits into one byte. The loop needs two characters left, so a trailing
// odd digit is dropped: "abc" gives the single byte 0xab.
std::string fromHex(const std::string& hex) {
    std::string out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        out += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    return out;
}

// Reads a little-endian 16-bit field at byte `at`, the byte order ZIP headers use. Casting through
// unsigned char stops bytes above 0x7f from sign-extending into the result.
unsigned le16(const std::string& b, size_t at) {
    return static_cast<unsigned char>(b[at]) | (static_cast<unsigned char>(b[at + 1]) << 8);
}

// Joins two 16-bit halves into a little-endian 32-bit value. The upper half is widened to unsigned
// long before the 16-bit shift.
unsigned long le32(const std::string& b, size_t at) {
    return le16(b, at) | (static_cast<unsigned long>(le16(b, at + 2)) << 16);
}

// The archive inside a sealed text, decrypted by the file cipher.
std::string archiveOf(const std::string& passphrase, const std::string& sealedText) {
    const SealKey key(passphrase);
    // Decodes the Base64, then decrypts the whole byte string. This gives the raw ZIP bytes that
    // the tests read field by field.
    return fileDecrypt(key, base64::decodeLenient(sealedText));
}

// Builds a time_t from calendar fields through mktime, which reads them as local time. tm_isdst =
// -1 lets mktime decide whether daylight saving applies, so a DOS stamp decoded in summer does not
// come out an hour off.
std::time_t localStamp(int y, int mo, int d, int h, int mi, int s) {
    std::tm tm{};
    tm.tm_year = y - 1900;
    tm.tm_mon = mo - 1;
    tm.tm_mday = d;
    tm.tm_hour = h;
    tm.tm_min = mi;
    tm.tm_sec = s;
    tm.tm_isdst = -1;
    return std::mktime(&tm);
}

// Fixed vectors computed without this code by tests/storage/make_sealed_vectors.py: the
// archive by Python's zipfile (member "ahaaaa.what", local time 2024-05-17 13:45:32, made by
// 2.0 on MS-DOS, attributes 0x20, deflate level 6 or stored when empty), the key with
// hashlib.sha256, the IV, the CBC blocks and the tail's key stream with `openssl enc
// -aes-256-ecb/-aes-256-cbc -nopad`, the Base64 with Python's base64 module.
struct FileVector {
    std::string passphrase;
    std::string plain;
    // The expected archive as hex. It is compared byte for byte with buildSingleMemberZip and also
    // fed to the cipher as input.
    std::string archiveHex;
    // The expected single-line Base64 text of the encrypted archive.
    std::string sealed;
};

const std::vector<FileVector>& fileVectors() {
    // Built once, on first use. The three cases are a deflated member, an empty member that is
    // stored, and an empty passphrase with a 16-byte plaintext.
    static const std::vector<FileVector> v = {
        {"correct horse", "Hello, Corvada!\nThe quick brown fox.",
         "504b0304140000000800b06db1586b451d6a26000000240000000b0000006168616161612e77686174f348"
         "cdc9c9d75170ce2f2a4b4c4954e40ac94855282ccd4cce56482aca2fcf5348cbafd00300504b01021400"
         "140000000800b06db1586b451d6a26000000240000000b00000000000000000020000000000000006168"
         "616161612e77686174504b05060000000001000100390000004f0000000000",
         "YzcHJz96zces7DMJDfxBYlDdsjObcmfp3S+62rW4+rOnEXeefwEIabhGDYHBHAGTq/xyorhJkOvHU6Owk9tVmB"
         "bBgrnken2CDniA1RsCMqs6J6Q1LqLFYFYYkbWh3or1M19kB2mcI1iyLqzaaXo8sBTpULnH0kTIH9a1fEHcjxbE"
         "jjNdFn+2KA0OxN6SOjycveLyKDclyohK+RT2Dos="},
        {"k79mu7pliy$]{?$mujooomh685mt98675?", "",
         "504b0304140000000000b06db1580000000000000000000000000b0000006168616161612e77686174504b"
         "01021400140000000000b06db1580000000000000000000000000b000000000000000000200000000000"
         "00006168616161612e77686174504b0506000000000100010039000000290000000000",
         "ImJWGF5Zuglou6JHAT8jAbx0edAfHEJ5aIaneUn83C5nAor1tja4rIDt3Zb4bvsVtyhOKTNbE6YYt0YdBV2wfL"
         "Q+/c0fK8e3/Hp5q7QlxPGwWkAzgg+D0Fhbuw3N+xa/YvSkzCmEO5lnagRNROGaFwChqRtG+ttY"},
        {"", "0123456789abcdef",
         "504b0304140000000800b06db15833f0c46812000000100000000b0000006168616161612e776861743330"
         "343236313533b7b04c4c4a4e494d0300504b01021400140000000800b06db15833f0c46812000000100000"
         "000b00000000000000000020000000000000006168616161612e77686174504b0506000000000100010039"
         "0000003b0000000000",
         "em2Qin+f3UNUJcXkzVtuZcSI8Ue8zNcxQBWjUDKDKFB5swDXhcX/EebtBRbEiQOEd9t4ylGRgG5a7z/OsIg2Hf"
         "KgIG8RxsMhL7NqnAo7CUKGGmpyEapIBIbn29zN/fUP2W/ofVezh7bCOYhL6XacoTjHK0cXcjq1qPTw8Qsb67BB"
         "vRsJCjy7hLSg"},
    };
    return v;
}

// Python zipfile, two members: "readme.txt" deflated, then "ahaaaa.what" stored holding
// "stored member"; made by 2.0 on Unix.
const char kTwoMemberArchiveHex[] =
    "504b0304140000000800831822507e151c200e0000000c0000000a000000726561646d652e747874cbcb2f51"
    "28c9c82c56c8cf4b0500504b030414000000000083182250f5d358520d0000000d0000000b000000616861616161"
    "2e7768617473746f726564206d656d626572504b01021403140000000800831822507e151c200e0000000c000000"
    "0a0000000000000000000000800100000000726561646d652e747874504b0102140314000000000083182250f5"
    "d358520d0000000d0000000b00000000000000000000008001360000006168616161612e77686174504b050600"
    "00000002000200710000006c0000000000";

// Encrypts given bytes without building an archive first. This lets tests seal hand-made or
// damaged ZIP data that sealFile would never produce.
std::string sealArchive(const std::string& passphrase, const std::string& archive) {
    const SealKey key(passphrase);
    return base64::encode(fileEncrypt(key, archive));
}

}  // namespace

TEST(SealedFileVectors, ArchiveMatchesAnIndependentZipWriter) {
    // The vectors hold the DOS date and time of this local time. Building the time_t from the same
    // local fields keeps the comparison independent of the machine's time zone.
    const std::time_t when = localStamp(2024, 5, 17, 13, 45, 32);
    for (const auto& v : fileVectors())
        EXPECT_EQ(buildSingleMemberZip("ahaaaa.what", v.plain, when), fromHex(v.archiveHex))
            << "plaintext of " << v.plain.size() << " bytes";
}

TEST(SealedFileVectors, CipherAndBase64MatchOpensslBothWays) {
    for (const auto& v : fileVectors()) {
        // The result must equal the reference text exactly, which checks the key, the IV, the CBC
        // blocks and the tail together.
        EXPECT_EQ(sealArchive(v.passphrase, fromHex(v.archiveHex)), v.sealed);
        // Preset so the check on plain shows that unsealBytes overwrote it, including with the
        // empty result of the second vector.
        std::string plain = "untouched";
        // The optional out-flag reports whether the archive held the expected member.
        bool hadMember = false;
        ASSERT_TRUE(unsealBytes(v.passphrase, v.sealed, &plain, &hadMember));
        EXPECT_TRUE(hadMember);
        EXPECT_EQ(plain, v.plain);
    }
}

// Sealed by corvadactl at development time with the passphrase "correct horse"; decrypted
// independently with `openssl enc -d -aes-256-cbc -nopad` plus the tail's key stream from
// `openssl enc -aes-256-ecb -nopad`, it opened with Python's zipfile: one deflated member
// "ahaaaa.what", made by 2.0 on MS-DOS, attributes 0x20, no flags, testzip() clean.
TEST(SealedFileVectors, OurOwnCheckedOutputStillUnseals) {
    const std::string sealed =
        "PwgYvZqVEfFo/nSTT9H1G1elfYH8pLBTAnX6lCIZ6pnEGRIK4gO5vqsRgAf7NubKtGfdH1F0L3fVkHZ1UoiOr1/5"
        "G8YPJmPooPqDKg1ZOYebn4wF+Y7qRoqA7GNaGKrzoQlrb9epKR+lsmpfec/ZHwHXE1eRIPkANc2Sq9Ut3Rxs0Wak"
        "fA/I7V2Iygs7pBMYWzUBQHFK0rmSRqHXw63Hx3vcpw==";
    std::string plain;
    ASSERT_TRUE(unsealBytes("correct horse", sealed, &plain));
    // The expected text contains a two-byte UTF-8 sequence, so non-ASCII bytes must come through
    // unchanged.
    EXPECT_EQ(plain, "Hello from Corvada.\nSecond line with \xc3\xa9.\n");
}

TEST(SealedFile, EmptyPlaintextGivesThe120ByteStoredArchiveAnd160Characters) {
    TempDir dir;
    spit(dir.file("plain"), "");
    sealFile("pw", dir.file("plain"), dir.file("sealed"));
    const std::string sealed = slurp(dir.file("sealed"));
    // An empty plaintext gives 120 bytes: the 30-byte local header plus the 11-byte name ends at
    // 41, the 46-byte central entry plus the name ends at 98, and the 22-byte end record ends at
    // 120. Base64 turns 120 bytes into 120 / 3 * 4 = 160 characters, with no padding.
    EXPECT_EQ(sealed.size(), 160u);
    // The sealed file is a single line with no line break at all, not even a trailing one.
    EXPECT_EQ(sealed.find_first_of("\r\n"), std::string::npos);
    const std::string zip = archiveOf("pw", sealed);
    ASSERT_EQ(zip.size(), 120u);
    // The local header signature sits at offset 0; the fields below use the standard local-header
    // offsets.
    EXPECT_EQ(le32(zip, 0), 0x04034b50ul);
    EXPECT_EQ(le16(zip, 4), 20u);       // version needed
    EXPECT_EQ(le16(zip, 6), 0u);        // flags
    EXPECT_EQ(le16(zip, 8), 0u);        // stored
    EXPECT_EQ(le32(zip, 14), 0ul);      // CRC
    EXPECT_EQ(le32(zip, 18), 0ul);      // compressed size
    EXPECT_EQ(le32(zip, 22), 0ul);      // size
    EXPECT_EQ(zip.substr(30, 11), "ahaaaa.what");
    // The central entry starts right after the 41-byte local header, because the empty stored
    // member adds no data bytes.
    EXPECT_EQ(le32(zip, 41), 0x02014b50ul);
    EXPECT_EQ(le16(zip, 45), 20u);      // made by 2.0, MS-DOS
    // External attributes sit 38 bytes into the central entry; 0x20 is the DOS archive bit.
    EXPECT_EQ(le32(zip, 41 + 38), 0x20ul);  // external attributes
    // The end record starts at 41 + 46 + 11 = 98.
    EXPECT_EQ(le32(zip, 98), 0x06054b50ul);
}

TEST(SealedFile, OneByteIsDeflatedAndStampedWithTheSealingTime) {
    TempDir dir;
    spit(dir.file("plain"), "x");
    // Taken before sealing so the stamp can be compared with the time the sealer ran.
    const std::time_t before = std::time(nullptr);
    sealFile("pw", dir.file("plain"), dir.file("sealed"));
    const std::string zip = archiveOf("pw", slurp(dir.file("sealed")));
    EXPECT_EQ(le16(zip, 8), 8u);  // deflated
    // One byte deflates to more than one byte. The test expects the member to stay deflated rather
    // than fall back to stored.
    EXPECT_GT(le32(zip, 18), 1ul);  // although it grew
    EXPECT_EQ(le32(zip, 22), 1ul);
    EXPECT_EQ(le16(zip, 6), 0u);    // no data descriptor
    // The DOS stamp is local time with two-second resolution.
    const unsigned t = le16(zip, 10), d = le16(zip, 12);
    // Decodes the DOS date and time back to a local time_t. The date holds the years since 1980 in
    // bits 9-15, the month in 5-8 and the day in 0-4. The time holds the hours in 11-15, the
    // minutes in 5-10 and the halved seconds in 0-4.
    const std::time_t stamped = localStamp(1980 + (d >> 9), (d >> 5) & 15, d & 31, t >> 11,
                                           (t >> 5) & 63, (t & 31) * 2);
    // Four seconds cover the halving of the seconds and the time that sealing took.
    EXPECT_LE(std::llabs(static_cast<long long>(stamped - before)), 4);
}

TEST(FileCipher, KeepsTheLengthAndRoundTripsAcrossBlockBoundaries) {
    const SealKey key("pass");
    // Lengths on both sides of the 16-byte block size, plus larger sizes on both sides of 8192.
    for (size_t n : {0, 1, 15, 16, 17, 31, 32, 33, 8192, 8193, 20000}) {
        std::string plain(n, '\0');
        // A varying pattern so that blocks differ from each other; i * 7 + 3 wraps through char.
        for (size_t i = 0; i < n; ++i) plain[i] = static_cast<char>(i * 7 + 3);
        const std::string cipher = fileEncrypt(key, plain);
        EXPECT_EQ(cipher.size(), n);  // no padding block, no padded tail
        EXPECT_EQ(fileDecrypt(key, cipher), plain) << n;
        // An empty ciphertext equals an empty plaintext, so the inequality is checked only when n
        // > 0.
        if (n > 0) {
            EXPECT_NE(cipher, plain);
        }
    }
}

TEST(SealedFile, LargeBinaryFileRoundTrips) {
    TempDir dir;
    // 300001 bytes is not a multiple of 16, so the data ends in a partial block.
    std::string data(300001, '\0');
    unsigned x = 12345;
    // A linear congruential sequence, keeping only its top byte, gives reproducible data that
    // deflates poorly.
    for (auto& c : data) c = static_cast<char>((x = x * 1103515245u + 12345u) >> 24);
    spit(dir.file("plain"), data);
    sealFile("pw", dir.file("plain"), dir.file("sealed"));
    unsealFile("pw", dir.file("sealed"), dir.file("out"));
    EXPECT_EQ(slurp(dir.file("out")), data);
}

TEST(SealedFile, OnlyTheFirstLineCountsAndStrayCharactersAreSkipped) {
    const FileVector& v = fileVectors()[0];
    std::string spaced = v.sealed;
    // Inserts a space, a tab and an asterisk inside the Base64 text. None of them is a Base64
    // letter, so decoding skips them.
    spaced.insert(10, " \t*");
    // Each variant adds text after a CR, an LF or a '=', or inside the data. The last variant
    // drops the final character and appends '=' and four letters, which are then ignored. Every
    // variant must unseal to the vector's plaintext.
    const std::string variants[] = {
        v.sealed + "\r\n", v.sealed + "\nsecond line", v.sealed + "\rAAAA", spaced,
        v.sealed.substr(0, v.sealed.size() - 1) + "=AAAA",  // "=" ends the data
    };
    for (const auto& text : variants) {
        std::string plain;
        ASSERT_TRUE(unsealBytes(v.passphrase, text, &plain)) << text;
        EXPECT_EQ(plain, v.plain);
    }
}

TEST(SealedFile, FailedUnsealLeavesNoOutputAndRaisesNothing) {
    TempDir dir;
    // Records any dialog the code would show; the test ends by requiring that there were none.
    test::RecordingDialogs dialogs;
    spit(dir.file("sealed"), fileVectors()[0].sealed);
    spit(dir.file("empty"), "");
    spit(dir.file("garbage"), "this is not a sealed file");
    struct Case {
        const char* name;
        std::string passphrase;
        std::string sealedPath;
    } cases[] = {
        {"wrong passphrase", "correct horse!", dir.file("sealed")},
        {"missing sealed file", "correct horse", dir.file("missing")},
        {"empty sealed file", "correct horse", dir.file("empty")},
        {"not an archive", "correct horse", dir.file("garbage")},
        {"sealed path is a folder", "correct horse", dir.path()},
    };
    for (const auto& c : cases) {
        // Refilled before each case, so each case must itself remove an existing output file.
        spit(dir.file("out"), "existing content");
        EXPECT_NO_THROW(unsealFile(c.passphrase, c.sealedPath, dir.file("out"))) << c.name;
        // A failed unseal deletes the output rather than leaving the old or partial content in
        // place.
        EXPECT_FALSE(fileExists(dir.file("out"))) << c.name;
    }
    EXPECT_TRUE(dialogs.shown.empty());
}

TEST(SealedFile, DamagedMemberFailsItsCrcCheck) {
    std::string zip = fromHex(kTwoMemberArchiveHex);
    // The second member is stored, so its plaintext appears literally in the archive and can be
    // found and changed.
    const size_t data = zip.find("stored member");
    ASSERT_NE(data, std::string::npos);
    // Changing one byte keeps every size and offset valid, so only the CRC comparison can reject
    // the member.
    zip[data] = 'S';
    std::string plain;
    // The damaged archive is sealed directly, without the archive writer, which would compute a
    // fresh CRC.
    EXPECT_FALSE(unsealBytes("pw", sealArchive("pw", zip), &plain));
}

TEST(SealedFile, ReadsAStoredMemberBesideOthers) {
    TempDir dir;
    spit(dir.file("sealed"), sealArchive("pw", fromHex(kTwoMemberArchiveHex)));
    unsealFile("pw", dir.file("sealed"), dir.file("out"));
    // Only the member named ahaaaa.what is written out, even though a deflated member comes before
    // it.
    EXPECT_EQ(slurp(dir.file("out")), "stored member");
    // Other members are not extracted beside the output.
    EXPECT_FALSE(fileExists(dir.file("readme.txt")));
}

TEST(SealedFile, UnsealedOutputKeepsThePermissionsOfAScratchFile) {
    TempDir dir;
    spit(dir.file("sealed"), sealBytes("pw", "secret"));
    // makeTempFile creates the file with mode 0600, as the test in test_textfile.cpp checks.
    const std::string scratch = makeTempFile("aa");
    ASSERT_FALSE(scratch.empty());
    unsealFile("pw", dir.file("sealed"), scratch);
    EXPECT_EQ(slurp(scratch), "secret");
    struct stat st {};
    ASSERT_EQ(stat(scratch.c_str(), &st), 0);
    // Unsealing into an existing file must leave its mode at 0600, keeping the plaintext
    // unreadable by other users.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    deleteFile(scratch);
}

TEST(SealedFile, ArchiveWithoutTheMemberLeavesTheOutputAsItWas) {
    TempDir dir;
    // The archive's only member has a different name, so the reader finds no member.
    const std::string zip = buildSingleMemberZip("other.what", "abc", std::time(nullptr));
    spit(dir.file("sealed"), sealArchive("pw", zip));
    spit(dir.file("out"), "");
    unsealFile("pw", dir.file("sealed"), dir.file("out"));
    // Unlike the failures above, a missing member leaves the output file in place.
    EXPECT_TRUE(fileExists(dir.file("out")));
    EXPECT_EQ(slurp(dir.file("out")), "");
    spit(dir.file("out2"), "kept");
    // A non-empty output keeps its content too, showing that nothing is written.
    unsealFile("pw", dir.file("sealed"), dir.file("out2"));
    EXPECT_EQ(slurp(dir.file("out2")), "kept");
}

TEST(SealedFile, FailedSealRaisesAndLeavesTheSealedPathUnchanged) {
    TempDir dir;
    spit(dir.file("sealed"), "previous");
    // A missing plaintext, a folder given as the plaintext, and a sealed path inside a missing
    // folder each raise Error.
    EXPECT_THROW(sealFile("pw", dir.file("missing"), dir.file("sealed")), Error);
    // The previous sealed content is still there after the failed seal.
    EXPECT_EQ(slurp(dir.file("sealed")), "previous");
    EXPECT_THROW(sealFile("pw", dir.path(), dir.file("sealed")), Error);  // a folder
    EXPECT_EQ(slurp(dir.file("sealed")), "previous");
    spit(dir.file("plain"), "abc");
    EXPECT_THROW(sealFile("pw", dir.file("plain"), dir.file("no-folder/sealed")), Error);
    // Nothing but the files made here is left in the folder.
    size_t entries = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir.path())) (void)e, ++entries;
    // Only "sealed" and "plain" remain, so the failed seals left no temporary file beside the
    // destination.
    EXPECT_EQ(entries, 2u);
}

TEST(SealedFile, SealReplacesAnExistingFileAndWritesNothingToTheScratchFolder) {
    TempDir dir, scratch;
    // Points the scratch folder at an empty directory, so any file written there would show up
    // afterwards.
    setenv("TMPDIR", scratch.path().c_str(), 1);
    spit(dir.file("plain"), "secret plaintext");
    // This text is longer than the new sealed text will be. The round trip below therefore checks
    // that the file was replaced completely and not overwritten in part.
    spit(dir.file("sealed"), "an older and much longer sealed text than the new one will be...");
    sealFile("pw", dir.file("plain"), dir.file("sealed"));
    unsealFile("pw", dir.file("sealed"), dir.file("out"));
    EXPECT_EQ(slurp(dir.file("out")), "secret plaintext");
    // Neither sealing nor unsealing leaves anything in the scratch folder.
    EXPECT_TRUE(std::filesystem::is_empty(scratch.path()));
    // Restores the environment so later tests use the normal scratch folder.
    unsetenv("TMPDIR");
}

TEST(SealOrUnseal, ModeIsExact) {
    TempDir dir;
    spit(dir.file("plain"), "text");
    // Only the exact string "-e" seals; the lines below show that any other mode string unseals.
    sealOrUnseal("-e", dir.file("plain"), dir.file("sealed"), "pw");
    sealOrUnseal("-d", dir.file("sealed"), dir.file("out"), "pw");
    EXPECT_EQ(slurp(dir.file("out")), "text");
    // "-E" is not "-e": it unseals, which fails on a plaintext input and removes the output.
    sealOrUnseal("-E", dir.file("plain"), dir.file("out"), "pw");
    EXPECT_FALSE(fileExists(dir.file("out")));
    EXPECT_TRUE(fileExists(dir.file("plain")));
    // Sealing a missing input raises Error, whereas the failed unseal above raised nothing.
    EXPECT_THROW(sealOrUnseal("-e", dir.file("missing"), dir.file("sealed"), "pw"), Error);
}

// Sealed-string vectors from tests/storage/make_sealed_vectors.py: `openssl enc -aes-256-cfb8`
// with K = SHA-256(passphrase) and IV = `openssl enc -aes-256-ecb -nopad` of 16 zero bytes.
TEST(SealedString, MatchesOpensslCfb8Vectors) {
    struct Case {
        std::string passphrase, text, sealed;
    } cases[] = {
        {"correct horse", "Tags: news, \xc3\xa9t\xc3\xa9", "xUnHDK/wAb4wu6l9xtFWSv4="},
        {"", "hello", "1WS8Zd4="},
    };
    for (const auto& c : cases) {
        // Sealing is deterministic, so the fixed expected text can be compared directly.
        EXPECT_EQ(sealString(c.passphrase, c.text), c.sealed);
        EXPECT_EQ(unsealString(c.passphrase, c.sealed), c.text);
    }
}

TEST(SealedString, LengthsPaddingAndDeterminism) {
    // Empty text gives empty text in both directions.
    EXPECT_EQ(sealString("pw", ""), "");
    EXPECT_EQ(unsealString("pw", ""), "");
    const std::string five = sealString("pw", "12345");
    // Five bytes need two Base64 groups, 4 * ((5 + 2) / 3) = 8 characters. The second group covers
    // two bytes and so ends in exactly one '='.
    EXPECT_EQ(five.size(), 8u);
    EXPECT_EQ(five.back(), '=');
    EXPECT_NE(five[6], '=');
    // The same passphrase and text give the same result each time, so no random value enters it.
    EXPECT_EQ(sealString("pw", "12345"), five);
    for (size_t n = 1; n <= 10; ++n)
        EXPECT_EQ(sealString("pw", std::string(n, 'a')).size(), 4 * ((n + 2) / 3));
}

TEST(SealedString, OnlyWholeGroupsOfFourAreDecoded) {
    const std::string sealed = sealString("pw", "abcdef");  // 8 characters
    // Seven characters hold one whole group of four, which decodes to three bytes; the remaining
    // three characters are dropped.
    EXPECT_EQ(unsealString("pw", sealed.substr(0, 7)), "abc");
    // Fewer than four characters form no whole group, so the result is empty.
    EXPECT_EQ(unsealString("pw", sealed.substr(0, 3)), "");
    const std::string two = sealString("pw", "ab");  // "xxx="
    // The two characters after the padded group form an incomplete group and are ignored.
    EXPECT_EQ(unsealString("pw", two + "zz"), "ab");
}

TEST(SealedString, WrongPassphraseGivesSameLengthDifferentText) {
    const std::string text = "A title of some length";
    // CFB8 with the wrong key still decrypts byte by byte, so the length is kept and no error
    // arises.
    const std::string wrong = unsealString("pw2", sealString("pw", text));
    EXPECT_EQ(wrong.size(), text.size());
    EXPECT_NE(wrong, text);
}

TEST(Base64, EncodesWithPaddingAndDecodesLeniently) {
    struct Case {
        std::string bytes, text;
    } cases[] = {{"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"},
                 {"foob", "Zm9vYg=="}, {std::string("\xff\xfe\x00", 3), "//4A"}};
    // Each case checks encode and both decoders, which must agree on well-formed padded text,
    // including a zero byte.
    for (const auto& c : cases) {
        EXPECT_EQ(base64::encode(c.bytes), c.text);
        EXPECT_EQ(base64::decodeLenient(c.text), c.bytes);
        EXPECT_EQ(base64::decodeGroups(c.text), c.bytes);
    }
    // The newline, space and '-' are skipped. The last two letters form a partial group that still
    // gives one byte.
    EXPECT_EQ(base64::decodeLenient("Zm\n9v -Yg"), "foob");  // partial last group still counts
    // '=' stops decoding, so the group after it is not read.
    EXPECT_EQ(base64::decodeLenient("Zm9v=Zm9v"), "foo");
    // A single letter carries only six bits, too few for a byte.
    EXPECT_EQ(base64::decodeLenient("Z"), "");
}
