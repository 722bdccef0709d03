/*
 * Sends one bodiless POST to the service's IPFS node through libcurl and sorts what comes back
 * into a NodeReply outcome. hostAndPort checks the node address and reduces it to its authority;
 * isNodeApiUrl reuses it to validate configuration. During the transfer two libcurl callbacks
 * share a Transfer record: one caps and collects the body, the other notes that an answer began
 * and that its head ended. postToNode reads those flags afterwards to tell an oversized answer, a
 * timeout, a broken answer and an unreachable node apart.
 */
#include "service/nodeclient.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <mutex>

namespace corvada::service {
namespace {

using Clock = std::chrono::steady_clock;

// "host[:port]" of an http:// URL with nothing after it but an optional "/"; false otherwise.
bool hostAndPort(const std::string& url, std::string& out) {
    const std::string scheme = "http://";
    if (url.compare(0, scheme.size(), scheme) != 0) return false;
    std::string rest = url.substr(scheme.size());
    if (!rest.empty() && rest.back() == '/') rest.pop_back();
    if (rest.empty() || rest.find_first_of("/?#@ ") != std::string::npos) return false;
    std::string host, port;
    if (rest.front() == '[') {  // [IPv6]:port
        auto close = rest.find(']');
        if (close == std::string::npos) return false;
        host = rest.substr(1, close - 1);
        const std::string after = rest.substr(close + 1);
        if (!after.empty() && after.front() != ':') return false;
        port = after.empty() ? "80" : after.substr(1);
    } else {
        auto colon = rest.rfind(':');
        host = rest.substr(0, colon);
        port = colon == std::string::npos ? "80" : rest.substr(colon + 1);
    }
    // out keeps the authority as written, brackets included, so postToNode can rebuild the URL
    // from it.
    out = rest;
    return !host.empty() && !port.empty() && port.size() <= 5 &&
           std::all_of(port.begin(), port.end(), [](unsigned char c) { return std::isdigit(c) != 0; });
}

NodeReply failed(NodeReply::Outcome outcome, std::string why) {
    NodeReply r;
    r.outcome = outcome;
    r.error = std::move(why);
    return r;
}

struct Transfer {
    std::string body;
    std::size_t maxBody = 0;
    bool tooLarge = false;
    bool heardBack = false;  // any byte of an answer: a failure after it is the answer's fault
    bool headEnded = false;  // the blank line after the fields came
};

std::size_t takeBody(char* data, std::size_t size, std::size_t count, void* user) {
    auto& t = *static_cast<Transfer*>(user);
    const std::size_t n = size * count;
    t.heardBack = true;
    // An answer of exactly maxBody bytes fits. Example: maxBody 1000 with 900 bytes held and a
    // 200-byte chunk makes 1100, so the transfer stops.
    if (t.body.size() + n > t.maxBody) {
        t.tooLarge = true;
        return 0;  // ends the transfer
    }
    t.body.append(data, n);
    return n;
}

std::size_t takeHeader(char* line, std::size_t size, std::size_t count, void* user) {
    auto& t = *static_cast<Transfer*>(user);
    const std::size_t n = size * count;
    t.heardBack = true;
    // libcurl passes the head line by line, status line included; a line that is only its line
    // ending is the blank one closing the head.
    if ((n == 2 && line[0] == '\r' && line[1] == '\n') || (n == 1 && line[0] == '\n')) t.headEnded = true;
    return n;
}

// curl_global_init must run before any handle exists and not alongside other libcurl calls, so it
// runs once, on whichever thread asks first.
void initialiseOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

}  // namespace

bool isNodeApiUrl(const std::string& url) {
    std::string hostPort;
    return hostAndPort(url, hostPort);
}

NodeReply postToNode(const std::string& apiUrl, const std::string& target,
                     Clock::time_point deadline, std::size_t maxBody) {
    std::string hostPort;
    if (!hostAndPort(apiUrl, hostPort)) return failed(NodeReply::Outcome::Unreachable, "not an http:// address");
    // Less than one whole millisecond left counts as none; this matters because libcurl reads a
    // timeout of 0 as no timeout.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) return failed(NodeReply::Outcome::TimedOut, "no time left before the deadline");
    initialiseOnce();
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), &curl_easy_cleanup);
    if (!curl) return failed(NodeReply::Outcome::Unreachable, "cannot start an HTTP request");
    Transfer transfer;
    transfer.maxBody = maxBody;
    const std::string url = "http://" + hostPort + target;
    CURL* c = curl.get();
    curl_easy_setopt(c, CURLOPT_URL, url.c_str());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http");
    curl_easy_setopt(c, CURLOPT_HTTP_VERSION, CURL_HTTP_VERSION_1_1);
    curl_easy_setopt(c, CURLOPT_POST, 1L);
    curl_easy_setopt(c, CURLOPT_POSTFIELDS, "");
    curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE, 0L);
    // An empty body is no form: libcurl's default type for a POST would say it is.
    std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> fields(
        curl_slist_append(nullptr, "Content-Type:"), &curl_slist_free_all);
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, fields.get());
    // The whole exchange, connecting included, ends at the deadline.
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, static_cast<long>(left));
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);  // called on many threads
    // The node is addressed directly: a proxy from the environment is not in the way.
    curl_easy_setopt(c, CURLOPT_NOPROXY, "*");
    curl_easy_setopt(c, CURLOPT_FORBID_REUSE, 1L);
    // libcurl refuses an answer whose announced length exceeds maxBody before its body arrives;
    // takeBody covers answers that announce no length.
    curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(maxBody));
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, takeBody);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, takeHeader);
    curl_easy_setopt(c, CURLOPT_HEADERDATA, &transfer);
    char why[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, why);

    const CURLcode rc = curl_easy_perform(c);
    const std::string error = why[0] ? why : curl_easy_strerror(rc);
    // Checked first, because takeBody's refusal surfaces from libcurl only as a write error.
    if (transfer.tooLarge || rc == CURLE_FILESIZE_EXCEEDED)
        return failed(NodeReply::Outcome::Malformed, "the answer is too large");
    if (rc == CURLE_OPERATION_TIMEDOUT)
        return failed(NodeReply::Outcome::TimedOut, "no whole answer before the deadline: " + error);
    if (rc != CURLE_OK)
        return failed(transfer.heardBack || rc == CURLE_UNSUPPORTED_PROTOCOL || rc == CURLE_WEIRD_SERVER_REPLY
                          ? NodeReply::Outcome::Malformed
                          : NodeReply::Outcome::Unreachable,
                      error);
    // libcurl takes a connection closed inside the head for an answer without a body.
    if (!transfer.headEnded) return failed(NodeReply::Outcome::Malformed, "the answer ends inside its head");
    long status = 0;
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
    NodeReply r;
    r.outcome = NodeReply::Outcome::Answered;
    r.status = static_cast<int>(status);
    r.body = std::move(transfer.body);
    return r;
}

}  // namespace corvada::service
