#include <curl/curl.h>

#include "net/exchange.h"
#include "net/proxysettings.h"
#include "net/transport.h"
#include "storage/config.h"
#include "platform/translation.h"

namespace corvada {

namespace {

bool startsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

// A proxy that could not be reached is the member's own to look at: the text names it (without
// its password) and says what to check, and nothing suggests the service is down.
std::string proxyFailureText(const std::string& what) {
    return what + "\n\n" +
           translated("TransferErrors",
                      "Check that the proxy is running and that its address is right (Proxy in the "
                      "[NETWORK] section of corvada.ini, or the proxy environment variables when that "
                      "is empty), then try again.");
}

}  // namespace

std::string transferErrorText(int curlCode, const std::string& detail, const RequestUrl& url,
                              const std::string& proxy, bool connected) {
    const CURLcode code = static_cast<CURLcode>(curlCode);
    if (!proxy.empty()) {
        const std::string shown = proxyWithoutCredentials(proxy);
        if (code == CURLE_COULDNT_RESOLVE_PROXY)
            return proxyFailureText(withValues(
                translated("TransferErrors", "Corvada could not reach the proxy %1: its host name is not known."),
                {shown}));
        if (code == CURLE_COULDNT_CONNECT)
            return proxyFailureText(withValues(
                translated("TransferErrors",
                           "Corvada could not reach the proxy %1: it refused the connection or is not running."),
                {shown}));
        if (code == CURLE_OPERATION_TIMEDOUT && !connected)
            return proxyFailureText(withValues(
                translated("TransferErrors", "Corvada could not get through the proxy %1: it did not answer in time."),
                {shown}));
    }
    switch (code) {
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
