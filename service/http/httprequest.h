#pragma once
// One HTTP request as the endpoints see it, and the checks on its head that do not depend on
// the HTTP library: message framing and the split of the request target. Pure functions of
// bytes, so they can be tested and fuzzed without a socket.
#include <optional>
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

// Why the body's framing is ambiguous, or nullopt when it is not: two different Content-Length
// values, a Content-Length that is not a number, Transfer-Encoding together with
// Content-Length, or a transfer coding other than "chunked". A proxy in front of us could read
// such a request differently, which is how requests are smuggled past it.
std::optional<std::string> framingProblem(
    const std::vector<std::pair<std::string, std::string>>& headers);

// The declared body length, or nullopt when there is none (chunked or no body).
std::optional<unsigned long long> declaredLength(const HttpRequest& request);

}  // namespace corvada::service
