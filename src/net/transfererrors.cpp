/*
 * Turns a libcurl result code into a text for the member in their language. When a proxy was used,
 * failures to reach it come first and name the proxy without its password; otherwise each code
 * gets a text naming the host or peer. meansUnreachable later recognises three of these texts by
 * the fixed parts around %1. Because of that, the same three forms must be used both to build the
 * texts and to match them.
 */
#include <QtGlobal>
#include <curl/curl.h>

#include "net/exchange.h"
#include "net/proxysettings.h"
#include "net/transport.h"
#include "platform/translation.h"
#include "storage/config.h"
#include "platform/translation.h"

namespace corvada {

namespace {

bool startsWith(const std::string& text, const std::string& prefix) { return text.rfind(prefix, 0) == 0; }

// The size check comes first so that the subtraction in compare cannot wrap.
bool endsWith(const std::string& text, const std::string& suffix) {
    return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// The texts that say the other end was never reached, each with one %1 (a host or address).
// They are read in the member's language, so meansUnreachable matches them as translated.
const char* const kNotResolved = QT_TRANSLATE_NOOP("Transfer", "Host name resolution for \"%1\" failed.");
const char* const kNotConnected = QT_TRANSLATE_NOOP("Transfer", "Connect to %1 failed.");
const char* const kTimedOut = QT_TRANSLATE_NOOP("Transfer", "Connection to %1 timed out.");

// Translates the form and puts value into its single %1.
std::string say(const char* text, const std::string& value) { return withValues(translated("Transfer", text), {value}); }

// A proxy that could not be reached is the member's own to look at: the text names it (without
// its password) and says what to check, and nothing suggests the service is down.
std::string proxyFailureText(const std::string& what) {
    // The blank line separates the failure from the advice on what to check.
    return what + "\n\n" +
           translated("TransferErrors",
                      "Check that the proxy is running and that its address is right (Proxy in the "
                      "[NETWORK] section of corvada.ini, or the proxy environment variables when that "
                      "is empty), then try again.");
}

}  // namespace

// connected tells whether a connection was set up before the failure. It matters only for a
// time-out through a proxy: a time-out after connecting falls through to the general text about
// the peer.
std::string transferErrorText(int curlCode, const std::string& detail, const RequestUrl& url,
                              const std::string& proxy, bool connected) {
    const CURLcode code = static_cast<CURLcode>(curlCode);
    // With a proxy set, a failed name look-up or connection is reported against the proxy's
    // address, not the requested host.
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
        // A time-out before any connection is put down to the proxy, since the proxy never let the
        // request through.
        if (code == CURLE_OPERATION_TIMEDOUT && !connected)
            return proxyFailureText(withValues(
                translated("TransferErrors", "Corvada could not get through the proxy %1: it did not answer in time."),
                {shown}));
    }
    switch (code) {
        case CURLE_COULDNT_RESOLVE_HOST:
            return say(kNotResolved, url.host);
        case CURLE_COULDNT_CONNECT:
            return say(kNotConnected, url.peer());
        case CURLE_OPERATION_TIMEDOUT:
            // The connect time-out also bounds the name look-up.
            if (startsWith(detail, "Resolving timed out")) return say(kNotResolved, url.host);
            return say(kTimedOut, url.peer());
        // detail carries libcurl's own reason for the failed verification.
        case CURLE_PEER_FAILED_VERIFICATION:
            return withValues(translated("Transfer", "TLS certificate of %1 could not be verified: %2"),
                              {url.peer(), detail});
        // The file named is the configured authority file, since that is what failed to load.
        case CURLE_SSL_CACERT_BADFILE:
            return say(QT_TRANSLATE_NOOP("Transfer", "Could not load the certificate authorities in \"%1\""),
                       config().caFile);
        case CURLE_FAILED_INIT:
        case CURLE_SSL_ENGINE_INITFAILED:
            return translated("Transfer", "Could not initialize OpenSSL library");
        case CURLE_SSL_CONNECT_ERROR:
            return say(QT_TRANSLATE_NOOP("Transfer", "No secure connection to %1 could be set up."), url.peer());
        // Send, receive and short-body failures all read as one broken connection.
        case CURLE_SEND_ERROR:
        case CURLE_RECV_ERROR:
        case CURLE_PARTIAL_FILE:
            return say(QT_TRANSLATE_NOOP("Transfer", "The connection to %1 broke off."), url.peer());
        case CURLE_GOT_NOTHING:
            return say(QT_TRANSLATE_NOOP("Transfer", "%1 closed the connection without answering."), url.peer());
        default:
            // A rare failure keeps libcurl's own words, under a line in the member's language.
            return withValues(translated("Transfer", "The transfer with %1 failed: %2"),
                              {url.peer(), detail.empty() ? curl_easy_strerror(static_cast<CURLcode>(curlCode)) : detail});
    }
}

// A match needs text to start with the part before %1, end with the part after it, and be longer
// than both together, so %1 stood for at least one character. For example, "Connect to %1 failed."
// matches "Connect to h:443 failed." but not "Connect to  failed.".
bool meansUnreachable(const std::string& text) {
    for (const char* form : {kNotResolved, kNotConnected, kTimedOut}) {
        // Translated on each call, so the texts match in the language they were produced in.
        const std::string shown = translated("Transfer", form);
        const auto hole = shown.find("%1");
        // A translation that lost its %1 is skipped rather than compared whole.
        if (hole == std::string::npos) continue;
        const std::string before = shown.substr(0, hole), after = shown.substr(hole + 2);
        if (text.size() > before.size() + after.size() && startsWith(text, before) && endsWith(text, after))
            return true;
    }
    return false;
}

}  // namespace corvada
