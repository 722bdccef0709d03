// Content is accepted only when it is exactly what its CID names; hostile answers are refused.
#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "ipfs/car.h"
#include "ipfs/dagbuilder.h"
#include "ipfs/dagpb.h"
#include "ipfs/unixfs.h"
#include "ipfs/verify.h"
#include "ipfstestdata.h"

using namespace corvada::ipfs;

namespace {

std::string carOf(const FileDag& dag) { return writeCar(dag.root, dag.blocks); }

// A dag-pb file node over the given children (CID and file bytes under each).
Block fileNode(const std::vector<std::pair<Cid, std::uint64_t>>& children) {
    UnixFsData meta;
    PbNode node;
    std::uint64_t total = 0;
    for (const auto& [cid, size] : children) {
        node.links.push_back(PbLink{cid, std::string(), size});
        meta.blockSizes.push_back(size);
        total += size;
    }
    meta.fileSize = total;
    const std::string metaBytes = encodeUnixFs(meta);
    node.data = metaBytes;
    std::string bytes = encodePbNode(node);
    return Block{cidOfBlock(0, kDagPbCodec, bytes), bytes};
}

Block rawBlock(const std::string& bytes) { return Block{cidOfBlock(1, kRawCodec, bytes), bytes}; }

void expectRefused(const Cid& root, const std::string& car, const std::string& why) {
    auto file = verifyCar(root, car);
    ASSERT_FALSE(file) << why;
    EXPECT_NE(file.error().find(why), std::string::npos) << file.error();
}

TEST(VerifyCar, HostileArchivesAreRefused) {
    const FileDag dag = buildFileDag(test::patternBytes(700000), 0);  // root and three leaves
    ASSERT_EQ(dag.blocks.size(), 4u);
    auto with = [&](const std::function<void(std::vector<Block>&)>& change) {
        std::vector<Block> blocks = dag.blocks;
        change(blocks);
        return writeCar(dag.root, blocks);
    };
    expectRefused(dag.root, with([](auto& b) { b.pop_back(); }), "lacks block");
    expectRefused(dag.root, with([](auto& b) { std::swap(b[1], b[2]); }), "out of order");
    expectRefused(dag.root, with([](auto& b) { b.push_back(b[1]); }), "not part of the file");
    expectRefused(dag.root, with([](auto& b) { b.insert(b.begin() + 2, b[1]); }), "out of order");
    expectRefused(dag.root, with([](auto& b) { b.push_back(rawBlock("stowaway")); }),
                  "not part of the file");
    expectRefused(dag.root, with([](auto& b) { b[2].data[100] ^= 1; }), "does not match");
    expectRefused(dag.root, with([](auto& b) { b.erase(b.begin()); }), "out of order");
    const std::string car = carOf(dag);
    expectRefused(dag.root, car.substr(0, car.size() - 1), "truncated");
    const FileDag other = buildFileDag("another post", 0);
    expectRefused(other.root, car, "not rooted");
}

TEST(VerifyCar, SwappedContentUnderTheRightRootIsRefused) {
    // The answer claims the requested root but carries another file's blocks under it.
    const FileDag wanted = buildFileDag(test::patternBytes(300000), 0);
    FileDag other = buildFileDag(test::patternBytes(300001), 0);
    other.blocks[0].cid = wanted.root;
    expectRefused(wanted.root, writeCar(wanted.root, other.blocks), "does not match");
}

TEST(VerifyCar, SizesMustAgreeWithTheUnixFsMetadata) {
    const Block leaf = rawBlock("0123456789");
    const Block lying = fileNode({{leaf.cid, 11}});
    expectRefused(lying.cid, writeCar(lying.cid, {lying, leaf}), "size its parent states");

    UnixFsData meta;
    meta.blockSizes = {10};
    meta.fileSize = 12;
    const std::string bytes = encodePbNode(PbNode{{PbLink{leaf.cid, std::string(), 10}}, encodeUnixFs(meta)});
    const Block wrongTotal{cidOfBlock(0, kDagPbCodec, bytes), bytes};
    expectRefused(wrongTotal.cid, writeCar(wrongTotal.cid, {wrongTotal, leaf}), "file size it states");

    UnixFsData dir;
    dir.type = UnixFsType::Directory;
    const std::string dirBytes = encodePbNode(PbNode{{}, encodeUnixFs(dir)});
    const Block directory{cidOfBlock(0, kDagPbCodec, dirBytes), dirBytes};
    expectRefused(directory.cid, writeCar(directory.cid, {directory}), "directory");
}

TEST(VerifyCar, DeepChainsAndSelfRepeatingDagsAreBounded) {
    // A chain one level deeper than the limit.
    Block below = rawBlock("x");
    std::vector<Block> chain{below};
    for (std::size_t i = 0; i <= kPostLimits.maxDepth; ++i) {
        below = fileNode({{below.cid, 1}});
        chain.insert(chain.begin(), below);
    }
    expectRefused(below.cid, writeCar(below.cid, chain), "deeper");

    // Content addressing rules out real cycles; the nearest thing is a small DAG that names the
    // same nodes again and again. Three blocks that would unfold to 174 * 174 * 64 KiB.
    const Block leaf = rawBlock(std::string(65536, 'a'));
    const Block middle = fileNode(std::vector<std::pair<Cid, std::uint64_t>>(174, {leaf.cid, 65536}));
    const Block top = fileNode(std::vector<std::pair<Cid, std::uint64_t>>(174, {middle.cid, 174 * 65536}));
    expectRefused(top.cid, writeCar(top.cid, {top, middle, leaf}), "larger than any post");

    // A block that names itself cannot hash to its own name.
    const Cid claimed = cidOfBlock(0, kDagPbCodec, "placeholder");
    const Block selfish = fileNode({{claimed, 1}});
    expectRefused(claimed, writeCar(claimed, {Block{claimed, selfish.data}}), "does not match");
}

TEST(VerifyCar, RepeatedLeavesAreFineWithOrWithoutDuplicates) {
    // 512 KiB of zeros: two identical leaves under one root.
    const std::string zeros(2 * kChunkBytes, '\0');
    const FileDag dag = buildFileDag(zeros, 0);
    ASSERT_EQ(dag.blocks.size(), 2u);
    auto plain = verifyCar(dag.root, carOf(dag));
    ASSERT_TRUE(plain) << plain.error();
    EXPECT_EQ(plain.value(), zeros);
    auto dups = verifyCar(dag.root, writeCar(dag.root, {dag.blocks[0], dag.blocks[1], dag.blocks[1]}));
    ASSERT_TRUE(dups) << dups.error();
    EXPECT_EQ(dups.value(), zeros);
}

TEST(VerifyCar, ABlockRepeatedWithOtherBytesIsRefusedAtOnce) {
    // A root naming one tiny leaf a thousand times, the leaf, then a forged 1 MiB "repeat" of
    // it: each later visit used to hash the forgery again.
    const Block leaf = rawBlock("x");
    const Block root = fileNode(std::vector<std::pair<Cid, std::uint64_t>>(1000, {leaf.cid, 1}));
    const Block forged{leaf.cid, std::string(1u << 20, 'y')};
    expectRefused(root.cid, writeCar(root.cid, {root, leaf, forged}), "repeats block " + leaf.cid.text() + " with other bytes");
}

namespace {

// A gateway answering one block per request, from a table; it records what it was asked for.
class TableSource : public BlockSource {
public:
    // A source like the network's stops reading at maxBytes; a careless one hands over anything.
    TableSource(const std::vector<Block>& blocks, bool stopsAtLimit) : stopsAtLimit_(stopsAtLimit) {
        for (const Block& b : blocks) table_[b.cid.bytes()] = b.data;
    }
    Result<std::string> fetch(const Cid& cid, std::size_t maxBytes) override {
        const auto found = table_.find(cid.bytes());
        if (found == table_.end()) return fail("no such block");
        if (stopsAtLimit_ && found->second.size() > maxBytes) return fail("answer too long");
        served += found->second.size();
        return found->second;
    }
    std::size_t served = 0;

private:
    bool stopsAtLimit_;
    std::map<std::string, std::string> table_;
};

}  // namespace

TEST(AssembleFile, BlockByBlockFetchesNoMoreBytesThanAPostIsWorth) {
    // A file of eight bytes whose nodes each carry half a MiB of link name: every block is
    // within the block limit and the file within the file limit, but the walk must stop once
    // the blocks add up to more than any post's.
    const Block leaf = rawBlock("x");
    std::vector<Block> blocks{leaf};
    std::vector<std::pair<Cid, std::uint64_t>> children;
    for (int i = 0; i < 8; ++i) {
        UnixFsData meta;
        meta.blockSizes = {1};
        meta.fileSize = 1;
        const std::string padding(512 * 1024, static_cast<char>('a' + i));
        const std::string bytes = encodePbNode(PbNode{{PbLink{leaf.cid, padding, 1}}, encodeUnixFs(meta)});
        blocks.push_back(Block{cidOfBlock(0, kDagPbCodec, bytes), bytes});
        children.push_back({blocks.back().cid, 1});
    }
    const Block root = fileNode(children);
    blocks.push_back(root);

    TableSource network(blocks, true);
    auto file = assembleFile(root.cid, network);
    ASSERT_FALSE(file);
    EXPECT_EQ(file.error(), "answer too long");  // asked for no more than was left
    EXPECT_LE(network.served, kPostLimits.maxFetchedBytes);

    TableSource careless(blocks, false);
    file = assembleFile(root.cid, careless);
    ASSERT_FALSE(file);
    EXPECT_NE(file.error().find("add up to more than any post's"), std::string::npos) << file.error();

    // Under a larger budget the same DAG is assembled: the bound refused it, nothing else.
    DagLimits roomy;
    roomy.maxFetchedBytes = 8u << 20;
    TableSource all(blocks, true);
    auto accepted = assembleFile(root.cid, all, roomy);
    ASSERT_TRUE(accepted) << accepted.error();
    EXPECT_EQ(accepted.value(), "xxxxxxxx");
}

TEST(VerifyFileBytes, RawAndRebuiltDagPbCidsCheckPlainBytes) {
    const std::string post = test::patternBytes(500000);
    for (int version : {0, 1}) {
        const Cid cid = fileCid(post, version);
        EXPECT_TRUE(verifyFileBytes(cid, post));
        std::string swapped = post;
        swapped[499999] ^= 1;
        auto refused = verifyFileBytes(cid, swapped);
        ASSERT_FALSE(refused);
        EXPECT_NE(refused.error().find("does not match its address"), std::string::npos);
    }
    EXPECT_FALSE(verifyFileBytes(fileCid("", 1), std::string(kPostLimits.maxFileBytes + 1, 'a')));
}

}  // namespace
