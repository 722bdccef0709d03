#pragma once
// The one reading of a request head: every listener's loop decides with it, once, whether a
// head is whole, refused or accepted, and how its body is framed. It refuses what a proxy in
// front could read differently (a field name with a blank before its colon, a folded line, a
// control byte in a value, a second Host, a bare CR or LF, framing that is not one clear
// length or chunked in HTTP/1.1), so a request can never hide in another one's body.
// Pure functions of bytes, so they can be tested and fuzzed without a socket.
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace corvada::service {

struct HeadLimits {
    std::size_t maxHeadBytes = 16 * 1024;
    std::size_t maxHeaderCount = 100;
    unsigned long long maxBodyBytes = 32ull * 1024 * 1024;
};

struct RequestHead {
    enum class Verdict { Incomplete, Accepted, Refused };
    enum class Body { None, Length, Chunked };

    Verdict verdict = Verdict::Incomplete;
    int status = 0;      // of a refusal: 400, 413, 414, 417, 431, 505
    std::string reason;  // of a refusal, the answer's text

    std::size_t length = 0;  // of the head, its final empty line included
    std::string method;
    std::string target;  // in origin form ("/path?query"), an absolute form's authority dropped
    int minorVersion = 1;
    std::vector<std::pair<std::string, std::string>> headers;  // names lower case, values trimmed
    Body body = Body::None;
    unsigned long long contentLength = 0;
    bool close = false;  // the connection ends after the answer
    bool expectContinue = false;
};

RequestHead parseRequestHead(std::string_view bytes, const HeadLimits& limits);

// A chunked body, read as its bytes arrive: feed it everything after the head each time (the
// same bytes again, plus what came since); it goes on where it stopped.
class ChunkedBody {
public:
    enum class State { Incomplete, Complete, Refused };
    explicit ChunkedBody(unsigned long long maxBodyBytes) : max_(maxBodyBytes) {}

    State feed(std::string_view bytes);
    const std::string& body() const { return body_; }
    std::string takeBody() { return std::move(body_); }
    std::size_t length() const { return at_; }  // of the encoded body, once Complete
    int status() const { return status_; }
    const std::string& reason() const { return reason_; }

private:
    enum class Phase { Size, Data, DataEnd, Trailer, Done };
    State refuse(int status, std::string reason);

    unsigned long long max_;
    Phase phase_ = Phase::Size;
    std::size_t at_ = 0;              // bytes of the input read so far
    unsigned long long remaining_ = 0;  // of the current chunk's data
    std::size_t trailerBytes_ = 0;
    std::string body_;
    int status_ = 0;
    std::string reason_;
};

}  // namespace corvada::service
