#include <string>

#include "net/httpclient.h"

namespace corvada {

HttpResult boundedGet(const std::string& url, const std::string& accept, std::size_t maxBytes,
                      TransferControl* control, const TransferPace* pace) {
    HttpRequest request;
    request.control = control;
    request.pace = pace;
    request.url = url;
    request.followRedirects = true;
    if (!accept.empty()) request.headers.emplace_back("Accept", accept);
    std::string body;
    // Only a 200 answer's body is kept; a larger one than asked for ends the transfer early.
    request.sink = [&body, maxBytes](long status, std::string_view bytes) -> std::string {
        if (status != 200) return "";
        if (bytes.size() > maxBytes - body.size()) return "The gateway's answer is larger than any post can be";
        body.append(bytes);
        return "";
    };
    HttpResult result = sendRequest(request);
    result.body = std::move(body);
    return result;
}

}  // namespace corvada
