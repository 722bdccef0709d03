/*
 * Exercises the sealed per-forum passphrase files and the hashes taken from them. md5Hex and
 * md5FileHex give hex digests, writeSealedText and readSealedText seal and open text with the
 * configured secret-file passphrase, and forumPasswordHash reads a forum folder's passw.txt and
 * hashes its text with the configured salt. Every test keeps a RecordingDialogs so it can check
 * that failures come back as values carrying the corrupted-folder text and show no dialog. The
 * configuration test resets to defaultConfig at its end, because the other tests seal and hash
 * with the built-in secrets.
 */
#include <gtest/gtest.h>

#include "storage/config.h"
#include "storage/error.h"
#include "storage/forumsecrets.h"
#include "storage/sealed.h"
#include "storage/textfile.h"
#include "support/recordingdialogs.h"
#include "support/tempdir.h"

using namespace corvada;
using corvada::test::slurp;
using corvada::test::spit;

namespace {

// Error text expected both for a forum folder without passw.txt and for a file sealed under
// another passphrase.
const char kCorrupted[] = "Sorry. This forum folder is corrupted";
const char kSecretPassphrase[] = "k79mu7pliy$]{?$mujooomh685mt98675?";
const char kPassphrase16[] = "a$B{}~!9zQ`'\"x.Z";  // 16 printable characters, no blank

// Creates data/, data/forums/ and the forum's own folder one level at a time, and returns the
// forum path with a trailing slash so callers can append file names directly.
std::string forumFolder(const test::TempDir& home, const std::string& id) {
    createFolder(home.file("data"));
    createFolder(home.file("data/forums"));
    createFolder(home.file("data/forums/" + id));
    return home.file("data/forums/" + id + "/");
}

}  // namespace

TEST(Md5, KnownDigests) {
    // RFC 1321 test suite values.
    EXPECT_EQ(md5Hex(""), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(md5Hex("abc"), "900150983cd24fb0d6963f7d28e17f72");
    test::TempDir dir;
    std::string big;
    for (int i = 0; i < 300; ++i) big += "12345678901234567890";  // crosses 1024-byte blocks
    spit(dir.file("f"), big);
    bool ok = false;
    // The streamed digest of the 6000-byte file must equal the in-memory digest of the same bytes.
    EXPECT_EQ(md5FileHex(dir.file("f"), &ok), md5Hex(big));
    EXPECT_TRUE(ok);
    // A missing file gives an empty string and clears ok, even though the previous call had set
    // it.
    EXPECT_EQ(md5FileHex(dir.file("missing"), &ok), "");
    EXPECT_FALSE(ok);
}

TEST(ForumSecrets, WrittenPassphraseReadsBackAndHoldsExactly16Bytes) {
    test::TempDir home;
    test::RecordingDialogs dialogs;
    const std::string folder = forumFolder(home, "forumOne12345");
    writeSealedText(kPassphrase16, folder + "passw.txt");
    const auto read = readSealedText(folder + "passw.txt");
    ASSERT_TRUE(read.ok());
    EXPECT_EQ(read.value(), kPassphrase16);
    const std::string sealed = slurp(folder + "passw.txt");
    // The sealed file holds no CR or LF, so any line ending found in a copy was added after
    // sealing.
    EXPECT_EQ(sealed.find_first_of("\r\n"), std::string::npos);
    // The member is the bare passphrase, sealed with the secret-file passphrase.
    std::string member;
    ASSERT_TRUE(unsealBytes(kSecretPassphrase, sealed, &member));
    EXPECT_EQ(member, kPassphrase16);
    EXPECT_TRUE(dialogs.shown.empty());
}

TEST(ForumSecrets, MembersCopyWithCrLfGivesTheSameHash) {
    test::TempDir home;
    test::RecordingDialogs dialogs;
    const std::string a = forumFolder(home, "creatorForum1");
    const std::string b = forumFolder(home, "memberForum12");
    writeSealedText(kPassphrase16, a + "passw.txt");
    // The member's copy is the creator's sealed bytes plus a trailing CRLF; reading must ignore
    // that ending.
    spit(b + "passw.txt", slurp(a + "passw.txt") + "\r\n");
    const std::string ph = forumPasswordHash(home.path(), "creatorForum1").value();
    // The hash is the MD5 of the passphrase followed directly by the salt, with no separator
    // between them.
    EXPECT_EQ(ph, md5Hex(std::string(kPassphrase16) + "m788otnsakvincgvoufl0r600"));
    EXPECT_EQ(forumPasswordHash(home.path(), "memberForum12").value(), ph);  // not tied to the id
    // passwordHashOf reaches the same hash straight from the passphrase, with no file involved.
    EXPECT_EQ(passwordHashOf(kPassphrase16), ph);
    EXPECT_TRUE(dialogs.shown.empty());
}

TEST(ForumSecrets, CorruptedFolderFailsWithItsTextAndShowsNothing) {
    test::TempDir home;
    test::RecordingDialogs dialogs;
    forumFolder(home, "noPasswordHere");
    // The folder exists but holds no passw.txt, and that alone is reported as corruption.
    const auto missing = forumPasswordHash(home.path(), "noPasswordHere");
    EXPECT_FALSE(missing.ok());
    EXPECT_EQ(missing.error(), kCorrupted);

    // Sealed with another passphrase.
    const std::string folder = forumFolder(home, "otherPassphrase");
    // Unsealing with the configured passphrase fails here, and the read reports the same corrupted
    // text rather than a separate error.
    spit(folder + "passw.txt", sealBytes("another passphrase", kPassphrase16));
    const auto foreign = readSealedText(folder + "passw.txt");
    EXPECT_FALSE(foreign.ok());
    EXPECT_EQ(foreign.error(), kCorrupted);
    EXPECT_TRUE(dialogs.shown.empty());
}

TEST(ForumSecrets, ReadingAppliesTheTextRules) {
    test::TempDir home;
    test::RecordingDialogs dialogs;
    spit(home.file("s"), sealBytes(kSecretPassphrase, "  line one\r\nline two\r\n\x1a" "rest"));
    // Leading blanks are trimmed, CRLF becomes LF, everything from the 0x1A byte on is cut, and
    // the final line ending is dropped, so the text reads back as two lines joined by one LF.
    EXPECT_EQ(readSealedText(home.file("s")).value(), "line one\nline two");
}

TEST(ForumSecrets, SecretsComeFromTheConfiguration) {
    test::TempDir home;
    test::RecordingDialogs dialogs;
    Config c = defaultConfig();
    c.secrets.secretFilePassphrase = "deployment passphrase";
    c.secrets.passwordHashSalt = "deployment salt";
    // setConfig replaces the process-wide configuration, so the sealing and hashing below use
    // these secrets.
    setConfig(c);
    writeSealedText("pass", home.file("p"));
    std::string member;
    EXPECT_TRUE(unsealBytes("deployment passphrase", slurp(home.file("p")), &member));
    // Worked: the hash is the MD5 of "pass" followed by "deployment salt".
    EXPECT_EQ(passwordHashOf("pass"), md5Hex("passdeployment salt"));
    setConfig(defaultConfig());
    // Back on the defaults, the file sealed under the deployment passphrase no longer opens.
    EXPECT_FALSE(readSealedText(home.file("p")).ok());
}

TEST(ForumSecrets, FailedWriteRaises) {
    test::TempDir home;
    // Writing into a folder that does not exist fails, and writeSealedText reports that by
    // throwing Error rather than by returning a status.
    EXPECT_THROW(writeSealedText("pass", home.file("missing-folder/passw.txt")), Error);
}
