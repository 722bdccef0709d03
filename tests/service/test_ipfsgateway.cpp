// The stand-ins' IPFS forms: what an upload stores and what the gateway answers in each format.
#include <gtest/gtest.h>

#include "ipfs/dagbuilder.h"
#include "ipfs/verify.h"
#include "service/gatewayredirect.h"
#include "service/ipfsgateway.h"

namespace corvada::service {
namespace {

std::string bytesOf(std::size_t size) {
    std::string b(size, '\0');
    for (std::size_t i = 0; i < size; ++i) b[i] = static_cast<char>(i * 13 % 251);
    return b;
}

// The query's format wins over the Accept header, as the "car" row with a raw Accept shows; an
// Accept value carrying parameters such as "; version=1" still selects CAR, an Accept that names
// neither IPLD type falls back to File, and an unknown format like "tar" yields no format at all.
TEST(IpfsGateway, FormatComesFromTheQueryFirstThenTheAcceptHeader) {
    struct Case {
        const char *format, *accept;
        std::optional<GatewayFormat> expected;
    };
    const Case cases[] = {
        {"", "", GatewayFormat::File},
        {"raw", "", GatewayFormat::Raw},
        {"car", "application/vnd.ipld.raw", GatewayFormat::Car},
        {"", "application/vnd.ipld.raw", GatewayFormat::Raw},
        {"", "application/vnd.ipld.car; version=1", GatewayFormat::Car},
        {"", "text/html, */*", GatewayFormat::File},
        {"tar", "", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(gatewayFormat(c.format, c.accept), c.expected) << c.format << c.accept;
}

TEST(IpfsGateway, UploadsAreStoredUnderEveryBlockOfTheirDag) {
    // At 600000 bytes the DAG is a root over three leaves, so four stored entries are expected:
    // the root CID first with the whole file, then one entry per chunk in file order.
    const std::string file = bytesOf(600000);  // three chunks
    // Version 0 gives a CIDv0, which is why the CID starts with "Qm" and must equal the text of
    // ipfs::fileCid for the same version.
    const AddedFile v0 = addFile(file, 0);
    EXPECT_EQ(v0.cid, ipfs::fileCid(file, 0).text());
    EXPECT_EQ(v0.cid.substr(0, 2), "Qm");
    ASSERT_EQ(v0.stored.size(), 4u);
    EXPECT_EQ(v0.stored[0], (std::pair{v0.cid, file}));
    EXPECT_EQ(v0.stored[1].second, file.substr(0, ipfs::kChunkBytes));
    // The last leaf holds only what remains after two full chunks, taken from offset 2 *
    // kChunkBytes to the end.
    EXPECT_EQ(v0.stored[3].second, file.substr(2 * ipfs::kChunkBytes));

    // A file that fits in one chunk under version 1 is stored as a single block whose CID starts
    // with "bafkrei".
    const AddedFile small = addFile("one chunk", 1);
    EXPECT_EQ(small.cid.substr(0, 7), "bafkrei");
    EXPECT_EQ(small.stored.size(), 1u);
}

TEST(IpfsGateway, EveryStoredBlockIsAnsweredInEveryFormat) {
    const std::string file = bytesOf(600000);
    for (int version : {0, 1}) {
        const ipfs::FileDag dag = ipfs::buildFileDag(file, version);
        const AddedFile added = addFile(file, version);
        // Each stored pair is checked in all three formats: File returns the content unchanged,
        // Raw must hash to its CID, and CAR must verify against the CID and rebuild the same
        // content.
        for (const auto& [cidText, content] : added.stored) {
            const auto cid = ipfs::parseCid(cidText);
            ASSERT_TRUE(cid);
            EXPECT_EQ(gatewayBody(cidText, content, GatewayFormat::File), content);
            const auto raw = gatewayBody(cidText, content, GatewayFormat::Raw);
            ASSERT_TRUE(raw);
            EXPECT_TRUE(ipfs::blockMatches(*cid, *raw));
            const auto car = gatewayBody(cidText, content, GatewayFormat::Car);
            ASSERT_TRUE(car);
            auto checked = ipfs::verifyCar(*cid, *car);
            ASSERT_TRUE(checked) << checked.error();
            EXPECT_EQ(checked.value(), content);
        }
        // Raw output for the root with bytes that do not match it is refused with no body.
        EXPECT_EQ(gatewayBody(dag.root.text(), "other bytes", GatewayFormat::Raw), std::nullopt);
    }
}

// What a forum service with its own node writes into Location for GET /ipfs/<cid>: the path
// reaches us decoded, so anything but a CID is refused, and the query is encoded again.
TEST(IpfsGateway, RedirectsOnlyContentIdsWithTheQueryEncodedAgain) {
    // Both CID versions are redirected. A query that is already percent-encoded passes through
    // unchanged, including '/' and '?'. Quotes, angle brackets, spaces, CR, LF, '#' and a '%' not
    // followed by two hex digits are encoded. A CID with a query or fragment appended, a truncated
    // CID, one followed by markup, or an empty CID gets no Location.
    const std::string v0 = ipfs::fileCid("redirected", 0).text();
    const std::string v1 = ipfs::fileCid("redirected", 1).text();
    const std::string node = "https://ipfs.example";
    struct Case {
        std::string cid, query;
        std::optional<std::string> location;
    } cases[] = {
        {v0, "", node + "/ipfs/" + v0},
        {v1, "format=car", node + "/ipfs/" + v1 + "?format=car"},
        {v0, "a=%3F%23&b=x/y?z", node + "/ipfs/" + v0 + "?a=%3F%23&b=x/y?z"},
        {v0, "q=\"<a b>\"\r\n#%zz", node + "/ipfs/" + v0 + "?q=%22%3Ca%20b%3E%22%0D%0A%23%25zz"},
        {v0 + "?format=car#frag", "", std::nullopt},
        {"QmX", "", std::nullopt},
        {v0 + "\"<x>", "", std::nullopt},
        {"", "", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(gatewayLocation(node, c.cid, c.query), c.location) << c.cid << " " << c.query;
}

}  // namespace
}  // namespace corvada::service
