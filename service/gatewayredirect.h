#pragma once
// Where a forum service with an IPFS node of its own sends `GET /ipfs/<cid>`: the node's
// gateway. The address is built here, apart from the HTTP layer, so that what reaches the
// `Location` header can be tested and fuzzed as bytes.
#include <optional>
#include <string>

namespace corvada::service {

// gatewayUrl + "/ipfs/" + cid, then "?" + the query when there is one; nullopt when cid is not
// a content id (then there is nothing to send the client to). The query is passed on as the
// client sent it, except that any byte a URI may not hold is percent-encoded again.
std::optional<std::string> gatewayLocation(const std::string& gatewayUrl, const std::string& cid,
                                           const std::string& rawQuery);

// rawQuery with every byte outside the URI query characters (and every "%" not followed by
// two hex digits) written as "%XX".
std::string encodedQuery(const std::string& rawQuery);

}  // namespace corvada::service
