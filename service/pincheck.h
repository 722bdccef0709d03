#pragma once
// The forum service's question to an IPFS node of its own before it registers a post: is this
// CID pinned there? Asked over the Kubo RPC API ("POST /api/v0/pin/ls?arg=CID"), which a real
// Kubo node answers like the ipfs-node stand-in: 200 with the CID under "Keys" when pinned, an
// error object (status 500) when not.
#include <string>

namespace corvada::service {

// True when pinned, false when the node says it is not; throws StoreError when the node does
// not answer as a Kubo node would (the request then fails as a store failure does, to be
// tried again).
[[nodiscard]] bool pinnedAtNode(const std::string& apiUrl, const std::string& cid);

}  // namespace corvada::service
