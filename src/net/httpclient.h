#pragma once
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>

#include "net/fieldlist.h"
#include "net/transfercontrol.h"
#include "net/transferpace.h"
#include "net/transport.h"

namespace corvada {

// A request body: bytes, optionally followed by an open file's bytes and more bytes, so an
// upload streams its file instead of holding it in memory.
struct RequestBody {
    std::string head;
    std::FILE* file = nullptr;   // its first fileSize bytes are sent (again for each redirect)
    long long fileSize = 0;
    std::string tail;

    long long size() const { return static_cast<long long>(head.size() + tail.size()) + fileSize; }
};

// Receives the final answer's body as it arrives. Returns "" to go on, or the error text that
// ends the request.
using BodySink = std::function<std::string(long status, std::string_view bytes)>;

struct HttpRequest {
    std::string method = "GET";        // "GET" or "POST"
    std::string url;
    HeaderFields headers;              // the operation's own headers, in order
    const RequestBody* body = nullptr; // POST only
    bool followRedirects = false;
    BodySink sink;                     // when empty, the body is collected into the result
    TransferControl* control = nullptr; // progress goes here; its cancel ends the request
    const TransferPace* pace = nullptr; // a rate floor and deadline over the whole request
};

// Sends the request (and its redirects, if it follows them) with the transport's fixed rules.
// Any status is returned; failures throw corvada::Error with the user-facing text, and a
// cancel through request.control throws TransferCancelled.
HttpResult sendRequest(const HttpRequest& request);

// Initialises libcurl and its TLS library once; throws when that failed.
void ensureTransportReady();

}  // namespace corvada
