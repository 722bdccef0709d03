/*
 * Maps an upload to what a UnixFS file DAG holds and answers gateway requests from stored file
 * bytes. addFile builds the DAG once, storing the whole file under the root CID and each leaf's
 * decoded bytes under its CID. gatewayBody rebuilds the DAG from the bytes, trying layouts until
 * the root's codec and digest match the CID asked for, then returns a block or a CAR.
 */
#include "service/ipfsgateway.h"

#include "ipfs/car.h"
#include "ipfs/dagbuilder.h"
#include "ipfs/dagpb.h"
#include "ipfs/unixfs.h"

namespace corvada::service {
namespace {

bool mentions(const std::string& header, const std::string& type) {
    // This is a plain substring test, with no media-type parsing or quality values.
    return header.find(type) != std::string::npos;
}

// The file bytes a leaf block holds.
std::optional<std::string> leafContent(const ipfs::Block& block) {
    // A raw leaf is its own bytes. A dag-pb leaf keeps them in its UnixFS data, and absent data
    // gives an empty string.
    if (block.cid.codec == ipfs::kRawCodec) return block.data;
    auto node = ipfs::decodePbNode(block.data, 0);
    if (!node || !node->data) return std::nullopt;
    auto meta = ipfs::decodeUnixFs(*node->data, 0);
    if (!meta) return std::nullopt;
    return std::string(meta->data.value_or(std::string_view()));
}

}  // namespace

std::optional<GatewayFormat> gatewayFormat(const std::string& formatParam, const std::string& accept) {
    if (formatParam == "raw") return GatewayFormat::Raw;
    if (formatParam == "car") return GatewayFormat::Car;
    if (!formatParam.empty()) return std::nullopt;
    // Raw is tested first, so an Accept header naming both types gives Raw.
    if (mentions(accept, "application/vnd.ipld.raw")) return GatewayFormat::Raw;
    if (mentions(accept, "application/vnd.ipld.car")) return GatewayFormat::Car;
    return GatewayFormat::File;
}

const char* contentTypeOf(GatewayFormat format) {
    switch (format) {
        case GatewayFormat::Raw: return "application/vnd.ipld.raw";
        case GatewayFormat::Car: return "application/vnd.ipld.car; version=1; order=dfs; dups=n";
        case GatewayFormat::File: break;
    }
    return "application/octet-stream";
}

namespace {

// The DAG of content whose root has cid's multihash and codec, in whichever layout "ipfs add"
// may have built it.
std::optional<ipfs::FileDag> dagFor(const ipfs::Cid& cid, const std::string& content) {
    std::vector<ipfs::DagLayout> layouts;
    if (cid.codec == ipfs::kRawCodec) layouts = {{1, true}};
    // A root's multihash is the same in either spelling: the other version's layouts last.
    else if (cid.version == 0) layouts = {{0, false}, {0, true}, {1, false}};
    else layouts = {{1, true}, {1, false}, {0, false}};
    for (const ipfs::DagLayout& layout : layouts) {
        ipfs::FileDag dag = ipfs::buildFileDag(content, layout);
        // Only codec and digest are compared, so a v0 and a v1 CID of one multihash both match the
        // same build.
        if (dag.root.codec == cid.codec && dag.root.digest == cid.digest) return dag;
    }
    return std::nullopt;
}

}  // namespace

AddedFile addFile(const std::string& bytes, int cidVersion) {
    return addFile(bytes, ipfs::DagLayout{cidVersion == 0 ? 0 : 1, cidVersion != 0});
}

AddedFile addFile(const std::string& bytes, ipfs::DagLayout layout) {
    const ipfs::FileDag dag = ipfs::buildFileDag(bytes, layout);
    AddedFile added{dag.root.text(), dag.treeBytes, {{dag.root.text(), bytes}}};
    for (const ipfs::Block& block : dag.blocks) {
        // The root is already stored, with the whole file.
        if (block.cid == dag.root) continue;
        if (auto content = leafContent(block)) added.stored.emplace_back(block.cid.text(), *content);
    }
    return added;
}

std::optional<std::string> gatewayBody(const std::string& cidText, const std::string& content,
                                       GatewayFormat format) {
    // The File format returns the bytes without checking them against the CID.
    if (format == GatewayFormat::File) return content;
    auto cid = ipfs::parseCid(cidText);
    if (!cid) return std::nullopt;
    std::optional<ipfs::FileDag> dag = dagFor(cid.value(), content);
    if (!dag) return std::nullopt;
    if (format == GatewayFormat::Raw) return dag->blocks.front().data;
    // The root is renamed to the CID as asked, which may spell the same multihash in the other
    // version.
    dag->blocks.front().cid = cid.value();
    return ipfs::writeCar(cid.value(), dag->blocks);
}

}  // namespace corvada::service
