#include "service/ipfsgateway.h"

#include "ipfs/car.h"
#include "ipfs/dagbuilder.h"
#include "ipfs/dagpb.h"
#include "ipfs/unixfs.h"

namespace corvada::service {
namespace {

bool mentions(const std::string& header, const std::string& type) {
    return header.find(type) != std::string::npos;
}

// The file bytes a leaf block holds.
std::optional<std::string> leafContent(const ipfs::Block& block) {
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

AddedFile addFile(const std::string& bytes, int cidVersion) {
    const ipfs::FileDag dag = ipfs::buildFileDag(bytes, cidVersion);
    AddedFile added{dag.root.text(), dag.treeBytes, {{dag.root.text(), bytes}}};
    for (const ipfs::Block& block : dag.blocks) {
        if (block.cid == dag.root) continue;
        if (auto content = leafContent(block)) added.stored.emplace_back(block.cid.text(), *content);
    }
    return added;
}

std::optional<std::string> gatewayBody(const std::string& cidText, const std::string& content,
                                       GatewayFormat format) {
    if (format == GatewayFormat::File) return content;
    auto cid = ipfs::parseCid(cidText);
    if (!cid) return std::nullopt;
    const ipfs::FileDag dag = ipfs::buildFileDag(content, cid->version);
    if (!(dag.root == cid.value())) return std::nullopt;
    if (format == GatewayFormat::Raw) return dag.blocks.front().data;
    return ipfs::writeCar(dag.root, dag.blocks);
}

}  // namespace corvada::service
