/*
 * Tests the local key and its two lasting forms. A generated LocalKey of kLocalKeySize bytes is
 * sealed into a key file under a passphrase with an Argon2 cost (writeKeyFile, readKeyFile,
 * changeKeyFilePassphrase), and is also shown as a recovery text of dash-separated groups that
 * keyFromRecoveryText reads back. Each outcome carries a problem code, and a recovery outcome also
 * the number of the group at fault, so the tests check which mistake is reported and not only that
 * reading fails.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <vector>

#include "storage/base64.h"
#include "storage/localkey.h"
#include "support/tempdir.h"

using namespace corvada;
using corvada::test::slurp;
using corvada::test::spit;
using corvada::test::TempDir;

namespace {

// Cheap enough for tests; the real cost is measured (bench_localkey).
const Argon2Cost kQuick{1, 1024};

// Builds a key whose every byte is fill.
LocalKey keyOf(char fill) { return *LocalKey::fromBytes(std::string(kLocalKeySize, fill)); }

// Copies the key's raw bytes out so the tests can compare them or search for them in the file.
std::string keyBytes(const LocalKey& key) { return std::string(reinterpret_cast<const char*>(key.data()), kLocalKeySize); }

TEST(LocalKeyTest, GeneratedKeysDifferAndWipeClearsTheBytes) {
    std::optional<LocalKey> a = LocalKey::generate(), b = LocalKey::generate();
    ASSERT_TRUE(a && b);
    EXPECT_FALSE(*a == *b);
    a->wipe();
    // wipe zeroes all kLocalKeySize bytes of the key in place.
    EXPECT_EQ(keyBytes(*a), std::string(kLocalKeySize, '\0'));
    // fromBytes refuses a string shorter than kLocalKeySize.
    EXPECT_FALSE(LocalKey::fromBytes("short"));
}

TEST(KeyFileTest, RoundTripIsPrivateAndHoldsNoKeyBytes) {
    TempDir dir;
    const std::string path = dir.file(kKeyFileName);
    const LocalKey key = *LocalKey::generate();
    ASSERT_TRUE(writeKeyFile(path, key, "correct horse", kQuick).ok());
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    // The key file is created readable and writable by its owner only.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    const std::string file = slurp(path);
    // Neither the raw key bytes nor their base64 form may appear, so the file holds the key only
    // in sealed form.
    EXPECT_EQ(file.find(keyBytes(key)), std::string::npos);
    EXPECT_EQ(file.find(base64::encode(keyBytes(key))), std::string::npos);

    std::optional<LocalKey> read;
    ASSERT_TRUE(readKeyFile(path, "correct horse", &read).ok());
    ASSERT_TRUE(read);
    EXPECT_TRUE(*read == key);
}

TEST(KeyFileTest, WrongPassphraseIsRefusedAndChangesNothing) {
    TempDir dir;
    const std::string path = dir.file(kKeyFileName);
    ASSERT_TRUE(writeKeyFile(path, keyOf('k'), "right", kQuick).ok());
    const std::string before = slurp(path);
    std::optional<LocalKey> read;
    EXPECT_EQ(readKeyFile(path, "wrong", &read).problem, KeyFileProblem::WrongPassphrase);
    EXPECT_FALSE(read);
    EXPECT_EQ(changeKeyFilePassphrase(path, "wrong", "new", kQuick).problem, KeyFileProblem::WrongPassphrase);
    // The refused change left the file byte for byte as it was.
    EXPECT_EQ(slurp(path), before);
    EXPECT_EQ(test::filesUnder(dir.path()).size(), 1u);  // no sibling left either
}

TEST(KeyFileTest, ChangingThePassphraseKeepsTheKey) {
    TempDir dir;
    const std::string path = dir.file(kKeyFileName);
    ASSERT_TRUE(writeKeyFile(path, keyOf('k'), "old", kQuick).ok());
    ASSERT_TRUE(changeKeyFilePassphrase(path, "old", "new", {2, 2048}).ok());
    std::optional<LocalKey> read;
    EXPECT_EQ(readKeyFile(path, "old", &read).problem, KeyFileProblem::WrongPassphrase);
    ASSERT_TRUE(readKeyFile(path, "new", &read).ok());
    EXPECT_TRUE(*read == keyOf('k'));
    // The header line carries the new cost: the time cost 2 and memory cost 2048 given to
    // changeKeyFilePassphrase.
    EXPECT_NE(slurp(path).find("argon2id 2 2048 1\n"), std::string::npos);
}

TEST(KeyFileTest, AlteredOrForeignFilesAreTold) {
    TempDir dir;
    const std::string path = dir.file(kKeyFileName);
    ASSERT_TRUE(writeKeyFile(path, keyOf('k'), "pass", kQuick).ok());
    const std::string good = slurp(path);
    auto replaced = [&](const std::string& from, const std::string& to) {
        std::string text = good;
        text.replace(text.find(from), from.size(), to);
        return text;
    };
    // keyAt points just past "\nkey ", where the base64 of the sealed key starts; the length
    // leaves out the file's final newline.
    const size_t keyAt = good.find("\nkey ") + 5;
    std::string sealed = base64::decodeGroups(good.substr(keyAt, good.size() - keyAt - 1));
    sealed[20] ^= 1;  // a bit of the sealed key itself
    const std::string flipped = good.substr(0, keyAt) + base64::encode(sealed) + "\n";
    // Changes only the memory number in the header, which the case expects to surface as
    // WrongPassphrase rather than Damaged.
    std::string weakened = replaced("argon2id 1 1024", "argon2id 1 1025");
    struct Case {
        const char* what;
        std::string bytes;
        KeyFileProblem expected;
    } cases[] = {
        {"sealed key altered", flipped, KeyFileProblem::WrongPassphrase},
        {"cost altered (the seal covers it)", weakened, KeyFileProblem::WrongPassphrase},
        {"later format", replaced("corvada-localkey 1", "corvada-localkey 2"), KeyFileProblem::NewerFormat},
        {"cut", good.substr(0, good.size() / 2), KeyFileProblem::Damaged},
        {"not a key file", "{\\rtf1 hello}", KeyFileProblem::Damaged},
        {"empty", "", KeyFileProblem::Damaged},
    };
    // Each case overwrites the same path and reads with the right passphrase, so only the bytes
    // differ between cases.
    for (const Case& c : cases) {
        spit(path, c.bytes);
        std::optional<LocalKey> read;
        EXPECT_EQ(readKeyFile(path, "pass", &read).problem, c.expected) << c.what;
        EXPECT_FALSE(read) << c.what;
    }
    std::optional<LocalKey> read;
    // A path with no file is Missing, told apart from a Damaged one.
    EXPECT_EQ(readKeyFile(dir.file("none.txt"), "pass", &read).problem, KeyFileProblem::Missing);
}

TEST(RecoveryTextTest, ReadsBackAsTypedLoosely) {
    const LocalKey key = *LocalKey::generate();
    const std::string text = recoveryText(key);
    // Worked: 14 groups of 5 characters joined by 13 dashes give 83 characters.
    ASSERT_EQ(text.size(), 14u * 5 + 13);
    // The 32-symbol alphabet is the digits and the capitals without I, L, O and U.
    for (char c : text) EXPECT_TRUE(c == '-' || std::string("0123456789ABCDEFGHJKMNPQRSTVWXYZ").find(c) != std::string::npos);

    std::string loose;  // lower case, spaces for dashes, look-alikes for 1 and 0
    for (char c : text) {
        // Each dash becomes two blanks, so the reader must ignore spacing and not count on dashes.
        if (c == '-') loose += "  ";
        else if (c == '1') loose += 'l';
        else if (c == '0') loose += 'o';
        else loose += char(std::tolower(static_cast<unsigned char>(c)));
    }
    // Both the exact text and the loose form with a trailing newline must give back the same key.
    for (const std::string& typed : {text, loose + "\n"}) {
        std::optional<LocalKey> read;
        ASSERT_TRUE(keyFromRecoveryText(typed, &read).ok()) << typed;
        EXPECT_TRUE(*read == key);
    }
}

// Every single mistyped character is found and its group named.
TEST(RecoveryTextTest, EveryOneCharacterTypoNamesItsGroup) {
    const std::string alphabet = "0123456789ABCDEFGHJKMNPQRSTVWXYZ";
    // Three keys built from different fill bytes, so the check does not hang on one key's text.
    for (char fill : {'\0', '\xff', 'Q'}) {
        const std::string text = recoveryText(keyOf(fill));
        for (size_t at = 0; at < text.size(); ++at) {
            if (text[at] == '-') continue;
            for (char other : alphabet) {
                if (other == text[at]) continue;
                std::string typo = text;
                typo[at] = other;
                std::optional<LocalKey> read;
                const RecoveryOutcome outcome = keyFromRecoveryText(typo, &read);
                ASSERT_EQ(outcome.problem, RecoveryProblem::GroupMistyped) << typo;
                // Groups start 6 characters apart (5 plus a dash), so position at lies in group
                // at/6+1; for example at=7 is in group 2.
                ASSERT_EQ(outcome.group, int(at / 6) + 1) << typo;
                ASSERT_FALSE(read);
            }
        }
    }
}

TEST(RecoveryTextTest, OtherMistakesAreTold) {
    const std::string text = recoveryText(keyOf('r'));
    std::string swapped = text;  // groups 2 and 3 exchanged
    // Swaps characters 6 to 10 with 12 to 16, which are the bodies of groups 2 and 3 without their
    // dashes.
    std::swap_ranges(swapped.begin() + 6, swapped.begin() + 11, swapped.begin() + 12);
    // From position 78 on lies the 14th and last group of another key's text, placed after this
    // key's first 13 groups and their dashes.
    const std::string otherCheck = recoveryText(keyOf('s')).substr(13 * 6);
    struct Case {
        const char* what;
        std::string typed;
        RecoveryProblem problem;
        int group;
    } cases[] = {
        {"groups swapped", swapped, RecoveryProblem::GroupMistyped, 2},
        {"a group left out", text.substr(6), RecoveryProblem::WrongLength, 0},
        {"a letter not in the alphabet", text.substr(0, 20) + "U" + text.substr(21), RecoveryProblem::BadCharacter, 4},
        {"last group of another key", text.substr(0, 13 * 6) + otherCheck, RecoveryProblem::WholeMismatch, 0},
        {"empty", "", RecoveryProblem::WrongLength, 0},
    };
    // A swap is named at the first group it moved (2), a bad letter at position 20 falls in group
    // 4, and a wrong length or a mismatch over the whole text names no group (0).
    for (const Case& c : cases) {
        std::optional<LocalKey> read;
        const RecoveryOutcome outcome = keyFromRecoveryText(c.typed, &read);
        EXPECT_EQ(outcome.problem, c.problem) << c.what;
        EXPECT_EQ(outcome.group, c.group) << c.what;
        EXPECT_FALSE(read) << c.what;
    }
}

}  // namespace
