// The streamed root CID must be the one the whole-file builder gives, however the bytes arrive,
// and both must build a balanced tree once a level overflows.
#include <gtest/gtest.h>

#include <map>

#include "ipfs/dagbuilder.h"
#include "ipfs/dagpb.h"
#include "ipfs/dagstream.h"
#include "ipfstestdata.h"

using namespace corvada::ipfs;

namespace {

Cid streamInPieces(const std::string& bytes, DagLayout layout, std::size_t piece,
                   std::uint64_t* treeBytes) {
    FileDagStream stream(layout);
    for (std::size_t at = 0; at < bytes.size(); at += piece)
        stream.add(std::string_view(bytes).substr(at, piece));
    const Cid root = stream.finish();
    *treeBytes = stream.treeBytes();
    return root;
}

TEST(DagStream, MatchesTheWholeFileBuilderAcrossLevelBoundaries) {
    // Chunks of 4 bytes and 3 links per node: 1, 3, 4, 9, 10, 27 and 28 leaves take the
    // tree through every case of a full, overflowing and ragged level.
    const std::size_t sizes[] = {0, 1, 4, 12, 13, 35, 36, 37, 108, 109, 111};
    const DagLayout layouts[] = {{0, false, 4, 3}, {1, true, 4, 3}, {0, true, 4, 3}, {1, false, 4, 3}};
    for (const DagLayout& layout : layouts) {
        for (std::size_t size : sizes) {
            const std::string bytes = test::patternBytes(size);
            const FileDag dag = buildFileDag(bytes, layout);
            for (std::size_t piece : {std::size_t{1}, std::size_t{3}, std::size_t{5}, std::size_t{1000}}) {
                SCOPED_TRACE(testing::Message() << "version " << layout.cidVersion << " raw "
                                                << layout.rawLeaves << " size " << size << " piece " << piece);
                std::uint64_t treeBytes = 0;
                EXPECT_EQ(streamInPieces(bytes, layout, piece, &treeBytes), dag.root);
                EXPECT_EQ(treeBytes, dag.treeBytes);
            }
        }
    }
}

TEST(DagStream, MatchesTheWholeFileBuilderPastKubosLinksPerNode) {
    // 175 chunks: the first level that needs a second parent with Kubo's own layout.
    const std::string bytes = test::patternBytes(kMaxLinksPerNode * kChunkBytes + 1);
    for (int version : {0, 1}) {
        std::uint64_t treeBytes = 0;
        EXPECT_EQ(streamInPieces(bytes, defaultLayout(version), 100000, &treeBytes).text(),
                  buildFileDag(bytes, version).root.text());
        EXPECT_EQ(fileCid(bytes, version), buildFileDag(bytes, version).root);
    }
}

// Depth of every leaf under cid, left to right.
void leafDepths(const Cid& cid, const std::map<std::string, std::string>& blocks, int depth,
                std::vector<int>& out, std::vector<std::size_t>* rootLinks) {
    auto node = decodePbNode(blocks.at(cid.bytes()), 1000);
    ASSERT_TRUE(node) << node.error();
    if (rootLinks) rootLinks->push_back(node->links.size());
    if (node->links.empty()) return out.push_back(depth);
    for (const PbLink& link : node->links) leafDepths(link.cid, blocks, depth + 1, out, nullptr);
}

TEST(DagStream, TreesAreBalancedWithEveryLeafAtOneDepth) {
    // Ten one-byte chunks, three links: 3+3+3+1 under four nodes, 3+1 above them, a root of 2.
    const std::string bytes = test::patternBytes(10);
    const FileDag dag = buildFileDag(bytes, DagLayout{0, false, 1, 3});
    std::map<std::string, std::string> blocks;
    for (const Block& block : dag.blocks) blocks[block.cid.bytes()] = block.data;
    std::vector<int> depths;
    std::vector<std::size_t> rootLinks;
    leafDepths(dag.root, blocks, 0, depths, &rootLinks);
    EXPECT_EQ(depths, std::vector<int>(10, 3));
    EXPECT_EQ(rootLinks, std::vector<std::size_t>{2});
    std::uint64_t treeBytes = 0;
    EXPECT_EQ(streamInPieces(bytes, DagLayout{0, false, 1, 3}, 2, &treeBytes), dag.root);
}

}  // namespace
