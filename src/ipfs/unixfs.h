#pragma once
// UnixFS Data, the protobuf in a dag-pb node's Data that says what the node is:
// { Type = 1; Data = 2; filesize = 3; repeated blocksizes = 4; ... }. Only files are read.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ipfs/result.h"

namespace corvada::ipfs {

enum class UnixFsType : std::uint64_t { Raw = 0, Directory = 1, File = 2, Metadata = 3, Symlink = 4, HamtShard = 5 };

struct UnixFsData {
    UnixFsType type = UnixFsType::File;
    std::optional<std::string_view> data;  // into the decoded bytes, or bytes the caller keeps
    std::optional<std::uint64_t> fileSize;
    std::vector<std::uint64_t> blockSizes;
};

std::string encodeUnixFs(const UnixFsData& data);

// Reads a file or raw node; refuses directories, symlinks and shards, and more than
// maxBlockSizes block sizes. Mode and modification time (fields 7, 8) are skipped.
Result<UnixFsData> decodeUnixFs(std::string_view bytes, std::size_t maxBlockSizes);

}  // namespace corvada::ipfs
