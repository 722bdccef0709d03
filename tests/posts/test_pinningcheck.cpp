// A pinning service's answer is believed only when it names the address of the uploaded bytes.
#include <gtest/gtest.h>

#include "ipfs/dagbuilder.h"
#include "ipfs/multibase.h"
#include "posts/pinningcheck.h"

using namespace corvada;

TEST(PinningCheck, TheAnsweredCidIsReadAsTheServiceWouldReadIt) {
    struct Case {
        const char* answer;
        const char* cid;
    } cases[] = {
        {R"({"IpfsHash":"QmA","PinSize":3,"Timestamp":"2026-01-01T00:00:00Z"})", "QmA"},
        {R"({"Name":"pub.tmp","Hash":"QmB","Size":"3"})", "QmB"},
        {R"({"Hash":"QmB","IpfsHash":"QmA"})", "QmA"},  // Pinata's name first, as the service reads it
        {R"({"IpfsHash":"QmA","IpfsHash":"QmC"})", ""},  // the service might take either
        {R"({"Ipfs\u0048ash":"QmC","IpfsHash":"QmA"})", ""},
        {R"({"IpfsHash":7})", ""},
        {R"(["QmA"])", ""},
        {"QmA", ""},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(pinnedCidText(c.answer), c.cid) << c.answer;
}

TEST(PinningCheck, EitherCidVersionOfTheUploadedBytesIsAccepted) {
    const std::string sealed(600000, 's');  // more than one chunk, so v0 and v1 leaves differ
    const ipfs::Cid v0 = ipfs::fileCid(sealed, 0);
    const ipfs::Cid sameDagAsV1{1, v0.codec, v0.digest};
    const ipfs::Cid rawLeaves = ipfs::fileCid(sealed, 1);
    const ipfs::Cid v0OverRawLeaves{0, rawLeaves.codec, rawLeaves.digest};
    const ipfs::Cid pbLeavesV1 = ipfs::streamedFileCid(sealed, ipfs::DagLayout{1, false});
    for (const ipfs::Cid& cid : {v0, sameDagAsV1, rawLeaves, v0OverRawLeaves, pbLeavesV1}) {
        EXPECT_TRUE(isCidOfFile(cid.text(), sealed)) << cid.text();
        if (cid.version == 1) {
            EXPECT_TRUE(isCidOfFile("z" + ipfs::base58btcEncode(cid.bytes()), sealed)) << "base58btc";
        }
    }

    const std::string small = "a short sealed post";
    EXPECT_TRUE(isCidOfFile(ipfs::fileCid(small, 1).text(), small)) << "a raw CID for one chunk";
    EXPECT_FALSE(isCidOfFile(ipfs::fileCid(small, 0).text(), sealed)) << "another post";
    EXPECT_FALSE(isCidOfFile(ipfs::Cid{1, ipfs::kRawCodec, v0.digest}.text(), sealed)) << "codec changed";
    EXPECT_FALSE(isCidOfFile("", sealed));
    EXPECT_FALSE(isCidOfFile("not a cid", sealed));
}

// The registration names the CID as this client writes it; the rest of the answer goes as it came.
TEST(PinningCheck, TheAnswerCarriesTheCanonicalCidText) {
    struct Case {
        std::string answer, written, canonical, sent;
    } cases[] = {
        {R"({"Name":"pub","Hash":"zb2rhA","Size":"9"})", "zb2rhA", "bafkreiA",
         R"({"Name":"pub","Hash":"bafkreiA","Size":"9"})"},
        {R"({"IpfsHash":"QmA","PinSize":3})", "QmA", "QmA", R"({"IpfsHash":"QmA","PinSize":3})"},
        {R"({"IpfsHash" : "zdj7B"})", "zdj7B", "bafybeiB", R"({"IpfsHash" : "bafybeiB"})"},
    };
    for (const Case& c : cases) EXPECT_EQ(withCidText(c.answer, c.written, c.canonical), c.sent) << c.answer;
}
