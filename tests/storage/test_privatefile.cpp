/*
 * Tests private files sealed with a key held by PrivateKeyVault. While the vault is unlocked,
 * writePrivateFile seals what it writes, and readPrivateFile and readPrivateTextFile open sealed
 * files and also read plain ones, reporting success through an ok flag. The vault state is
 * process-wide, so each test keeps a VaultReset that puts it back to unprotected when the test
 * ends.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>

#include "storage/privatefile.h"
#include "support/tempdir.h"

using namespace corvada;
using namespace corvada::test;

namespace {

const unsigned char kKey[32] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16,
                                17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32};
// Only the first byte is set and the rest are zero, so this key differs from kKey.
const unsigned char kOtherKey[32] = {9};

// Calls setUnprotected on scope exit, also when an ASSERT ends the test early.
struct VaultReset {
    ~VaultReset() { PrivateKeyVault::setUnprotected(); }
};

}  // namespace

TEST(PrivateFile, SealedOnDiskWhileUnlockedAndReadBackWhole) {
    VaultReset reset;
    TempDir dir;
    const std::string path = dir.file("passw.txt");
    const std::string secret = "the forum passphrase\r\nsecond line\0after a NUL";
    PrivateKeyVault::unlock(kKey);
    ASSERT_TRUE(writePrivateFile(path, secret).ok());
    const std::string onDisk = slurp(path);
    // The file starts as sealed data, and the plain word from the secret must not show on disk.
    EXPECT_TRUE(isPrivateSealed(onDisk));
    EXPECT_EQ(onDisk.find("passphrase"), std::string::npos);
    struct stat info {};
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    // A sealed private file is written readable and writable by its owner only.
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    bool ok = false;
    EXPECT_EQ(readPrivateFile(path, &ok), secret);
    EXPECT_TRUE(ok);
    // The text reader also turns CRLF into LF.
    EXPECT_EQ(readPrivateTextFile(path, &ok), "the forum passphrase\nsecond line");
    // Two writings of the same text differ (a fresh nonce each time).
    ASSERT_TRUE(writePrivateFile(path, secret).ok());
    EXPECT_NE(slurp(path), onDisk);
}

TEST(PrivateFile, LockedOrWrongKeyOrAlteredGivesNothing) {
    VaultReset reset;
    TempDir dir;
    const std::string path = dir.file("seen.txt");
    PrivateKeyVault::unlock(kKey);
    ASSERT_TRUE(writePrivateFile(path, "Qm1\nQm2").ok());
    const std::string sealed = slurp(path);

    unsigned char copy[32] = {};
    // While unlocked, copyKey hands out the same 32 bytes that unlock received.
    EXPECT_TRUE(PrivateKeyVault::copyKey(copy));
    EXPECT_EQ(std::string(copy, copy + 32), std::string(kKey, kKey + 32));
    PrivateKeyVault::lock();
    EXPECT_EQ(PrivateKeyVault::state(), PrivacyState::Locked);
    // Once locked, copyKey refuses, and reads and writes fail too.
    EXPECT_FALSE(PrivateKeyVault::copyKey(copy));
    bool ok = true;
    EXPECT_EQ(readPrivateFile(path, &ok), "");
    EXPECT_FALSE(ok);
    EXPECT_FALSE(writePrivateFile(path, "Qm3").ok());
    EXPECT_EQ(slurp(path), sealed) << "a locked folder's file stays as it was";

    PrivateKeyVault::unlock(kOtherKey);
    // A different key cannot open the file, so the read gives an empty string and clears ok.
    EXPECT_EQ(readPrivateFile(path, &ok), "");
    EXPECT_FALSE(ok);

    PrivateKeyVault::unlock(kKey);
    // Flips one bit at three places, just past the magic prefix, in the middle and at the last
    // byte; each altered file must be refused.
    for (size_t at : {kPrivateFileMagic.size() + 2, sealed.size() / 2, sealed.size() - 1}) {
        std::string altered = sealed;
        altered[at] = char(altered[at] ^ 0x20);
        spit(path, altered);
        EXPECT_EQ(readPrivateFile(path, &ok), "") << "byte " << at;
        EXPECT_FALSE(ok) << "byte " << at;
    }
    // Dropping only the last byte must be refused as well.
    spit(path, sealed.substr(0, sealed.size() - 1));
    readPrivateFile(path, &ok);
    EXPECT_FALSE(ok) << "a cut file";
}

TEST(PrivateFile, PlainFilesOfAnUnconvertedFolderReadAsTheyAre) {
    VaultReset reset;
    TempDir dir;
    const std::string path = dir.file("drafts.txt");
    spit(path, "Draft one\r\nDraft two\r\n");
    bool ok = false;
    // A plain file reads the same before and after the vault is unlocked.
    for (bool unlocked : {false, true}) {
        if (unlocked) PrivateKeyVault::unlock(kKey);
        EXPECT_EQ(readPrivateTextFile(path, &ok), "Draft one\nDraft two");
        EXPECT_TRUE(ok);
    }
    PrivateKeyVault::setUnprotected();
    ASSERT_TRUE(writePrivateFile(path, "plain").ok());
    EXPECT_EQ(slurp(path), "plain") << "a folder without a key keeps writing plain files";
    readPrivateFile(dir.file("missing.txt"), &ok);
    // A missing file clears ok.
    EXPECT_FALSE(ok);
}
