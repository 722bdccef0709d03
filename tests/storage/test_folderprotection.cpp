/*
 * Tests how a data folder's protection is read, set up, unlocked, changed and recovered, as seen
 * from the files under data/. Each test builds a new TempDir with makeFolder and calls
 * protectFolder before any unlock call. Failed calls are checked by comparing filesUnder snapshots
 * taken before and after, so a refusal must leave every file byte for byte as it was. The keyring
 * tests run only when CORVADA_KEYRING_RUNNING is set, and the no-keyring test only when it is not,
 * so a given run covers exactly one of the two sides.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "storage/folderprotection.h"
#include "storage/keyring.h"
#include "support/tempdir.h"

using namespace corvada;
using corvada::test::filesUnder;
using corvada::test::slurp;
using corvada::test::spit;
using corvada::test::TempDir;

namespace {

// Cheap enough for tests; the real cost is measured at first start.
const Argon2Cost kQuick{1, 1024};

// Skips the test unless CORVADA_KEYRING_RUNNING is set. The skip message shows
// CORVADA_KEYRING_SKIP when that is set, and otherwise says to run through with-keyring.sh. The
// do/while(0) wrapper makes the macro act as one statement that takes a trailing semicolon.
// GTEST_SKIP returns from the test body, so nothing after the macro runs.
#define REQUIRE_KEYRING()                                                                       \
    do {                                                                                        \
        if (!std::getenv("CORVADA_KEYRING_RUNNING"))                                            \
            GTEST_SKIP() << "no Secret Service: "                                               \
                         << (std::getenv("CORVADA_KEYRING_SKIP") ? std::getenv("CORVADA_KEYRING_SKIP") \
                                                                 : "run through with-keyring.sh"); \
    } while (0)

// The flag is false, so the key is kept under this passphrase, with the cheap test cost and an
// empty label.
KeyHome passphraseHome(const std::string& passphrase) { return {false, passphrase, kQuick, ""}; }
// The flag is true and the passphrase is empty; the tests below show this leads to a Keyring
// folder with no data/localkey.txt.
KeyHome keyringHome() { return {true, "", kQuick, "Corvada local key (test)"}; }

// A folder with a file beside the key, so "nothing changed" covers the whole data folder.
std::string makeFolder(const TempDir& dir) {
    std::filesystem::create_directories(dir.file("data/forums"));
    spit(dir.file("data/forums/note.txt"), "kept");
    // Returns the root, not data/, because every protection call takes the folder root and finds
    // data/localkey.txt and data/protection.txt beneath it.
    return dir.path();
}

// Recovery text of a fresh key that belongs to no folder, used to get RecoveryOtherFolder or, on
// an unprotected folder, NotProtected.
std::string otherRecoveryText() { return recoveryText(*LocalKey::generate()); }

TEST(FolderProtectionTest, StateFollowsTheKeyFileAndTheMarker) {
    // The key file's content is never checked here: "x" is enough for the folder to count as
    // Passphrase.
    const std::string passphraseMarker = "corvada-protection 1\nsource passphrase\ncheck 00\n";
    const struct {
        const char* name;
        const char* keyFile;
        std::string marker;
        FolderProtection expected;
    } cases[] = {
        {"nothing", nullptr, "", FolderProtection::Unprotected},
        // A key file without its marker: written by an older corvadactl recover, or a crash
        // between the two writes.
        {"key file alone", "x", "", FolderProtection::Passphrase},
        {"both", "x", passphraseMarker, FolderProtection::Passphrase},
        {"marker alone", nullptr, passphraseMarker, FolderProtection::KeyFileLost},
        {"keyring", nullptr, "corvada-protection 1\nsource keyring\ncheck 00\n", FolderProtection::Keyring},
        {"keyring beside an old key file", "x", "corvada-protection 1\nsource keyring\n", FolderProtection::Keyring},
        // A damaged marker still means the folder had a key: never start unprotected.
        {"damaged marker", nullptr, "\x01\x02", FolderProtection::KeyFileLost},
    };
    // A new TempDir for each case keeps files from one case out of the next. An empty marker means
    // protection.txt is not written at all.
    for (const auto& c : cases) {
        TempDir dir;
        const std::string folder = makeFolder(dir);
        if (c.keyFile) spit(dir.file("data/localkey.txt"), c.keyFile);
        if (!c.marker.empty()) spit(dir.file("data/protection.txt"), c.marker);
        EXPECT_EQ(folderProtection(folder), c.expected) << c.name;
    }
}

TEST(FolderProtectionTest, PassphrasePathUnlocksRefusesAndChanges) {
    TempDir dir;
    const std::string folder = makeFolder(dir);
    std::optional<LocalKey> made;
    ASSERT_TRUE(protectFolder(folder, passphraseHome("first passphrase"), &made).ok());
    ASSERT_TRUE(made);
    EXPECT_EQ(folderProtection(folder), FolderProtection::Passphrase);
    // A second first start never replaces the key.
    std::optional<LocalKey> again;
    // The second call fails and leaves its output empty, so a first start repeated on a protected
    // folder cannot swap the key.
    EXPECT_FALSE(protectFolder(folder, passphraseHome("other"), &again).ok());
    EXPECT_FALSE(again);

    const auto before = filesUnder(folder);
    std::optional<LocalKey> opened;
    // The passphrase differs only in the case of its last letter, so the comparison is
    // case-sensitive.
    EXPECT_EQ(unlockWithPassphrase(folder, "first passphrasE", &opened).problem, ProtectionProblem::WrongPassphrase);
    EXPECT_FALSE(opened);
    EXPECT_EQ(changePassphrase(folder, "wrong", "second passphrase", kQuick).problem,
              ProtectionProblem::WrongPassphrase);
    // Neither the failed unlock nor the failed change wrote anything.
    EXPECT_EQ(filesUnder(folder), before);

    ASSERT_TRUE(unlockWithPassphrase(folder, "first passphrase", &opened).ok());
    EXPECT_TRUE(*opened == *made);

    ASSERT_TRUE(changePassphrase(folder, "first passphrase", "second passphrase", kQuick).ok());
    // Cleared so the success below has to fill it again rather than pass on the earlier value.
    opened.reset();
    EXPECT_EQ(unlockWithPassphrase(folder, "first passphrase", &opened).problem, ProtectionProblem::WrongPassphrase);
    ASSERT_TRUE(unlockWithPassphrase(folder, "second passphrase", &opened).ok());
    EXPECT_TRUE(*opened == *made);
    // Neither the key nor its recovery text sits in any file.
    for (const auto& [name, bytes] : filesUnder(folder))
        EXPECT_EQ(bytes.find(recoveryText(*made).substr(0, 11)), std::string::npos) << name;
}

TEST(FolderProtectionTest, RecoveryTextRestoresALostKeyFileAndRefusesAnotherFolders) {
    TempDir dir;
    const std::string folder = makeFolder(dir);
    std::optional<LocalKey> made;
    ASSERT_TRUE(protectFolder(folder, passphraseHome("forgotten passphrase"), &made).ok());
    const std::string text = recoveryText(*made);
    // Removing the key file while the marker stays gives KeyFileLost, the "marker alone" case
    // above.
    ASSERT_EQ(std::remove(dir.file("data/localkey.txt").c_str()), 0);
    ASSERT_EQ(folderProtection(folder), FolderProtection::KeyFileLost);

    const auto before = filesUnder(folder);
    std::optional<LocalKey> key;
    EXPECT_EQ(unlockWithRecoveryText(folder, otherRecoveryText(), passphraseHome("new passphrase"), &key).problem,
              ProtectionProblem::RecoveryOtherFolder);
    std::string typo = text;
    // Swaps the character at index 7 between 'A' and 'B', so it always changes. The outcome names
    // group 2 as the mistyped one.
    typo[7] = typo[7] == 'A' ? 'B' : 'A';
    const ProtectionOutcome mistyped = unlockWithRecoveryText(folder, typo, passphraseHome("new passphrase"), &key);
    EXPECT_EQ(mistyped.problem, ProtectionProblem::RecoveryMistyped);
    EXPECT_EQ(mistyped.recovery.group, 2);
    EXPECT_FALSE(key);
    EXPECT_EQ(filesUnder(folder), before);

    // A successful recovery under a passphrase home writes a new key file. The folder becomes
    // Passphrase again, and the new passphrase opens the same key.
    ASSERT_TRUE(unlockWithRecoveryText(folder, text, passphraseHome("new passphrase"), &key).ok());
    EXPECT_TRUE(*key == *made);
    EXPECT_EQ(folderProtection(folder), FolderProtection::Passphrase);
    std::optional<LocalKey> opened;
    ASSERT_TRUE(unlockWithPassphrase(folder, "new passphrase", &opened).ok());
    EXPECT_TRUE(*opened == *made);
}

// All three unlock paths refuse with NotProtected, and the folder stays Unprotected afterwards.
TEST(FolderProtectionTest, AnUnprotectedFolderHasNothingToUnlock) {
    TempDir dir;
    const std::string folder = makeFolder(dir);
    std::optional<LocalKey> key;
    EXPECT_EQ(unlockWithPassphrase(folder, "x", &key).problem, ProtectionProblem::NotProtected);
    EXPECT_EQ(unlockFromKeyring(folder, &key).problem, ProtectionProblem::NotProtected);
    EXPECT_EQ(unlockWithRecoveryText(folder, otherRecoveryText(), passphraseHome("p"), &key).problem,
              ProtectionProblem::NotProtected);
    EXPECT_EQ(folderProtection(folder), FolderProtection::Unprotected);
}

TEST(FolderProtectionTest, StrengthHintGrowsWithLengthAndVariety) {
    const struct {
        const char* passphrase;
        int strength;
    } cases[] = {
        {"", 0}, {"Ab3$xyz", 0},                       // too short to accept
        {"aaaaaaaa", 1}, {"passwordz", 1},  // lower-case letters alone
        {"Tr0ub4dor&3", 2},
        {"correct horse battery staple", 3},
        {"\xc3\xa4\xc3\xb6\xc3\xbc\xc3\x9f\xc3\xa4\xc3\xb6\xc3\xbc", 0},  // seven letters, 14 bytes
    };
    for (const auto& c : cases) EXPECT_EQ(passphraseStrength(c.passphrase), c.strength) << c.passphrase;
}

TEST(FolderProtectionKeyringTest, KeyringFolderUnlocksSilentlyAndAFreshComputerNeedsTheRecoveryText) {
    REQUIRE_KEYRING();
    TempDir dir;
    const std::string folder = makeFolder(dir);
    std::optional<LocalKey> made;
    ASSERT_TRUE(protectFolder(folder, keyringHome(), &made).ok());
    EXPECT_EQ(folderProtection(folder), FolderProtection::Keyring);
    // A keyring folder keeps no key file; only the marker says how it is protected.
    EXPECT_FALSE(filesUnder(folder).count("data/localkey.txt"));
    std::optional<LocalKey> opened;
    ASSERT_TRUE(unlockFromKeyring(folder, &opened).ok());
    EXPECT_TRUE(*opened == *made);

    // The folder copied to a computer whose keyring never saw it (another path here): it stays
    // a keyring folder that asks for the recovery text, never an unprotected one.
    TempDir copy;
    for (const auto& [name, bytes] : filesUnder(folder)) {
        std::filesystem::create_directories(std::filesystem::path(copy.file(name)).parent_path());
        spit(copy.file(name), bytes);
    }
    // A byte-for-byte copy at another path is still classified as Keyring, because the marker
    // travels with it.
    ASSERT_EQ(folderProtection(copy.path()), FolderProtection::Keyring);
    opened.reset();
    // The keyring holds nothing for the copy's path, so the key is not found.
    EXPECT_EQ(unlockFromKeyring(copy.path(), &opened).problem, ProtectionProblem::KeyringNotFound);
    EXPECT_FALSE(opened);

    // Back into that computer's keyring...
    std::optional<LocalKey> key;
    // Recovery into a keyring home stores the key in the keyring for the copy's path, so the
    // silent unlock then works.
    ASSERT_TRUE(unlockWithRecoveryText(copy.path(), recoveryText(*made), keyringHome(), &key).ok());
    EXPECT_TRUE(*key == *made);
    ASSERT_TRUE(unlockFromKeyring(copy.path(), &opened).ok());
    EXPECT_TRUE(*opened == *made);

    // ...or under a passphrase, which also takes the keyring's entry away.
    key.reset();
    ASSERT_TRUE(unlockWithRecoveryText(copy.path(), recoveryText(*made), passphraseHome("moved"), &key).ok());
    EXPECT_EQ(folderProtection(copy.path()), FolderProtection::Passphrase);
    std::optional<LocalKey> left;
    // Switching to a passphrase also removed the keyring entry for that path.
    EXPECT_EQ(lookUpKeyInKeyring(copy.path(), &left).problem, KeyringProblem::NotFound);
    ASSERT_TRUE(unlockWithPassphrase(copy.path(), "moved", &opened).ok());
    EXPECT_TRUE(*opened == *made);
}

TEST(FolderProtectionKeyringTest, AnotherFoldersKeyringEntryUnderTheSamePathIsNotTaken) {
    REQUIRE_KEYRING();
    TempDir dir;
    const std::string folder = makeFolder(dir);
    std::optional<LocalKey> made;
    ASSERT_TRUE(protectFolder(folder, keyringHome(), &made).ok());
    // Puts a different key in the keyring under this folder's path. Unlock must not hand it back:
    // it reports KeyringNotFound and leaves the output empty.
    ASSERT_TRUE(storeKeyInKeyring(folder, *LocalKey::generate(), "stale").ok());
    std::optional<LocalKey> opened;
    EXPECT_EQ(unlockFromKeyring(folder, &opened).problem, ProtectionProblem::KeyringNotFound);
    EXPECT_FALSE(opened);
}

TEST(FolderProtectionNoKeyringTest, ChoosingTheKeyringWithoutOneLeavesTheFolderUnprotected) {
    // Runs only when no Secret Service answers, the opposite of REQUIRE_KEYRING.
    if (std::getenv("CORVADA_KEYRING_RUNNING")) GTEST_SKIP() << "a Secret Service answers in this run";
    TempDir dir;
    const std::string folder = makeFolder(dir);
    const auto before = filesUnder(folder);
    std::optional<LocalKey> made;
    // Without a keyring, choosing it fails with KeyringUnavailable, writes no file and returns no
    // key, so the folder stays Unprotected.
    EXPECT_EQ(protectFolder(folder, keyringHome(), &made).problem, ProtectionProblem::KeyringUnavailable);
    EXPECT_FALSE(made);
    EXPECT_EQ(folderProtection(folder), FolderProtection::Unprotected);
    EXPECT_EQ(filesUnder(folder), before);
}

}  // namespace
