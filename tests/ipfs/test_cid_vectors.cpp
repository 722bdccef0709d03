// CIDs our DAG builder gives must be the ones an independent importer gives the same bytes with
// Kubo's default settings (vectors from make_cid_vectors.mjs).
#include <gtest/gtest.h>

#include "ipfs/car.h"
#include "ipfs/dagbuilder.h"
#include "ipfs/verify.h"
#include "ipfstestdata.h"

using namespace corvada::ipfs;

namespace {

struct Vector {
    std::size_t size;
    const char* v0;
    const char* v1;
};

const Vector kVectors[] = {
#include "cid_vectors.inc"
};

// Settings "ipfs add" offers besides the defaults, and CIDv1 in base58btc as a node may write it
// (vectors from make_layout_vectors.mjs).
struct LayoutVector {
    std::size_t size;
    const char* pbLeavesV1;      // --cid-version=1 --raw-leaves=false
    const char* pbLeavesV1Base58;
    const char* rawLeavesV0;     // --cid-version=0 --raw-leaves
    const char* rawLeavesV1Base58;
};

const LayoutVector kLayoutVectors[] = {
#include "layout_vectors.inc"
};

TEST(CidVectors, BuilderMatchesTheIndependentImporter) {
    for (const Vector& v : kVectors) {
        SCOPED_TRACE(v.size);
        const std::string bytes = test::patternBytes(v.size);
        EXPECT_EQ(fileCid(bytes, 0).text(), v.v0);
        EXPECT_EQ(fileCid(bytes, 1).text(), v.v1);
    }
}

TEST(CidVectors, EveryVectorParsesBackAndItsCarVerifies) {
    for (const Vector& v : kVectors) {
        SCOPED_TRACE(v.size);
        const std::string bytes = test::patternBytes(v.size);
        for (int version : {0, 1}) {
            auto cid = parseCid(version == 0 ? v.v0 : v.v1);
            ASSERT_TRUE(cid) << cid.error();
            EXPECT_EQ(cid->text(), version == 0 ? v.v0 : v.v1);
            const FileDag dag = buildFileDag(bytes, version);
            auto fromCar = verifyCar(*cid, writeCar(dag.root, dag.blocks));
            ASSERT_TRUE(fromCar) << fromCar.error();
            EXPECT_EQ(fromCar.value(), bytes);
            auto plain = verifyFileBytes(*cid, bytes);
            ASSERT_TRUE(plain) << plain.error();
        }
    }
}

TEST(CidVectors, OneChunkCidV1IsARawCidAndLargerFilesAreDagPb) {
    EXPECT_EQ(fileCid(test::patternBytes(262144), 1).codec, kRawCodec);
    EXPECT_EQ(fileCid(test::patternBytes(262145), 1).codec, kDagPbCodec);
    const FileDag mebibyte = buildFileDag(test::patternBytes(1048576), 0);
    ASSERT_EQ(mebibyte.blocks.size(), 5u);
    std::uint64_t blockBytes = 0;
    for (const Block& block : mebibyte.blocks) blockBytes += block.data.size();
    EXPECT_EQ(mebibyte.treeBytes, blockBytes);
}

// A post pinned in any of these layouts can be read back from a gateway that sends the plain
// file, whichever base its CID was written in.
TEST(CidVectors, OtherLayoutsAndBase58TextsCheckFromThePlainFile) {
    for (const LayoutVector& v : kLayoutVectors) {
        SCOPED_TRACE(v.size);
        const std::string bytes = test::patternBytes(v.size);
        EXPECT_EQ(streamedFileCid(bytes, DagLayout{1, false}).text(), v.pbLeavesV1);
        EXPECT_EQ(streamedFileCid(bytes, DagLayout{0, true}).text(), v.rawLeavesV0);
        const auto pbLeaves = parseCid(v.pbLeavesV1Base58);
        ASSERT_TRUE(pbLeaves) << pbLeaves.error();
        EXPECT_EQ(pbLeaves->text(), v.pbLeavesV1) << "the canonical text is base32";
        std::string changed = bytes;
        changed[0] ^= 1;
        for (const char* text : {v.pbLeavesV1, v.pbLeavesV1Base58, v.rawLeavesV0, v.rawLeavesV1Base58}) {
            const auto cid = parseCid(text);
            ASSERT_TRUE(cid) << text << ": " << cid.error();
            auto plain = verifyFileBytes(*cid, bytes);
            EXPECT_TRUE(plain) << text << ": " << plain.error();
            EXPECT_FALSE(verifyFileBytes(*cid, changed)) << text;
        }
    }
}

}  // namespace
