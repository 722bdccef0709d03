#include "service/pagesecurity.h"

#include "service/http/httprequest.h"

namespace corvada::service {

const std::vector<HeaderField>& pageHeaders() {
    // The pages need nothing but their own stylesheet and forms that post back to the service.
    static const std::vector<HeaderField> headers = {
        {"Content-Security-Policy",
         "default-src 'none'; style-src 'self'; form-action 'self'; base-uri 'none'; "
         "frame-ancestors 'none'"},
        {"Referrer-Policy", "no-referrer"},
        {"Cache-Control", "no-store"},
        {"X-Content-Type-Options", "nosniff"},
        {"X-Frame-Options", "DENY"},
    };
    return headers;
}

bool isCrossSitePost(const HttpRequest& request) {
    const std::string& site = request.header("sec-fetch-site");
    if (!site.empty() && site != "same-origin" && site != "none") return true;
    // Our own pages send "Origin: null" (no-referrer hides even the origin of a post), so only
    // a named origin can be compared.
    const std::string& origin = request.header("origin");
    if (origin.empty() || origin == "null") return false;
    auto scheme = origin.find("://");
    if (scheme == std::string::npos) return true;
    return origin.substr(scheme + 3) != request.header("host");
}

}  // namespace corvada::service
