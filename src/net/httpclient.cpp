/*
 * Sends an HttpRequest as a chain of single exchanges, one per redirect hop, rebuilding the header
 * list for each hop from its address. Host and any Basic Authorization come from the address, then
 * the caller's checked headers, then "Connection: close". libcurl is initialised once per process
 * before the first request.
 */
#include "net/httpclient.h"

#include <curl/curl.h>
#include <mutex>
#include <openssl/evp.h>

#include "net/exchange.h"
#include "storage/error.h"

namespace corvada {

namespace {

constexpr int kMaxRedirects = 16;

std::string base64(const std::string& bytes) {
    // Four characters per started three bytes, plus the NUL EVP_EncodeBlock writes: 5 bytes need 8
    // + 1, and n comes back as 8.
    std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                  reinterpret_cast<const unsigned char*>(bytes.data()),
                                  static_cast<int>(bytes.size()));
    out.resize(static_cast<size_t>(n));
    return out;
}

// A line break inside a header would let a value smuggle in further headers.
void checkHeader(const std::string& name, const std::string& value) {
    const bool badName = name.empty() || name.find_first_of(":\r\n") != std::string::npos;
    if (badName || value.find_first_of("\r\n") != std::string::npos) {
        throw Error("Invalid request header \"" + name + "\"");
    }
}

// Host, the Authorization from the address, then the operation's headers in order. (libcurl
// always writes Host right after the request line.)
HeaderFields headersFor(const RequestUrl& url, const HeaderFields& own) {
    HeaderFields headers;
    headers.emplace_back("Host", url.hostHeader());
    if (url.hasCredentials) {
        headers.emplace_back("Authorization", "Basic " + base64(url.user + ":" + url.password));
    }
    for (const auto& [name, value] : own) {
        checkHeader(name, value);
        const bool ours = sameHeaderName(name, "Host") || sameHeaderName(name, "Connection") ||
                          sameHeaderName(name, "Content-Length");
        // The caller's Host, Connection and Content-Length are always dropped; its Authorization
        // stays only when the address has no credentials.
        if (ours || (url.hasCredentials && sameHeaderName(name, "Authorization"))) continue;
        // Duplicate names fold into the first one's position with the last value.
        setHeader(headers, name, value);
    }
    headers.emplace_back("Connection", "close");
    return headers;
}

}  // namespace

void ensureTransportReady() {
    static std::once_flag once;
    static CURLcode initResult = CURLE_OK;
    // The result is kept, so after a failed init every later call throws again.
    std::call_once(once, [] { initResult = curl_global_init(CURL_GLOBAL_DEFAULT); });
    if (initResult != CURLE_OK) throw Error("Could not initialize OpenSSL library");
}

HttpResult sendRequest(const HttpRequest& request) {
    ensureTransportReady();
    RequestUrl url = parseRequestUrl(request.url);
    // A copy, so a 303 can drop Content-Type without touching the caller's request.
    HeaderFields own = request.headers;
    ExchangeRequest step;
    step.method = request.method;
    // Only a POST carries a body.
    step.body = request.method == "POST" ? request.body : nullptr;
    step.followRedirects = request.followRedirects;
    step.sink = request.sink ? &request.sink : nullptr;
    step.control = request.control;
    step.pace = request.pace;

    for (int redirects = 0;;) {
        step.url = &url;
        step.headers = headersFor(url, own);
        ExchangeAnswer answer = exchange(step);
        if (!request.followRedirects || !isRedirectStatus(answer.status) || answer.location.empty()) {
            return {answer.status, std::move(answer.body), std::move(answer.headers)};
        }
        // The 17th redirect throws, so at most 16 are followed.
        if (++redirects > kMaxRedirects) {
            throw Error("Maximum allowed redirects reached : " + std::to_string(redirects));
        }
        url = resolveRedirect(url, answer.location);
        // A 303 turns the next hop into a body-less GET; other redirects keep method and body.
        if (answer.status == 303 && step.method != "GET") {
            step.method = "GET";
            step.body = nullptr;
            removeHeader(own, "Content-Type");
        }
    }
}

}  // namespace corvada
