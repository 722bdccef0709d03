// CAR v1 archives: what we write we read back, and broken framing is refused.
#include <gtest/gtest.h>

#include "ipfs/car.h"
#include "ipfs/dagbuilder.h"
#include "ipfs/varint.h"
#include "ipfstestdata.h"

using namespace corvada::ipfs;

namespace {

TEST(Car, RoundTripKeepsRootsBlocksAndOrder) {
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
        EXPECT_EQ(read->sections[0].cid, dag.root);  // root first
        EXPECT_TRUE(looksLikeCar(car));
    }
}

TEST(Car, CidV0SectionsHoldTheBareMultihash) {
    const FileDag dag = buildFileDag("hello", 0);
    const std::string car = writeCar(dag.root, dag.blocks);
    const std::string multihash = dag.root.bytes();
    ASSERT_EQ(multihash.size(), 34u);
    EXPECT_NE(car.find(std::string(1, static_cast<char>(34 + dag.blocks[0].data.size())) + multihash),
              std::string::npos);
}

TEST(Car, MalformedFramingIsRefused) {
    const FileDag dag = buildFileDag(test::patternBytes(300000), 1);
    const std::string car = writeCar(dag.root, dag.blocks);
    std::string badVersion = car;
    badVersion[badVersion.find("version") + 7] = 2;
    std::string hugeSection;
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
        EXPECT_NE(read.error().find(bad.why), std::string::npos) << bad.name << ": " << read.error();
    }
}

TEST(Car, LimitsBoundTheArchive) {
    const FileDag dag = buildFileDag(test::patternBytes(600000), 0);
    const std::string car = writeCar(dag.root, dag.blocks);
    DagLimits tight;
    tight.maxCarBytes = car.size() - 1;
    EXPECT_FALSE(readCar(car, tight));
    tight = DagLimits{};
    tight.maxBlocks = dag.blocks.size() - 1;
    EXPECT_FALSE(readCar(car, tight));
    tight = DagLimits{};
    tight.maxBlockBytes = 1000;
    EXPECT_FALSE(readCar(car, tight));
}

}  // namespace
