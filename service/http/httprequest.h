#pragma once
// One HTTP request as the endpoints see it, and the split of its target into path and query.
#include <string>
#include <utility>
#include <vector>

namespace corvada::service {

struct HttpRequest {
    std::string method;
    std::string path;   // decoded ("%XY" escapes), without the query
    std::string query;  // raw, after the first "?"
    std::vector<std::pair<std::string, std::string>> headers;  // names in lower case
    std::string body;
    std::string client;  // the peer's IP address as text ("127.0.0.1", "::1"); "" when unknown

    // The first value of a header ("" when absent); name in lower case.
    const std::string& header(const std::string& lowerName) const;
};

// Splits a request target into its decoded path and raw query. A malformed escape in the path
// is kept as it is, the way the path is only compared with the endpoints' fixed paths.
void splitTarget(const std::string& target, std::string& path, std::string& query);

}  // namespace corvada::service
