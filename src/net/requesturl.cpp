/*
 * Parses http and https addresses with libcurl's URL API into a RequestUrl. Each public function
 * fills a fresh handle, and describe reads scheme, host, port, credentials and the whole address
 * from it. It then copies the handle and clears user, password and fragment to get the address
 * handed to libcurl. Handles live in a unique_ptr that calls curl_url_cleanup, so a throw anywhere
 * still frees them.
 */
#include "net/requesturl.h"

#include <curl/curl.h>
#include <memory>

#include "storage/error.h"

namespace corvada {

namespace {

struct UrlHandleDeleter {
    void operator()(CURLU* handle) const { curl_url_cleanup(handle); }
};
using UrlHandle = std::unique_ptr<CURLU, UrlHandleDeleter>;

// Reads one part; false when the address does not have it.
bool getPart(CURLU* handle, CURLUPart part, unsigned flags, std::string& out) {
    // The text is allocated by libcurl, so it is copied into out and released with curl_free.
    char* text = nullptr;
    if (curl_url_get(handle, part, &text, flags) != CURLUE_OK) return false;
    out = text;
    curl_free(text);
    return true;
}

void check(CURLUcode code) {
    if (code != CURLUE_OK) throw Error(std::string("Invalid address: ") + curl_url_strerror(code));
}

RequestUrl describe(CURLU* handle) {
    RequestUrl result;
    getPart(handle, CURLUPART_SCHEME, 0, result.scheme);
    // A scheme libcurl cannot report leaves scheme empty and is refused here too, with an empty
    // name in the message.
    if (result.scheme != "http" && result.scheme != "https") {
        throw Error("Unsupported protocol \"" + result.scheme + "\"");
    }
    if (!getPart(handle, CURLUPART_HOST, 0, result.host) || result.host.empty()) {
        check(CURLUE_NO_HOST);
    }
    std::string port;
    result.explicitPort = getPart(handle, CURLUPART_PORT, 0, port);
    if (!result.explicitPort) getPart(handle, CURLUPART_PORT, CURLU_DEFAULT_PORT, port);
    result.port = std::stoi(port);
    result.hasCredentials = getPart(handle, CURLUPART_USER, CURLU_URLDECODE, result.user);
    getPart(handle, CURLUPART_PASSWORD, CURLU_URLDECODE, result.password);
    getPart(handle, CURLUPART_URL, 0, result.address);

    // libcurl would send its own Authorization for credentials in the address; ours is built
    // by the request so that it leads the header block.
    UrlHandle bare(curl_url_dup(handle));
    check(curl_url_set(bare.get(), CURLUPART_USER, nullptr, 0));
    check(curl_url_set(bare.get(), CURLUPART_PASSWORD, nullptr, 0));
    // The fragment is cleared as well, so it never goes onto the wire.
    check(curl_url_set(bare.get(), CURLUPART_FRAGMENT, nullptr, 0));
    getPart(bare.get(), CURLUPART_URL, 0, result.url);
    return result;
}

UrlHandle newHandle() {
    UrlHandle handle(curl_url());
    if (!handle) throw Error("Out of memory");
    return handle;
}

}  // namespace

std::string RequestUrl::hostHeader() const {
    return explicitPort ? host + ":" + std::to_string(port) : host;
}

std::string RequestUrl::peer() const { return host + ":" + std::to_string(port); }

RequestUrl parseRequestUrl(const std::string& address) {
    UrlHandle handle = newHandle();
    check(curl_url_set(handle.get(), CURLUPART_URL, address.c_str(), 0));
    return describe(handle.get());
}

RequestUrl resolveRedirect(const RequestUrl& current, const std::string& location) {
    UrlHandle handle = newHandle();
    check(curl_url_set(handle.get(), CURLUPART_URL, current.address.c_str(), 0));
    check(curl_url_set(handle.get(), CURLUPART_URL, location.c_str(), 0));
    return describe(handle.get());
}

}  // namespace corvada
