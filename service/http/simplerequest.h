#pragma once
// Requests the network threads answer themselves, without the HTTP library: a GET, or a POST
// whose whole body has arrived, written in the one plain form every client we know sends
// (HTTP/1.1, one Host, CR LF line ends, visible ASCII, a Content-Length for a body). Anything
// else is Other and goes to the library, which then reads the very same bytes, so its checks
// and refusals (431, 413, ambiguous framing, folded lines…) stay the only ones.
// A pure function of bytes, so it can be tested and fuzzed without a socket.
#include <cstddef>
#include <string_view>

#include "service/http/httprequest.h"

namespace corvada::service {

struct SimpleLimits {
    std::size_t maxHeadBytes = 16 * 1024;
    std::size_t maxHeaderCount = 100;
    std::size_t maxBodyBytes = 64 * 1024;  // larger bodies go to the library
};

struct SimpleRequest {
    enum class Kind {
        Complete,    // request holds the head and body; length bytes make them up
        Incomplete,  // plain so far, but the head or body has not all arrived
        Other,       // for the library
    };
    Kind kind = Kind::Other;
    HttpRequest request;     // without client
    std::size_t length = 0;  // of head and body
    bool close = false;      // the client asked to close after the answer
};

SimpleRequest parseSimpleRequest(std::string_view bytes, const SimpleLimits& limits);

}  // namespace corvada::service
