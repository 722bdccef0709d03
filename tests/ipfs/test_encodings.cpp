// Varints, multibase and CID text: values written and read back, and malformed text refused.
#include <gtest/gtest.h>

#include "ipfs/cid.h"
#include "ipfs/multibase.h"
#include "ipfs/multihash.h"
#include "ipfs/varint.h"

using namespace corvada::ipfs;

namespace {

TEST(Varint, RoundTripsAndRefusesMalformedInput) {
    for (std::uint64_t value : {0ull, 1ull, 127ull, 128ull, 300ull, 16384ull, (1ull << 63) - 1}) {
        std::string bytes;
        appendVarint(bytes, value);
        std::string_view view = bytes;
        auto read = readVarint(view);
        ASSERT_TRUE(read) << value;
        EXPECT_EQ(*read, value);
        EXPECT_TRUE(view.empty());
    }
    struct Bad {
        std::string bytes;
        const char* why;
    };
    for (const Bad& bad : {Bad{"", "truncated"}, Bad{"\x80", "truncated"},
                           Bad{std::string("\x80\x00", 2), "minimal"},
                           Bad{std::string(9, '\xff') + "\x01", "9 bytes"}}) {
        std::string_view view = bad.bytes;
        auto read = readVarint(view);
        ASSERT_FALSE(read);
        EXPECT_NE(read.error().find(bad.why), std::string::npos) << read.error();
    }
}

TEST(Multibase, KnownEncodingsAndStrictDecoding) {
    EXPECT_EQ(base58btcEncode(std::string("\0\0\x01", 3)), "112");
    EXPECT_EQ(base58btcEncode("hello world"), "StV1DL6CwTryKyV");
    EXPECT_EQ(base32LowerEncode("foobar"), "mzxw6ytboi");
    EXPECT_EQ(base58btcDecode("StV1DL6CwTryKyV").value(), "hello world");
    EXPECT_EQ(base32LowerDecode("mzxw6ytboi").value(), "foobar");
    EXPECT_FALSE(base58btcDecode("0OIl"));           // outside the alphabet
    EXPECT_FALSE(base32LowerDecode("MZXW6YTBOI"));   // upper case is another multibase
    EXPECT_FALSE(base32LowerDecode("mzxw6ytboj"));   // stray trailing bits
    EXPECT_FALSE(base58btcDecode(std::string(300, '2')));
}

TEST(CidText, ParsesBothVersionsAndRefusesWhatItCannotCheck) {
    const std::string empty = sha256("");
    const Cid raw{1, kRawCodec, empty};
    EXPECT_EQ(raw.text(), "bafkreihdwdcefgh4dqkjv67uzcmw7ojee6xedzdetojuzjevtenxquvyku");
    EXPECT_EQ(parseCid(raw.text()).value(), raw);
    auto v0 = parseCid("QmbFMke1KXqnYyBBWxB74N4c5SBnJMVAiMNRcGu6x1AwQH");
    ASSERT_TRUE(v0);
    EXPECT_EQ(v0->version, 0);
    EXPECT_EQ(v0->codec, kDagPbCodec);
    // The same CIDv1 in base58btc.
    auto z = parseCid("z" + base58btcEncode(raw.bytes()));
    ASSERT_TRUE(z);
    EXPECT_EQ(z.value(), raw);

    struct Bad {
        std::string text;
        const char* why;
    };
    const std::string identity("\x01\x55\x00\x05hello", 9);
    const std::string sha512 = std::string("\x01\x55\x13\x40", 4) + std::string(64, 'x');
    const std::string dagCbor = std::string("\x01\x71\x12\x20", 4) + empty;
    for (const Bad& bad : {
             Bad{"", "empty"},
             Bad{"Qm" + std::string(44, '0'), "alphabet"},
             Bad{"b" + base32LowerEncode(identity), "identity"},
             Bad{"b" + base32LowerEncode(sha512), "not supported"},
             Bad{"b" + base32LowerEncode(dagCbor), "codec"},
             Bad{"b" + base32LowerEncode(raw.bytes() + "x"), "trailing"},
             Bad{"B" + base32LowerEncode(raw.bytes()).substr(0, 10), "unknown form"},
             Bad{"b" + base32LowerEncode(raw.bytes().substr(0, 20)), "truncated"},
         }) {
        auto cid = parseCid(bad.text);
        ASSERT_FALSE(cid) << bad.text;
        EXPECT_NE(cid.error().find(bad.why), std::string::npos) << cid.error();
    }
}

}  // namespace
