#pragma once
// The IPFS stand-ins' content in the forms real IPFS uses: an upload becomes a UnixFS file DAG
// as Kubo builds it, and the gateway answers a CID with the file, one block (format raw) or a
// CAR archive of the file's DAG (format car, root first, depth-first, no duplicates).
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ipfs/dagbuilder.h"

namespace corvada::service {

enum class GatewayFormat { File, Raw, Car };

// ?format=raw|car wins over the Accept header (application/vnd.ipld.raw or .car); neither gives
// the file. An unknown format value gives nothing (the request is refused).
std::optional<GatewayFormat> gatewayFormat(const std::string& formatParam, const std::string& accept);

const char* contentTypeOf(GatewayFormat format);

// What an upload stores: under its root CID the file, and under each leaf's CID the file bytes
// that leaf holds, so every block of the DAG can be answered.
struct AddedFile {
    std::string cid;
    std::uint64_t treeBytes = 0;  // every block of the DAG, as add answers report the size
    std::vector<std::pair<std::string, std::string>> stored;  // CID text, file bytes under it
};

// cidVersion 0: CIDv0 with dag-pb leaves; 1: CIDv1 with raw leaves (Kubo's two defaults).
AddedFile addFile(const std::string& bytes, int cidVersion);
AddedFile addFile(const std::string& bytes, ipfs::DagLayout layout);

// The answer for cid in format, from the file bytes stored under it (or under the other
// version's spelling of the same multihash); nothing when no layout of those bytes makes a
// root with cid's multihash and codec. Blocks and archives name cid as it was asked.
std::optional<std::string> gatewayBody(const std::string& cid, const std::string& content,
                                       GatewayFormat format);

}  // namespace corvada::service
