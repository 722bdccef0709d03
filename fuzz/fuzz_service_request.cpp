// The requests the service's network threads answer without the HTTP library. Properties: a
// request taken whole is a GET or a POST whose framing the library's own checks accept, with
// its length within the input; the same bytes cut anywhere before its end are never taken
// whole (they are waited for or left to the library); what follows it does not change it.
#include "fuzzsupport.h"
#include "service/http/simplerequest.h"

using namespace corvada::fuzz;
using namespace corvada::service;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string input = bytesOf(data, size);
    SimpleLimits limits;
    limits.maxHeadBytes = 2048;
    limits.maxHeaderCount = 16;
    limits.maxBodyBytes = 512;
    const SimpleRequest whole = parseSimpleRequest(input, limits);
    if (whole.kind != SimpleRequest::Kind::Complete) return 0;
    const HttpRequest& r = whole.request;
    FUZZ_CHECK(r.method == "GET" || r.method == "POST", "method " + printable(r.method));
    FUZZ_CHECK(whole.length <= input.size(), "longer than the input");
    FUZZ_CHECK(!framingProblem(r.headers), "ambiguous framing taken: " + printable(input));
    FUZZ_CHECK(r.headers.size() <= limits.maxHeaderCount, "too many fields taken");
    FUZZ_CHECK(r.body.size() <= limits.maxBodyBytes, "body beyond the limit taken");
    for (const auto& [name, value] : r.headers)
        FUZZ_CHECK(name != "transfer-encoding" && name != "expect", "field " + name + " taken");

    const std::string request = input.substr(0, whole.length);
    const SimpleRequest alone = parseSimpleRequest(request, limits);
    FUZZ_CHECK(alone.kind == SimpleRequest::Kind::Complete && alone.length == whole.length &&
                   alone.request.body == r.body && alone.request.path == r.path &&
                   alone.request.query == r.query && alone.close == whole.close,
               "the bytes after the request changed it: " + printable(input));
    // A few cuts are enough to find a prefix taken whole; all of them would be quadratic.
    for (std::size_t cut : {std::size_t{0}, whole.length / 3, whole.length / 2, whole.length - 1}) {
        const auto part = parseSimpleRequest(request.substr(0, cut), limits);
        FUZZ_CHECK(part.kind != SimpleRequest::Kind::Complete,
                   "a request cut at " + std::to_string(cut) + " taken whole: " + printable(request));
    }
    return 0;
}
