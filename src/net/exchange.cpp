/*
 * Runs one HTTP/1.1 request through libcurl and collects the answer. exchange fills a Transfer
 * shared by the callbacks. readBody streams the request body as head, then file bytes, then tail.
 * onHeader keeps the Location and header fields of the latest answer, and onBody buffers the body
 * or hands it to the request's sink. After performControlled runs the transfer, errors the
 * callbacks recorded are raised ahead of libcurl's generic error. A status of 0 means the reply
 * had no HTTP status line.
 */
#include "net/exchange.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <curl/curl.h>
#include <memory>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <strings.h>

#include "net/controlledperform.h"
#include "net/proxysettings.h"
#include "storage/config.h"
#include "storage/error.h"
#include "storage/textfile.h"

namespace corvada {

namespace {

// Limits only the connection phase; later stalls are governed by readTimeoutSeconds.
constexpr long kConnectTimeoutMs = 3000;
// At most this many bytes of a reply without a status line are kept for the error text.
constexpr size_t kRawAnswerKept = 512;
// Answer header fields kept for the caller; more than a service sends, so the rest is dropped.
constexpr size_t kHeadersKept = 64;

struct EasyDeleter {
    void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};
struct SlistDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using Easy = std::unique_ptr<CURL, EasyDeleter>;
using Slist = std::unique_ptr<curl_slist, SlistDeleter>;

// The state of one transfer, passed to the callbacks as their data pointer. It lives on exchange's
// stack for the whole of performControlled.
struct Transfer {
    CURL* easy = nullptr;
    const ExchangeRequest* request = nullptr;
    // Request body progress.
    size_t headSent = 0;
    // Counts down the file bytes still to read; the tail starts only once this reaches zero.
    long long fileLeft = 0;
    size_t tailSent = 0;
    std::string readError;
    // Answer.
    std::string location;
    HeaderFields headers;
    std::string body;
    std::string rawAnswer;   // a reply without an HTTP status line, for the error text
    std::string sinkError;
    // max() means no byte has arrived yet; the first header line sets it.
    TransferPace::Clock::time_point firstByte = TransferPace::Clock::time_point::max();
    long long bodyBytes = 0;
};

size_t copyPart(const std::string& part, size_t& sent, char* out, size_t room) {
    // Copies what remains of part up to room: with part 10 bytes long, sent 7 and room 16, it
    // copies 3. Once the part is done it copies 0.
    const size_t n = std::min(room, part.size() - sent);
    std::memcpy(out, part.data() + sent, n);
    sent += n;
    return n;
}

size_t readBody(char* out, size_t size, size_t count, void* data) {
    auto& t = *static_cast<Transfer*>(data);
    const RequestBody& body = *t.request->body;
    const size_t room = size * count;
    size_t written = copyPart(body.head, t.headSent, out, room);
    // If written is short of room, the head is fully sent, so file bytes follow it in the same
    // buffer.
    if (written < room && t.fileLeft > 0) {
        const size_t want = static_cast<size_t>(std::min<long long>(room - written, t.fileLeft));
        const size_t got = std::fread(out + written, 1, want, body.file);
        // Zero bytes while file bytes remain means a read error or a file that shrank. The abort
        // ends the transfer, and exchange raises readError.
        if (got == 0) {
            t.readError = std::ferror(body.file) ? std::strerror(errno)
                                                 : "The file to upload became shorter while it was sent.";
            return CURL_READFUNC_ABORT;
        }
        t.fileLeft -= static_cast<long long>(got);
        written += got;
    }
    // The tail can share a call with the last file bytes when room is left over.
    if (written < room && t.fileLeft == 0) written += copyPart(body.tail, t.tailSent, out + written, room - written);
    return written;
}

size_t onHeader(char* data, size_t size, size_t count, void* userData) {
    auto& t = *static_cast<Transfer*>(userData);
    // The first header line of any answer, an interim 1xx included, starts the pace clock.
    if (t.firstByte == TransferPace::Clock::time_point::max()) t.firstByte = TransferPace::Clock::now();
    const std::string line(data, size * count);
    // Each status line clears Location and headers, so only the last answer's are kept after a 1xx
    // or a followed redirect.
    if (line.rfind("HTTP/", 0) == 0) {
        t.location.clear();   // a new answer begins (after an interim 1xx)
        t.headers.clear();
    } else if (line.size() > 9 && strncasecmp(line.c_str(), "Location:", 9) == 0) {
        t.location = trim(line.substr(9));
    } else if (const size_t colon = line.find(':'); colon != std::string::npos && t.headers.size() < kHeadersKept) {
        // Split at the first colon only: a value may hold colons of its own (a time, a reason).
        t.headers.emplace_back(trim(line.substr(0, colon)), trim(line.substr(colon + 1)));
    }
    // Returning less than the full count would make libcurl abort the transfer.
    return size * count;
}

size_t onBody(char* data, size_t size, size_t count, void* userData) {
    auto& t = *static_cast<Transfer*>(userData);
    const size_t n = size * count;
    t.bodyBytes += static_cast<long long>(n);
    long status = 0;
    curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &status);
    // Status 0 means no status line was parsed. Because HTTP/0.9 is allowed, the reply arrives
    // here as body and is kept for the error text.
    if (status == 0) {
        // With 500 bytes already kept and n = 100, it appends only 12 bytes.
        t.rawAnswer.append(data, std::min(n, kRawAnswerKept - std::min(kRawAnswerKept, t.rawAnswer.size())));
        return n;
    }
    // With followRedirects set, the body of a redirect carrying a Location is dropped rather than
    // buffered or given to the sink.
    if (t.request->followRedirects && isRedirectStatus(status) && !t.location.empty()) return n;
    if (!t.request->sink) {
        t.body.append(data, n);
        return n;
    }
    // An exception must not pass through libcurl's C callback, so it becomes a sink error.
    try {
        t.sinkError = (*t.request->sink)(status, std::string_view(data, n));
    } catch (const std::exception& e) {
        t.sinkError = e.what();
    }
    // Returning 0 makes libcurl fail with CURLE_WRITE_ERROR, which exchange turns into sinkError.
    return t.sinkError.empty() ? n : 0;
}

// Adds the configured authorities to the system's ones rather than replacing them.
CURLcode addConfiguredAuthorities(CURL*, void* sslContext, void*) {
    X509_STORE* store = SSL_CTX_get_cert_store(static_cast<SSL_CTX*>(sslContext));
    // Runs on the TLS context before the handshake; a file that will not load fails the transfer
    // with CURLE_SSL_CACERT_BADFILE.
    if (X509_STORE_load_file(store, config().caFile.c_str()) != 1) return CURLE_SSL_CACERT_BADFILE;
    return CURLE_OK;
}

Slist headerList(const HeaderFields& headers) {
    Slist list;
    auto append = [&](const std::string& line) {
        // curl_slist_append returns the list head, the same pointer once the list is non-empty.
        // Releasing first keeps reset from freeing the list it is about to hold, and on failure
        // the old list stays owned.
        curl_slist* grown = curl_slist_append(list.get(), line.c_str());
        if (!grown) throw Error("Out of memory");
        list.release();
        list.reset(grown);
    };
    bool hasAccept = false;
    bool hasExpect = false;
    for (const auto& [name, value] : headers) {
        // libcurl sends "Name;" as a header with an empty value.
        append(value.empty() ? name + ";" : name + ": " + value);
        hasAccept = hasAccept || sameHeaderName(name, "Accept");
        hasExpect = hasExpect || sameHeaderName(name, "Expect");
    }
    // A bare "Name:" keeps libcurl from adding its own.
    if (!hasAccept) append("Accept:");
    if (!hasExpect) append("Expect:");
    return list;
}

// Without a Proxy setting libcurl follows the proxy environment variables; with one, NoProxy
// (even empty) replaces no_proxy as well.
void configureProxy(CURL* easy, const ProxySettings& proxy) {
    if (proxy.proxy.empty()) return;
    curl_easy_setopt(easy, CURLOPT_PROXY, proxyForTransport(proxy.proxy).c_str());
    curl_easy_setopt(easy, CURLOPT_NOPROXY, proxy.noProxy.c_str());
}

void configure(CURL* easy, Transfer& t, curl_slist* headers, char* errorBuffer, const ProxySettings& proxy) {
    const ExchangeRequest& r = *t.request;
    curl_easy_setopt(easy, CURLOPT_URL, r.url->url.c_str());
    // Only http and https are allowed for this transfer.
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, errorBuffer);
    // Keeps libcurl from using signals for its timeouts, which matters in a threaded program.
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    configureProxy(easy, proxy);
    // A tunnelling proxy's own answer is not the peer's: it must not start the peer's pace.
    curl_easy_setopt(easy, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
    curl_easy_setopt(easy, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
    // Lets a reply without a status line complete with status 0, so exchange can quote it.
    curl_easy_setopt(easy, CURLOPT_HTTP09_ALLOWED, 1L);  // so the bad status line can be shown
    // Each exchange opens its own connection and does not leave it for reuse.
    curl_easy_setopt(easy, CURLOPT_FORBID_REUSE, 1L);
    curl_easy_setopt(easy, CURLOPT_FRESH_CONNECT, 1L);
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, kConnectTimeoutMs);
    if (config().readTimeoutSeconds > 0) {
        // Time without a single byte moving, so a long upload is never cut short.
        curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
        // With readTimeoutSeconds 30, the transfer ends after 30 seconds below 1 byte per second.
        curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, static_cast<long>(config().readTimeoutSeconds));
    }
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    // 0 disables caching of the CA store, so each transfer loads the authorities afresh.
    curl_easy_setopt(easy, CURLOPT_CA_CACHE_TIMEOUT, 0L);
    // If the TLS context callback cannot be set, caFile is given as CAINFO instead, which replaces
    // the system authorities rather than adding to them.
    if (!config().caFile.empty() &&
        curl_easy_setopt(easy, CURLOPT_SSL_CTX_FUNCTION, addConfiguredAuthorities) != CURLE_OK) {
        curl_easy_setopt(easy, CURLOPT_CAINFO, config().caFile.c_str());
    }
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, onHeader);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, &t);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, onBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &t);
    if (r.method == "POST") {
        curl_easy_setopt(easy, CURLOPT_POST, 1L);
        // The size is given up front, so libcurl sends Content-Length and calls readBody for
        // exactly that many bytes.
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(r.body->size()));
        curl_easy_setopt(easy, CURLOPT_READFUNCTION, readBody);
        curl_easy_setopt(easy, CURLOPT_READDATA, &t);
    } else {
        curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    }
}

// Text up to the first CR or LF, or all of it if there is neither.
std::string firstLine(const std::string& text) { return text.substr(0, text.find_first_of("\r\n")); }

}  // namespace

bool isRedirectStatus(long status) {
    // Only these statuses are treated as redirects; 300 and 304 are not.
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

ExchangeAnswer exchange(const ExchangeRequest& request) {
    static const RequestBody kNoBody;
    // Works on a copy, so the empty-body substitution leaves the caller's request untouched;
    // t.request points at the copy.
    ExchangeRequest effective = request;
    // A POST without a body gets an empty one, so readBody can always dereference it.
    if (effective.method == "POST" && !effective.body) effective.body = &kNoBody;

    Transfer t;
    t.request = &effective;
    if (effective.body && effective.body->file) {
        // Rewinds so a file read earlier is sent from its start; fileSize is the byte count
        // readBody expects.
        if (std::fseek(effective.body->file, 0, SEEK_SET) != 0) throw Error(std::strerror(errno));
        t.fileLeft = effective.body->fileSize;
    }
    Easy easy(curl_easy_init());
    if (!easy) throw Error("Could not initialize OpenSSL library");
    t.easy = easy.get();
    Slist headers = headerList(effective.headers);
    // libcurl writes its error text here during the transfer, so it must outlive
    // performControlled.
    char errorBuffer[CURL_ERROR_SIZE] = {};
    const ProxySettings proxy = currentProxySettings();
    configure(easy.get(), t, headers.get(), errorBuffer, proxy);

    const bool upload = effective.body && effective.body->file;
    PaceCheck pace;
    const auto started = TransferPace::Clock::now();
    if (effective.pace) {
        // Captures t and effective by reference; it is called only inside performControlled while
        // both are alive.
        pace = [&t, &effective, started] {
            return paceBreach(*effective.pace, TransferPace::Clock::now(), started, t.firstByte, t.bodyBytes,
                              *effective.url);
        };
    }
    const CURLcode code = performControlled(easy.get(), effective.control, upload, pace);
    // The callbacks' own reasons are more precise than libcurl's generic code, so they are raised
    // first.
    if (code == CURLE_WRITE_ERROR && !t.sinkError.empty()) throw Error(t.sinkError);
    // Either code is accepted for an aborted read, and only when readBody recorded a reason.
    if ((code == CURLE_ABORTED_BY_CALLBACK || code == CURLE_READ_ERROR) && !t.readError.empty()) {
        throw Error(t.readError);
    }
    if (code != CURLE_OK) {
        // Set once the connection, a proxy's handshake included, was made.
        curl_off_t connectedAfter = 0;
        // connectedAfter > 0 tells transferErrorText whether a connection was made before the
        // failure.
        curl_easy_getinfo(easy.get(), CURLINFO_CONNECT_TIME_T, &connectedAfter);
        throw Error(transferErrorText(code, errorBuffer, *effective.url, proxyOfRequest(proxy, *effective.url),
                                      connectedAfter > 0));
    }

    ExchangeAnswer answer;
    curl_easy_getinfo(easy.get(), CURLINFO_RESPONSE_CODE, &answer.status);
    // A transfer that succeeded with status 0 means the reply did not begin with a status line;
    // its first line is quoted.
    if (answer.status == 0) {
        throw Error("Invalid protocol version in response: \"" + firstLine(t.rawAnswer) + "\"");
    }
    answer.location = std::move(t.location);
    answer.headers = std::move(t.headers);
    answer.body = std::move(t.body);
    return answer;
}

}  // namespace corvada
