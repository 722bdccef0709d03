#include <curl/curl.h>

#include "net/exchange.h"
#include "net/transport.h"
#include "storage/config.h"

namespace corvada {

namespace {

bool startsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

}  // namespace

std::string transferErrorText(int curlCode, const std::string& detail, const RequestUrl& url) {
    switch (static_cast<CURLcode>(curlCode)) {
        case CURLE_COULDNT_RESOLVE_HOST:
            return "Host name resolution for \"" + url.host + "\" failed.";
        case CURLE_COULDNT_CONNECT:
            return "Connect to " + url.peer() + " failed.";
        case CURLE_OPERATION_TIMEDOUT:
            // The connect time-out also bounds the name look-up.
            if (startsWith(detail, "Resolving timed out")) {
                return "Host name resolution for \"" + url.host + "\" failed.";
            }
            return "Connection to " + url.peer() + " timed out.";
        case CURLE_PEER_FAILED_VERIFICATION:
            return "TLS certificate of " + url.peer() + " could not be verified: " + detail;
        case CURLE_SSL_CACERT_BADFILE:
            return "Could not load the certificate authorities in \"" + config().caFile + "\"";
        case CURLE_FAILED_INIT:
        case CURLE_SSL_ENGINE_INITFAILED:
            return "Could not initialize OpenSSL library";
        default:
            return detail.empty() ? curl_easy_strerror(static_cast<CURLcode>(curlCode)) : detail;
    }
}

bool meansUnreachable(const std::string& text) {
    return startsWith(text, "Host name resolution for ") || startsWith(text, "Connect to ") ||
           startsWith(text, "Connection to ");
}

}  // namespace corvada
