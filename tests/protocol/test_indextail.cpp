/*
 * Checks the index tail helpers: postDigest over the given lines, the round trip of the held-index
 * value of a post count and a digest together with its strict parsing, and the parsing of the tail
 * header.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "protocol/indextail.h"

namespace corvada::protocol {
namespace {

TEST(IndexTail, PostDigestIsSha256OfTheLinesAsGiven) {
    EXPECT_EQ(postDigest("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

// Refused values include a missing part, a zero or signed count, spaces, a digest that is not
// exactly 64 lowercase hex characters, a 13-digit count and a trailing field.
TEST(IndexTail, HeldFieldRoundTripsAndRefusesEverythingElse) {
    const std::string digest(64, 'a');
    const auto held = parseHeldIndex(heldIndexValue({12, digest}));
    ASSERT_TRUE(held);
    EXPECT_EQ(held->posts, 12u);
    EXPECT_EQ(held->digest, digest);
    const std::string refused[] = {
        "", "12", "12:", ":" + digest, "0:" + digest, "-1:" + digest, "+1:" + digest,
        " 1:" + digest, "1:" + digest.substr(1), "1:" + digest + "a", "1:" + std::string(64, 'A'),
        "1:" + std::string(63, 'a') + "g", "1234567890123:" + digest, "1:" + digest + ":2",
    };
    for (const auto& value : refused) EXPECT_FALSE(parseHeldIndex(value)) << value;
}

TEST(IndexTail, TailHeaderValue) {
    EXPECT_EQ(parseIndexTailHeader("100000"), std::optional<std::size_t>(100000));
    EXPECT_EQ(parseIndexTailHeader(" 7\t"), std::optional<std::size_t>(7));
    // Surrounding whitespace is accepted; a sign, a fraction, two numbers or a 14-digit value are
    // refused.
    for (const char* bad : {"", "x", "-1", "1.5", "7 8", "99999999999999"})
        EXPECT_FALSE(parseIndexTailHeader(bad)) << bad;
}

}  // namespace
}  // namespace corvada::protocol
