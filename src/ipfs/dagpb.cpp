/*
 * Encodes and decodes dag-pb nodes in the one canonical field order. decodePbNode walks the node's
 * top-level fields and hands each link payload to decodeLink, which reads the hash through
 * readCidBytes. Both refuse unknown fields, wrong wire types and any order other than the
 * canonical one.
 */
#include "ipfs/dagpb.h"

#include "ipfs/protobuf.h"
#include "ipfs/varint.h"

namespace corvada::ipfs {
namespace {

Result<PbLink> decodeLink(std::string_view bytes) {
    PbLink link;
    bool haveHash = false;
    int lastField = 0;
    while (!bytes.empty()) {
        auto key = protobuf::readKey(bytes);
        if (!key) return fail("dag-pb link: " + key.error());
        // Field numbers must strictly increase, which rules out repeats and any order except Hash,
        // Name, Tsize.
        if (key->field <= lastField) return fail("dag-pb link fields out of order or repeated");
        lastField = key->field;
        if (key->field == 1 && key->wireType == protobuf::kBytes) {
            auto hash = protobuf::readBytes(bytes);
            if (!hash) return fail("dag-pb link: " + hash.error());
            std::string_view cidBytes = *hash;
            auto cid = readCidBytes(cidBytes);
            if (!cid) return fail("dag-pb link: " + cid.error());
            // The Hash field must hold exactly one CID with nothing after it.
            if (!cidBytes.empty()) return fail("dag-pb link hash has trailing bytes");
            link.cid = std::move(cid).value();
            haveHash = true;
        } else if (key->field == 2 && key->wireType == protobuf::kBytes) {
            auto name = protobuf::readBytes(bytes);
            if (!name) return fail("dag-pb link: " + name.error());
            link.name = std::string(*name);
        } else if (key->field == 3 && key->wireType == protobuf::kVarint) {
            auto tsize = readVarint(bytes);
            if (!tsize) return fail("dag-pb link: " + tsize.error());
            link.tsize = *tsize;
        } else {
            return fail("dag-pb link holds an unknown field");
        }
    }
    if (!haveHash) return fail("dag-pb link without a hash");
    return link;
}

}  // namespace

std::string encodePbNode(const PbNode& node) {
    std::string out;
    for (const PbLink& link : node.links) {
        std::string encoded;
        protobuf::appendBytesField(encoded, 1, link.cid.bytes());
        if (link.name) protobuf::appendBytesField(encoded, 2, *link.name);
        // Name and Tsize are written only when set; a name that is set but empty still gets a
        // zero-length field.
        if (link.tsize) protobuf::appendVarintField(encoded, 3, *link.tsize);
        // Each link is encoded on its own first, because it is embedded as a length-prefixed bytes
        // field.
        protobuf::appendBytesField(out, 2, encoded);
    }
    if (node.data) protobuf::appendBytesField(out, 1, *node.data);
    return out;
}

Result<PbNode> decodePbNode(std::string_view block, std::size_t maxLinks) {
    PbNode node;
    while (!block.empty()) {
        auto key = protobuf::readKey(block);
        if (!key) return fail("dag-pb node: " + key.error());
        // Both known fields are bytes, so a varint or any other wire type for field 1 or 2 is
        // refused too.
        if (key->wireType != protobuf::kBytes || (key->field != 1 && key->field != 2))
            return fail("dag-pb node holds an unknown field");
        // Data must be the last field: a link or a second Data after it fails, so Links always
        // come before Data.
        if (node.data) return fail("dag-pb node has fields after its data");
        auto payload = protobuf::readBytes(block);
        if (!payload) return fail("dag-pb node: " + payload.error());
        if (key->field == 1) {
            // A present but empty Data field stays distinct from an absent one; the view points
            // into block.
            node.data = *payload;
            continue;
        }
        // Checked before decoding, so the link past the limit is refused without being parsed.
        if (node.links.size() == maxLinks) return fail("dag-pb node has too many links");
        auto link = decodeLink(*payload);
        if (!link) return fail(link.error());
        node.links.push_back(std::move(link).value());
    }
    return node;
}

}  // namespace corvada::ipfs
