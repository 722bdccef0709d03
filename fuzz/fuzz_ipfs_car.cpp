// What a gateway answers for a post: CAR archives, CID texts and dag-pb blocks. Properties: an
// archive that verifies gives a file within a post's limits, the same file every time, and,
// when it is the file Kubo's defaults make for that root, our own archive of it verifies to the
// same bytes; a CID read from text reads back from its own text; a dag-pb node that decodes
// encodes to exactly the bytes it came from (one encoding per node, so one CID).
#include "fuzzsupport.h"
#include "ipfs/car.h"
#include "ipfs/dagbuilder.h"
#include "ipfs/dagpb.h"
#include "ipfs/verify.h"

using namespace corvada;
using namespace corvada::fuzz;

namespace {

void checkCar(const std::string& bytes) {
    auto car = ipfs::readCar(bytes, ipfs::kPostLimits);
    if (!car) return;
    for (const ipfs::Cid& root : car->roots) {
        auto file = ipfs::verifyCar(root, bytes);
        if (!file) continue;
        FUZZ_CHECK(file->size() <= ipfs::kPostLimits.maxFileBytes, "a verified file beyond the limit");
        auto again = ipfs::verifyCar(root, bytes);
        FUZZ_CHECK(again && again.value() == file.value(), "verifying twice differs");
        const ipfs::FileDag ours = ipfs::buildFileDag(file.value(), root.version);
        if (ours.root == root) {
            auto rebuilt = ipfs::verifyCar(root, ipfs::writeCar(ours.root, ours.blocks));
            FUZZ_CHECK(rebuilt && rebuilt.value() == file.value(), "our archive of a verified file differs");
        }
    }
}

void checkCidText(const std::string& text) {
    auto cid = ipfs::parseCid(text);
    if (!cid) return;
    auto back = ipfs::parseCid(cid->text());
    FUZZ_CHECK(back && back.value() == cid.value(), "a CID does not read back from its text: " + printable(text));
    if (text[0] == 'Q' || text[0] == 'b')
        FUZZ_CHECK(cid->text() == text, "two spellings of one CID: " + printable(text));
}

void checkDagPb(const std::string& bytes) {
    auto node = ipfs::decodePbNode(bytes, ipfs::kPostLimits.maxLinks);
    if (!node) return;
    FUZZ_CHECK(ipfs::encodePbNode(node.value()) == bytes, "a dag-pb node with two encodings: " + printable(bytes));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes = bytesOf(data, size);
    checkCar(bytes);
    checkCidText(bytes);
    checkDagPb(bytes);
    return 0;
}
