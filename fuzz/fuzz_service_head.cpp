// The service's one reading of request heads. Properties: an accepted head lies within the
// input, has a token method, a target in origin form, names and values without line breaks or
// NUL, at most one Host, and one framing (chunked only in HTTP/1.1 and never beside a
// length); the bytes after it change nothing, and no cut of it short of its end is taken
// (it is waited for). A refusal stays one whatever bytes follow it. A chunked body reads the
// same whether its bytes come at once or in two pieces.
#include "fuzzsupport.h"
#include "service/http/requesthead.h"

using namespace corvada::fuzz;
using namespace corvada::service;

namespace {

bool tokenChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
}

void checkAccepted(const std::string& input, const RequestHead& head, const HeadLimits& limits) {
    FUZZ_CHECK(head.length > 0 && head.length <= input.size(), "length outside the input");
    FUZZ_CHECK(head.length <= limits.maxHeadBytes, "a head beyond the limit taken");
    FUZZ_CHECK(!head.method.empty(), "empty method");
    for (char c : head.method) FUZZ_CHECK(tokenChar(c), "method " + printable(head.method));
    FUZZ_CHECK(!head.target.empty() && (head.target.front() == '/' || head.target == "*"),
               "target " + printable(head.target));
    for (char c : head.target)
        FUZZ_CHECK(c > 0x20 && c < 0x7f, "target byte in " + printable(head.target));
    FUZZ_CHECK(head.headers.size() <= limits.maxHeaderCount, "too many fields taken");
    int hosts = 0, lengths = 0, codings = 0;
    for (const auto& [name, value] : head.headers) {
        FUZZ_CHECK(!name.empty(), "empty field name");
        for (char c : name) FUZZ_CHECK(tokenChar(c) && !(c >= 'A' && c <= 'Z'), "name " + name);
        for (char c : value)
            FUZZ_CHECK(c != '\r' && c != '\n' && c != '\0', "value " + printable(value));
        FUZZ_CHECK(value.empty() || (value.front() != ' ' && value.back() != ' '),
                   "untrimmed value " + printable(value));
        hosts += name == "host";
        lengths += name == "content-length";
        codings += name == "transfer-encoding";
    }
    FUZZ_CHECK(hosts <= 1, "two Hosts taken: " + printable(input));
    FUZZ_CHECK(head.minorVersion == 0 || hosts == 1, "HTTP/1.1 without Host taken");
    if (head.body == RequestHead::Body::Chunked) {
        FUZZ_CHECK(head.minorVersion == 1, "chunked HTTP/1.0 taken: " + printable(input));
        FUZZ_CHECK(lengths == 0 && codings == 1, "chunked beside a length: " + printable(input));
    } else {
        FUZZ_CHECK(codings == 0, "a transfer coding not read as chunked: " + printable(input));
    }
    if (head.body == RequestHead::Body::Length)
        FUZZ_CHECK(head.contentLength > 0 && head.contentLength <= limits.maxBodyBytes,
                   "length " + std::to_string(head.contentLength));

    const std::string alone = input.substr(0, head.length);
    const RequestHead again = parseRequestHead(alone, limits);
    FUZZ_CHECK(again.verdict == RequestHead::Verdict::Accepted && again.length == head.length &&
                   again.target == head.target && again.body == head.body &&
                   again.contentLength == head.contentLength && again.close == head.close &&
                   again.headers == head.headers,
               "the bytes after the head changed it: " + printable(input));
    // A few cuts are enough; all of them would be quadratic.
    for (std::size_t cut : {std::size_t{0}, head.length / 3, head.length / 2, head.length - 1}) {
        const auto part = parseRequestHead(std::string_view(alone).substr(0, cut), limits);
        FUZZ_CHECK(part.verdict == RequestHead::Verdict::Incomplete,
                   "a head cut at " + std::to_string(cut) + " was judged: " + printable(alone));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string input = bytesOf(data, size);
    HeadLimits limits;
    limits.maxHeadBytes = 2048;
    limits.maxHeaderCount = 16;
    limits.maxBodyBytes = 512;
    const RequestHead head = parseRequestHead(input, limits);
    switch (head.verdict) {
    case RequestHead::Verdict::Incomplete: break;
    case RequestHead::Verdict::Accepted:
        checkAccepted(input, head, limits);
        if (head.body == RequestHead::Body::Chunked) {
            std::string_view body = std::string_view(input).substr(head.length);
            ChunkedBody whole(limits.maxBodyBytes), pieces(limits.maxBodyBytes);
            auto state = whole.feed(body);
            pieces.feed(body.substr(0, body.size() / 2));
            FUZZ_CHECK(pieces.feed(body) == state && pieces.body() == whole.body() &&
                           (state != ChunkedBody::State::Complete ||
                            (pieces.length() == whole.length() && whole.length() <= body.size())),
                       "a chunked body read differently in pieces: " + printable(body));
            FUZZ_CHECK(whole.body().size() <= limits.maxBodyBytes, "chunked body beyond the limit");
        }
        break;
    case RequestHead::Verdict::Refused: {
        FUZZ_CHECK(!head.reason.empty(), "a refusal without a reason");
        const RequestHead more = parseRequestHead(input + "\r\n\r\nGET / HTTP/1.1\r\n", limits);
        FUZZ_CHECK(more.verdict == RequestHead::Verdict::Refused,
                   "a refusal changed by later bytes: " + printable(input));
        break;
    }
    }
    return 0;
}
