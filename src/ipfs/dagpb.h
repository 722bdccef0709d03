#pragma once
// dag-pb nodes: PBNode { repeated PBLink Links = 2; optional bytes Data = 1; } and
// PBLink { bytes Hash = 1; string Name = 2; uint64 Tsize = 3; }, written in the canonical order
// (Links before Data, link fields in number order) and read only in that order, so one node
// has one encoding and one CID.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ipfs/cid.h"
#include "ipfs/result.h"

namespace corvada::ipfs {

struct PbLink {
    Cid cid;
    std::optional<std::string> name;
    std::optional<std::uint64_t> tsize;
};

struct PbNode {
    std::vector<PbLink> links;
    std::optional<std::string_view> data;  // into the decoded block, or bytes the caller keeps
};

std::string encodePbNode(const PbNode& node);

// Refuses more than maxLinks links.
Result<PbNode> decodePbNode(std::string_view block, std::size_t maxLinks);

}  // namespace corvada::ipfs
