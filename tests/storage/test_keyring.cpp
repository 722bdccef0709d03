/*
 * Tests keeping the local key in the Secret Service through libsecret. storeKeyInKeyring,
 * lookUpKeyInKeyring and clearKeyFromKeyring keep one key for each program folder, found by a
 * folder-path attribute, and report a KeyringProblem instead of failing silently. The keyring
 * tests run only when with-keyring.sh has started a daemon and set CORVADA_KEYRING_RUNNING, and
 * the absent-service test only when CORVADA_KEYRING_ABSENT is set, so a plain run skips them.
 */
#include <gtest/gtest.h>
#include <libsecret/secret.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "storage/keyring.h"

using namespace corvada;

namespace {

// Skips (saying why) unless with-keyring.sh started a daemon for this run.
#define REQUIRE_KEYRING()                                                                       \
    do {                                                                                        \
        if (!std::getenv("CORVADA_KEYRING_RUNNING"))                                            \
            GTEST_SKIP() << "no Secret Service: "                                               \
                         << (std::getenv("CORVADA_KEYRING_SKIP") ? std::getenv("CORVADA_KEYRING_SKIP") \
                                                                 : "run through with-keyring.sh"); \
    } while (0)

// Builds a key whose every byte is fill; fromBytes accepts it because the string is kLocalKeySize
// bytes long.
LocalKey keyOf(char fill) { return *LocalKey::fromBytes(std::string(kLocalKeySize, fill)); }

TEST(KeyringTest, KeysAreKeptPerProgramFolder) {
    REQUIRE_KEYRING();
    const std::string a = "/home/member/corvada-a", b = "/home/member/corvada-b";
    ASSERT_TRUE(storeKeyInKeyring(a, keyOf('a'), "Corvada local key").ok());
    std::optional<LocalKey> found;
    // Folder b has nothing stored yet, so its lookup is NotFound even though folder a already
    // holds a key.
    EXPECT_EQ(lookUpKeyInKeyring(b, &found).problem, KeyringProblem::NotFound);
    ASSERT_TRUE(storeKeyInKeyring(b, keyOf('b'), "Corvada local key").ok());

    ASSERT_TRUE(lookUpKeyInKeyring(a, &found).ok());
    EXPECT_TRUE(*found == keyOf('a'));
    ASSERT_TRUE(storeKeyInKeyring(a, keyOf('c'), "Corvada local key").ok());  // replaces, not adds
    ASSERT_TRUE(lookUpKeyInKeyring(a, &found).ok());
    EXPECT_TRUE(*found == keyOf('c'));

    ASSERT_TRUE(clearKeyFromKeyring(a).ok());
    found.reset();
    EXPECT_EQ(lookUpKeyInKeyring(a, &found).problem, KeyringProblem::NotFound);
    EXPECT_FALSE(found);
    // Clearing a folder that holds nothing still succeeds.
    EXPECT_TRUE(clearKeyFromKeyring(a).ok());
    // Clearing folder a left folder b's key in place.
    ASSERT_TRUE(lookUpKeyInKeyring(b, &found).ok());
    EXPECT_TRUE(*found == keyOf('b'));
}

TEST(KeyringTest, SomethingElseUnderOurSchemaIsNotTakenForAKey) {
    REQUIRE_KEYRING();
    // A schema with our schema name and folder attribute, built by hand so that a value which is
    // not a key can be stored where lookUpKeyInKeyring searches; the nullptr entry ends the
    // attribute list.
    const SecretSchema schema = {kKeyringSchema, SECRET_SCHEMA_NONE,
                                 {{kKeyringFolderAttribute, SECRET_SCHEMA_ATTRIBUTE_STRING}, {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
                                 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
    GError* error = nullptr;
    ASSERT_TRUE(secret_password_store_sync(&schema, SECRET_COLLECTION_DEFAULT, "odd", "not a key", nullptr, &error,
                                           kKeyringFolderAttribute, "/odd", nullptr));
    std::optional<LocalKey> found;
    // The stored text cannot become a LocalKey, so the lookup reports Damaged and leaves found
    // empty.
    EXPECT_EQ(lookUpKeyInKeyring("/odd", &found).problem, KeyringProblem::Damaged);
    EXPECT_FALSE(found);
}

// Run with a session bus address that leads nowhere (a second CTest entry).
TEST(NoKeyringTest, AMissingServiceIsToldNotHung) {
    if (!std::getenv("CORVADA_KEYRING_ABSENT")) GTEST_SKIP() << "only with CORVADA_KEYRING_ABSENT";
    std::optional<LocalKey> found;
    const KeyringOutcome looked = lookUpKeyInKeyring("/home/member/corvada", &found);
    EXPECT_EQ(looked.problem, KeyringProblem::Unavailable);
    // An unreachable service must come back with a non-empty detail text, not just a code.
    EXPECT_FALSE(looked.detail.empty());
    EXPECT_EQ(storeKeyInKeyring("/home/member/corvada", keyOf('a'), "x").problem, KeyringProblem::Unavailable);
}

}  // namespace
