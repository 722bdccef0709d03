#pragma once
// The client of the Kubo RPC API of the service's own IPFS node, on libcurl, bound by one
// overall deadline: connecting, sending and every byte of the answer count against it, so a
// node that trickles its answer cannot hold a request longer than a node that says nothing.
// One request per connection, plain HTTP (the RPC API is kept on a private network).
#include <chrono>
#include <cstddef>
#include <string>

namespace corvada::service {

struct NodeReply {
    enum class Outcome { Answered, Unreachable, TimedOut, Malformed };
    Outcome outcome = Outcome::Unreachable;
    int status = 0;
    std::string body;
    std::string error;  // why, when not Answered
};

// POSTs to apiUrl ("http://host:port") + target (path and query, already encoded) with an empty
// body. An answer larger than maxBody, or one that is not a whole HTTP answer (cut short, badly
// chunked, not HTTP at all), is Malformed; a node that closes without a byte is Unreachable.
NodeReply postToNode(const std::string& apiUrl, const std::string& target,
                     std::chrono::steady_clock::time_point deadline, std::size_t maxBody);

// True for "http://host[:port]" with nothing after it but an optional "/".
bool isNodeApiUrl(const std::string& url);

}  // namespace corvada::service
