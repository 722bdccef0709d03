/*
 * Checks md5Hex against known digests, and checks that an Md5Stream fed in pieces of any size
 * gives the same digest as hashing the whole input at once.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "protocol/md5.h"

using corvada::protocol::Md5Stream;
using corvada::protocol::md5Hex;

TEST(Md5, KnownDigests) {
    EXPECT_EQ(md5Hex(""), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(md5Hex("abc"), "900150983cd24fb0d6963f7d28e17f72");
}

// Files are hashed block by block: the digest must not depend on where the blocks split.
TEST(Md5, StreamedPiecesGiveTheWholeDigest) {
    std::string bytes;
    for (int i = 0; i < 5000; ++i) bytes += static_cast<char>(i * 7);
    // These piece sizes fall below, on and above a 64-byte boundary, and 5000 covers the whole
    // input at once.
    for (std::size_t piece : {1u, 63u, 64u, 1024u, 5000u}) {
        Md5Stream stream;
        for (std::size_t at = 0; at < bytes.size(); at += piece)
            stream.add(bytes.data() + at, std::min(piece, bytes.size() - at));
        EXPECT_EQ(stream.hex(), md5Hex(bytes)) << piece;
    }
    // After hex() the stream is finished, so a second hex() returns an empty string.
    Md5Stream ended;
    ended.add("x", 1);
    (void)ended.hex();
    EXPECT_EQ(ended.hex(), "") << "a finished stream gives no second digest";
}
