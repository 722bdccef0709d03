#pragma once
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace corvada {

class TransferControl;
struct TransferPace;

// Every request makes its own connection ("Connection: close"), sends no User-Agent and no
// Accept unless the operation asks for one (boundedGet), verifies TLS certificates and host
// names (config().caFile adds a trusted authority), connects within 3000 ms and bounds the wait
// for an answer (config().readTimeoutSeconds). Failures throw corvada::Error with the
// user-facing texts ("Connect to h:p failed.", ...). Each operation takes an optional
// TransferControl: it receives the bytes moved (sent for an upload, received otherwise), and its
// cancel ends the request at once with TransferCancelled (net/transfercontrol.h).

using FieldList = std::vector<std::string>;   // "name=value" entries, split at the first "="
using HeaderList = std::vector<std::string>;  // "Name:value" entries

struct HttpResult {
    long status = 0;
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers;  // the final answer's, but Location

    // The value of a header field (name in any letter case), "" when absent.
    std::string header(const std::string& name) const;
};

// Form post that follows redirects, accepts any status and returns the body; pace as for
// boundedGet.
std::string postForm(const std::string& url, const FieldList& fields,
                     TransferControl* control = nullptr, const TransferPace* pace = nullptr);

// The same, returning the final answer's status and header fields too.
HttpResult postFormAnswer(const std::string& url, const FieldList& fields,
                          TransferControl* control = nullptr, const TransferPace* pace = nullptr);

// Multipart upload (no redirects), any status accepted, returns the body.
std::string uploadFile(const std::string& url, const HeaderList& headers, const FieldList& fields,
                       const std::string& fileFieldName, const std::string& filePath,
                       TransferControl* control = nullptr);

// How a fetch into a file ended: failed() with the text for the user, or fetched.
struct [[nodiscard]] FetchResult {
    bool fetched = true;
    std::string error;
    bool failed() const { return !fetched; }
};

// GET of prefix + suffix into outputPath (created/truncated first; a creation failure throws).
// Follows redirects; only 200 succeeds. A cancel removes the file before TransferCancelled.
FetchResult fetchToFile(const std::string& prefix, const std::string& outputPath,
                        const std::string& suffix, TransferControl* control = nullptr);

// Direct GET: only a final 200 succeeds, anything else throws
// "Unexpected response status code: N".
std::string directGet(const std::string& url, bool followRedirects,
                      TransferControl* control = nullptr);

// GET with an Accept header (none when accept is empty), redirects followed, any final status
// returned; the body is kept for a 200 only, and one longer than maxBytes fails the request with
// "The gateway's answer is larger than any post can be". pace, when given, gives the request up
// when it goes too slowly or past its deadline (net/transferpace.h).
HttpResult boundedGet(const std::string& url, const std::string& accept, std::size_t maxBytes,
                      TransferControl* control = nullptr, const TransferPace* pace = nullptr);

// Direct form post: same body as postForm, any status accepted.
std::string directPost(const std::string& url, const FieldList& fields, bool followRedirects,
                       TransferControl* control = nullptr);

// Whether a transport failure's text says the other end was never reached (no name, no
// connection, no answer in time), as opposed to an answer that was wrong.
bool meansUnreachable(const std::string& transportText);

// Encoders.
std::string formEncode(const std::string& text);  // form-body character set
std::string formBody(const FieldList& fields);
std::string urlEncode(const std::string& text);   // query-string character set

// n characters from "!" to "~" drawn from the process-wide generator.
std::string randomText(int n);
// Multipart boundary "%.8X_multipart_boundary" from the same generator (below 0xFFFFFF).
std::string multipartBoundary();

// Current time as whole Unix seconds, decimal.
std::string unixTimeText();

}  // namespace corvada
