// CAR v1 archives: what we write we read back, and broken framing is refused.
#include <gtest/gtest.h>

#include "ipfs/car.h"
#include "ipfs/dagbuilder.h"
#include "ipfs/multihash.h"
#include "ipfs/varint.h"
#include "ipfstestdata.h"

using namespace corvada::ipfs;

namespace {

// Lowercase hex, two digits per byte with the high nibble first, so byte 0x3a becomes "3a".
std::string hex(const std::string& bytes) {
    std::string out;
    for (unsigned char c : bytes) out += "0123456789abcdef"[c >> 4], out += "0123456789abcdef"[c & 15];
    return out;
}

TEST(Car, RoundTripKeepsRootsBlocksAndOrder) {
    // Version 0 builds the file with CIDv0 identifiers and version 1 with CIDv1, so both section
    // encodings are read back.
    for (int version : {0, 1}) {
        const FileDag dag = buildFileDag(test::patternBytes(600000), version);
        const std::string car = writeCar(dag.root, dag.blocks);
        auto read = readCar(car, kPostLimits);
        ASSERT_TRUE(read) << read.error();
        ASSERT_EQ(read->roots.size(), 1u);
        EXPECT_EQ(read->roots[0], dag.root);
        ASSERT_EQ(read->sections.size(), dag.blocks.size());
        for (std::size_t i = 0; i < dag.blocks.size(); ++i) {
            EXPECT_EQ(read->sections[i].cid, dag.blocks[i].cid);
            EXPECT_EQ(read->sections[i].data, dag.blocks[i].data);
        }
        // The first section read is the first block written, and it must be the root block.
        EXPECT_EQ(read->sections[0].cid, dag.root);  // root first
        EXPECT_TRUE(looksLikeCar(car));
    }
}

TEST(Car, HeaderIsByteForByteWhatAnIndependentWriterWrites) {
    // From make_car_headers.mjs: {root, hex of the header the JavaScript CAR writer writes}.
    const std::pair<const char*, const char*> headers[] = {
    {"QmeqfRyS3vkku7n6krqC3DgGMex3x2sCpSeKMDmrG13QQq", "38a265726f6f747381d82a5823001220f529a685dcff99c05fbbb96250894863e4ac303b702ae783b3dabeabba0700926776657273696f6e01"},
    {"bafybeiberxi4idfvd2nzcdl3nwojd54b3j6zdhdx6uxnuorzgscw7hiwf4", "3aa265726f6f747381d82a58250001701220248dd1c40cb51e9b910d7b6d9c91f781da7d919c77f52eda3a3934856f9d162f6776657273696f6e01"},
    };
    for (const auto& [root, expected] : headers) {
        // With an empty block list the archive is the header alone, so the hex is just the length
        // varint followed by the CBOR header.
        const std::string car = writeCar(parseCid(root).value(), {});
        EXPECT_EQ(hex(car), expected) << root;
        auto read = readCar(car, kPostLimits);
        ASSERT_TRUE(read) << read.error();
        // Reading the header back must give the very text the CID was parsed from.
        EXPECT_EQ(read->roots.at(0).text(), root);
    }
}

TEST(Car, WholeArchivesAreByteForByteWhatTheIndependentToolsWrite) {
    // From make_car_digests.mjs: {file size, SHA-256 of the CIDv0 archive, of the CIDv1 archive}.
    struct Digests {
        std::size_t size;
        const char* v0;
        const char* v1;
    };
    const Digests digests[] = {
    {262145, "fa81b13e80b25ec48a36700de46b9e8d02f18eb61e49cbad827ba23acd579ab7", "40e73e8e51f245fe55a7f1866dcde1f31665b4b1fbfc1d9faeda881bdb5eddc8"},
    {500000, "18e32297a696b9f682e12c6c3baa386e2d954126cb796a833f9c4d2ad014dd04", "074dc6eea1a440da8fa83d6cbcff9291328443a32cb4029cdf34bd02860ba6db"},
    };
    for (const Digests& d : digests) {
        for (int version : {0, 1}) {
            const FileDag dag = buildFileDag(test::patternBytes(d.size), version);
            // Hashing the whole archive checks the header, every section length, the CID encoding
            // and the block order at once.
            EXPECT_EQ(hex(sha256(writeCar(dag.root, dag.blocks))), version == 0 ? d.v0 : d.v1)
                << d.size << " v" << version;
        }
    }
}

TEST(Car, CidV0SectionsHoldTheBareMultihash) {
    const FileDag dag = buildFileDag("hello", 0);
    const std::string car = writeCar(dag.root, dag.blocks);
    const std::string multihash = dag.root.bytes();
    ASSERT_EQ(multihash.size(), 34u);
    // A CIDv0 section is the length varint, then the 34-byte multihash with no version or codec
    // prefix, then the data; the length is searched for as one byte, which holds only while 34
    // plus the block size stays below 128.
    EXPECT_NE(car.find(std::string(1, static_cast<char>(34 + dag.blocks[0].data.size())) + multihash),
              std::string::npos);
}

TEST(Car, MalformedFramingIsRefused) {
    const FileDag dag = buildFileDag(test::patternBytes(300000), 1);
    const std::string car = writeCar(dag.root, dag.blocks);
    std::string badVersion = car;
    // In the CBOR header the byte after the "version" key is its value, so writing 2 there turns
    // it into a version 2 header.
    badVersion[badVersion.find("version") + 7] = 2;
    std::string hugeSection;
    // A length of 64 MiB with no bytes after it: the reader must refuse the size before noticing
    // that the data is missing, or the error would say "truncated" instead.
    appendVarint(hugeSection, 64u << 20);
    struct Bad {
        std::string name, bytes, why;
    };
    const Bad cases[] = {
        {"empty", "", "truncated"},
        {"cut inside a block", car.substr(0, car.size() - 10), "truncated"},
        {"cut inside the header", car.substr(0, 20), "truncated"},
        {"version 2", badVersion, "version"},
        {"section longer than a block", car.substr(0, car.find("version") + 8) + hugeSection,
         "larger"},
        {"not a CAR", "<html>gateway says hello</html>", "CAR"},
    };
    EXPECT_FALSE(looksLikeCar(cases[5].bytes));
    for (const Bad& bad : cases) {
        auto read = readCar(bad.bytes, kPostLimits);
        ASSERT_FALSE(read) << bad.name;
        // Errors are matched by a word in the message, not by the whole text.
        EXPECT_NE(read.error().find(bad.why), std::string::npos) << bad.name << ": " << read.error();
    }
}

TEST(Car, LimitsBoundTheArchive) {
    const FileDag dag = buildFileDag(test::patternBytes(600000), 0);
    const std::string car = writeCar(dag.root, dag.blocks);
    DagLimits tight;
    // Each check resets the limits to DagLimits{} and tightens one of them, so only that limit can
    // cause the refusal.
    tight.maxCarBytes = car.size() - 1;
    EXPECT_FALSE(readCar(car, tight));
    tight = DagLimits{};
    tight.maxBlocks = dag.blocks.size() - 1;
    EXPECT_FALSE(readCar(car, tight));
    tight = DagLimits{};
    // 1000 bytes is far below the size of the largest block in a 600000-byte file, so at least one
    // section is over the limit.
    tight.maxBlockBytes = 1000;
    EXPECT_FALSE(readCar(car, tight));
}

}  // namespace
