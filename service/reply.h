#pragma once
// What an endpoint answers, independent of the HTTP layer.
#include <string>

namespace corvada::service {

struct Reply {
    int status = 200;
    std::string body;
    std::string contentType = "text/plain; charset=utf-8";
    // Reason of a refusal whose answer must stay empty (the client reads any text there as
    // data); sent as the X-Corvada-Refusal header so operators and tests can see it.
    std::string refusal;

    static Reply text(std::string body, int status = 200) {
        Reply r;
        r.status = status;
        r.body = std::move(body);
        return r;
    }
    static Reply empty(std::string reason, int status = 200) {
        Reply r;
        r.status = status;
        r.refusal = std::move(reason);
        return r;
    }
    static Reply html(std::string body, int status = 200) {
        Reply r = text(std::move(body), status);
        r.contentType = "text/html; charset=utf-8";
        return r;
    }
    static Reply json(std::string body, int status = 200) {
        Reply r = text(std::move(body), status);
        r.contentType = "application/json";
        return r;
    }
};

}  // namespace corvada::service
