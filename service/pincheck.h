#pragma once
// The forum service's question to an IPFS node of its own before it registers a post: is this
// CID pinned there, and is the content really there? Asked over the Kubo RPC API, which a real
// Kubo node answers like the ipfs-node stand-in: "pin/ls?arg=CID&type=recursive" answers 200
// with the CID under "Keys" when pinned and an error object (status 500) when not; then
// "block/get?arg=CID" must give a block that hashes to the CID. Only an error that says "not
// pinned" means not pinned: any other 5xx is the node's own fault, which says nothing about the
// post. The node's word alone is not
// enough: a posting cost is spent only for content that a node holds.
#include <chrono>
#include <string>

namespace corvada::service {

struct PinCheck {
    enum class Verdict {
        Pinned,     // named in the pin list, and its root block hashes to the CID
        NotPinned,  // the node says it does not hold it
        Unavailable,  // the node did not answer whole before the deadline (down, slow, trickling)
        Faulty,       // the node answered that it failed (a 5xx other than "not pinned")
        Untrusted,  // the node answered something else than what was asked (a foreign CID, a
                    // block that is not the CID's, an answer that is not Kubo's)
    };
    Verdict verdict = Verdict::Unavailable;
    std::string why;  // for the log and the refusal header
};

inline constexpr std::size_t kMaxRootBlockBytes = 2 * 1024 * 1024;
inline constexpr std::size_t kMaxPinListBytes = 64 * 1024;

// Asks the node at apiUrl about cid (a CID text as canonicalCid gives it); everything, both
// questions included, ends by the deadline.
PinCheck checkPinnedAtNode(const std::string& apiUrl, const std::string& cid,
                           std::chrono::steady_clock::time_point deadline);

// The verdict on a pin/ls answer alone (status and body): Pinned when it names cid.
PinCheck readPinList(const std::string& cid, int status, const std::string& body);

}  // namespace corvada::service
