#pragma once
#include <string>

#include "net/httpclient.h"
#include "net/requesturl.h"
#include "net/transferpace.h"

namespace corvada {

// One request and its answer on a fresh connection.
struct ExchangeRequest {
    const RequestUrl* url = nullptr;
    std::string method;
    HeaderFields headers;              // complete, in the order they are sent
    const RequestBody* body = nullptr;
    bool followRedirects = false;      // a redirect answer's body is then discarded
    const BodySink* sink = nullptr;
    TransferControl* control = nullptr;  // nullable
    const TransferPace* pace = nullptr;  // nullable: silence (ReadTimeout) is the only bound
};

struct ExchangeAnswer {
    long status = 0;
    std::string location;              // the Location header, "" when absent
    HeaderFields headers;              // the other header fields, trimmed (at most 64)
    std::string body;                  // only when no sink took it
};

// Throws corvada::Error for a failed transfer and TransferCancelled for a cancelled one; a
// request whose control is cancelled already is not sent at all.
ExchangeAnswer exchange(const ExchangeRequest& request);

bool isRedirectStatus(long status);

// The error text for a failed transfer; detail is libcurl's own description. proxy is the
// proxy the request went through ("" for none) and connected whether the connection (through
// it) was made: a failure to reach the proxy names the proxy, not the host behind it.
std::string transferErrorText(int curlCode, const std::string& detail, const RequestUrl& url,
                              const std::string& proxy = "", bool connected = false);

}  // namespace corvada
