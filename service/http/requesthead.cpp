/*
 * Parses an HTTP/1.x request head from the bytes received so far, and reads a chunked body as it
 * arrives. parseRequestHead walks the bytes line by line with findLineEnd, checks the request line
 * through readRequestLine and originForm, and validates each header field. It then decides the
 * framing from Content-Length and Transfer-Encoding. It returns an empty Incomplete head when more
 * bytes are needed, a Refused head with a status and reason, or an Accepted one. ChunkedBody::feed
 * keeps a phase and an input offset between calls, so each call must pass the earlier bytes again
 * plus the new ones; once refused, it stays refused.
 */
#include "service/http/requesthead.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <optional>

namespace corvada::service {
namespace {

using Verdict = RequestHead::Verdict;

bool tokenChar(char c) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
    // The NUL check matters because strchr also finds the string's terminating NUL.
    return c != '\0' && std::strchr("!#$%&'*+-.^_`|~", c) != nullptr;
}

// Method names and field names must both pass this check; an empty one fails.
bool token(std::string_view text) {
    if (text.empty()) return false;
    for (char c : text)
        if (!tokenChar(c)) return false;
    return true;
}

// A field value's bytes: visible ASCII, blanks and bytes from 0x80 on; never NUL, CR or another
// control byte.
bool valueChar(char c) {
    // Tab passes; DEL and other bytes below 0x20 fail; the unsigned cast lets bytes from 0x80 on
    // pass.
    auto u = static_cast<unsigned char>(c);
    return u == '\t' || (u >= 0x20 && u != 0x7f);
}

// Folds ASCII letters only, independent of locale.
char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

std::string lowered(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = lower(c);
    return out;
}

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

// lowerB must already be lower case; only a is folded.
bool sameLetters(std::string_view a, std::string_view lowerB) {
    if (a.size() != lowerB.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (lower(a[i]) != lowerB[i]) return false;
    return true;
}

// Whether a comma-separated list (a Connection field) names token, in any letter case.
bool listNames(std::string_view list, std::string_view lowerToken) {
    while (true) {
        std::size_t comma = list.find(',');
        // For "keep-alive, Close", the second item trims to "Close" and matches; substr with npos
        // takes the whole last item.
        if (sameLetters(trimmed(list.substr(0, comma)), lowerToken)) return true;
        if (comma == std::string_view::npos) return false;
        list.remove_prefix(comma + 1);
    }
}

enum class LineEnd { Found, Incomplete, BareCr, BareLf };

// The end of the line starting at from: its CR LF at end. Every line of a head ends in CR LF;
// a CR without LF or an LF without CR is a fault, found as soon as its bytes are there.
LineEnd findLineEnd(std::string_view bytes, std::size_t from, std::size_t& end) {
    for (std::size_t i = from; i < bytes.size(); ++i) {
        if (bytes[i] == '\n') return LineEnd::BareLf;
        if (bytes[i] != '\r') continue;
        // A CR as the last byte is Incomplete, since its LF may still arrive.
        if (i + 1 == bytes.size()) return LineEnd::Incomplete;
        if (bytes[i + 1] != '\n') return LineEnd::BareCr;
        // end points at the CR; callers resume two bytes further on.
        end = i;
        return LineEnd::Found;
    }
    return LineEnd::Incomplete;
}

RequestHead refused(int status, std::string reason) {
    RequestHead head;
    head.verdict = Verdict::Refused;
    head.status = status;
    head.reason = std::move(reason);
    return head;
}

std::optional<unsigned long long> decimal(std::string_view text) {
    // At most 19 digits always fit in unsigned long long; from_chars refuses signs and blanks, and
    // the end check refuses trailing bytes.
    if (text.empty() || text.size() > 19) return std::nullopt;
    unsigned long long value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// The request target in origin form, or "" when the target is none of the forms served: origin
// ("/a?b"), absolute ("http://host/a?b", whose authority the Host field must then match no
// further: a server takes the target's), or "*" for OPTIONS.
std::string originForm(std::string_view method, std::string_view target) {
    // Refuses blanks, control bytes and bytes from 0x80 on, whether char is signed or not.
    for (char c : target)
        if (c < 0x21 || c > 0x7e) return "";
    if (target.empty()) return "";
    if (target.front() == '/') return std::string(target);
    if (target == "*") return method == "OPTIONS" ? "*" : "";
    std::size_t scheme = target.find("://");
    if (scheme == std::string_view::npos) return "";
    std::string name = lowered(target.substr(0, scheme));
    if (name != "http" && name != "https") return "";
    std::string_view rest = target.substr(scheme + 3);
    std::size_t pathAt = rest.find_first_of("/?#");
    std::string_view authority = rest.substr(0, pathAt);
    if (authority.empty() || authority.find('@') != std::string_view::npos) return "";
    std::string_view path = pathAt == std::string_view::npos ? "" : rest.substr(pathAt);
    if (!path.empty() && path.front() == '#') return "";
    if (path.empty() || path.front() != '/') return "/" + std::string(path);
    return std::string(path);
}

// "METHOD SP target SP HTTP/1.x", with exactly these two blanks; a refusal, or nullopt.
std::optional<RequestHead> readRequestLine(std::string_view line, RequestHead& head) {
    std::size_t first = line.find(' ');
    std::size_t second = first == std::string_view::npos ? first : line.find(' ', first + 1);
    // "GET /" has one blank and "GET  / HTTP/1.1" has three, so both are refused here.
    if (second == std::string_view::npos || line.find(' ', second + 1) != std::string_view::npos)
        return refused(400, "Malformed request line");  // HTTP/0.9 among them
    std::string_view method = line.substr(0, first);
    std::string_view target = line.substr(first + 1, second - first - 1);
    std::string_view version = line.substr(second + 1);
    if (!token(method)) return refused(400, "Malformed request line");
    // The shape is checked first, so "HTTP/2.0" gets 505 while "HTTP/1.10" gets 400.
    if (version.size() != 8 || version.substr(0, 5) != "HTTP/" || version[6] != '.' ||
        version[5] < '0' || version[5] > '9' || version[7] < '0' || version[7] > '9')
        return refused(400, "Malformed request line");
    if (version != "HTTP/1.1" && version != "HTTP/1.0")
        return refused(505, "HTTP version not supported");
    head.minorVersion = version[7] - '0';
    head.method = std::string(method);
    head.target = originForm(method, target);
    if (head.target.empty()) return refused(400, "Malformed request target");
    // nullopt means the line is accepted and head's method, target and version are set.
    return std::nullopt;
}

}  // namespace

RequestHead parseRequestHead(std::string_view bytes, const HeadLimits& limits) {
    // Empty lines before a request line are skipped (a client may end a body with an extra
    // CR LF); they count towards the head's size.
    std::size_t start = 0;
    while (bytes.substr(start, 2) == "\r\n") start += 2;
    // A client that sends only empty lines up to the limit is refused instead of being waited for.
    if (start >= limits.maxHeadBytes) return refused(431, "The request head is too large");

    // Each line is judged as soon as it is whole, so a malformed head (an HTTP/0.9 request
    // line among them) is refused at once instead of waited for.
    RequestHead head;
    head.headers.reserve(8);  // a client's usual few, without growing
    unsigned hosts = 0;
    bool close = false, chunked = false;
    std::string expect;
    std::size_t at = start;
    for (bool requestLine = true;; requestLine = false) {
        std::size_t end = 0;
        switch (findLineEnd(bytes, at, end)) {
        case LineEnd::BareCr: return refused(400, "A bare CR in the request head");
        case LineEnd::BareLf:
            return refused(400, "A line of the request head does not end in CR LF");
        case LineEnd::Incomplete:
            if (bytes.size() >= limits.maxHeadBytes)
                return requestLine ? refused(414, "The request line is too long")
                                   : refused(431, "The request head is too large");
            // A default RequestHead has the Incomplete verdict: the caller waits for more bytes.
            return RequestHead{};
        case LineEnd::Found: break;
        }
        // end + 2 is the head's length through this line's CR LF, including any skipped empty
        // lines before the request line.
        if (end + 2 > limits.maxHeadBytes)
            return requestLine ? refused(414, "The request line is too long")
                               : refused(431, "The request head is too large");
        std::string_view field = bytes.substr(at, end - at);
        at = end + 2;
        if (requestLine) {
            if (auto refusal = readRequestLine(field, head)) return *refusal;
            continue;
        }
        if (field.empty()) break;
        // Checked before the field is added, so at most maxHeaderCount fields are kept.
        if (head.headers.size() >= limits.maxHeaderCount)
            return refused(431, "Too many header fields");
        if (field.front() == ' ' || field.front() == '\t')
            return refused(400, "A folded header line");
        std::size_t colon = field.find(':');
        // "Host : x" fails because a blank is not a token character.
        if (colon == std::string_view::npos || !token(field.substr(0, colon)))
            return refused(400, "Malformed header field name");
        std::string_view raw = field.substr(colon + 1);
        // The raw value is checked before trimming, so blanks around it are allowed but no control
        // byte is.
        for (char c : raw)
            if (!valueChar(c)) return refused(400, "A control byte in a header field value");
        std::string name = lowered(field.substr(0, colon));
        std::string_view value = trimmed(raw);
        if (name == "host") {
            if (++hosts > 1) return refused(400, "More than one Host field");
        } else if (name == "connection") {
            close = close || listNames(value, "close");
        } else if (name == "transfer-encoding") {
            // Any Transfer-Encoding field counts here; its value is judged below.
            chunked = true;
        } else if (name == "expect") {
            // When several Expect fields appear, the last one is the one used.
            expect = lowered(value);
        }
        head.headers.emplace_back(std::move(name), std::string(value));
    }
    // The body, if any, starts at this offset, just past the empty line.
    head.length = at;
    if (hosts == 0 && head.minorVersion == 1) return refused(400, "No Host field");

    // Framing, decided here once: one length, or chunked alone and only in HTTP/1.1.
    if (chunked && head.minorVersion == 0)
        return refused(400, "Ambiguous message framing: Transfer-Encoding in HTTP/1.0");
    std::optional<std::string> length;
    for (const auto& [name, value] : head.headers) {
        if (name == "content-length") {
            if (!decimal(value)) return refused(400, "Ambiguous message framing: Malformed Content-Length");
            // Values are compared as text, so "5" and "05" conflict; a list such as "5, 5" already
            // fails decimal.
            if (length && *length != value)
                return refused(400, "Ambiguous message framing: Conflicting Content-Length headers");
            length = value;
        } else if (name == "transfer-encoding") {
            // Only one Transfer-Encoding field whose value is "chunked", in any case, passes;
            // "gzip, chunked" or a second field is refused.
            if (head.body == RequestHead::Body::Chunked || !sameLetters(value, "chunked"))
                return refused(400, "Ambiguous message framing: Unsupported Transfer-Encoding");
            head.body = RequestHead::Body::Chunked;
        }
    }
    if (length && chunked)
        return refused(400,
                       "Ambiguous message framing: Content-Length together with Transfer-Encoding");
    if (length) {
        // decimal cannot fail here: every value was checked in the loop above.
        head.contentLength = *decimal(*length);
        if (head.contentLength > limits.maxBodyBytes)
            return refused(413, "The request body is too large");
        // A Content-Length of 0 leaves the body None.
        if (head.contentLength > 0) head.body = RequestHead::Body::Length;
    }
    if (!expect.empty() && head.minorVersion == 1) {
        if (expect != "100-continue") return refused(417, "Unsupported expectation");
        // 100-continue is honoured only when a body follows; an Expect field in HTTP/1.0 is
        // ignored.
        head.expectContinue = head.body != RequestHead::Body::None;
    }
    // HTTP/1.0 keep-alive is not offered: such a client gets one answer per connection.
    head.close = close || head.minorVersion == 0;
    head.verdict = Verdict::Accepted;
    return head;
}

// A nonzero status_ makes every later feed return Refused.
ChunkedBody::State ChunkedBody::refuse(int status, std::string reason) {
    status_ = status;
    reason_ = std::move(reason);
    return State::Refused;
}

ChunkedBody::State ChunkedBody::feed(std::string_view bytes) {
    if (status_ != 0) return State::Refused;
    // Chunk size lines and trailer fields are short; a longer one is refused rather than held.
    constexpr std::size_t kMaxLine = 4096;
    while (phase_ != Phase::Done) {
        if (phase_ == Phase::Data) {
            // With 10 bytes of chunk left and 4 unread, 4 are appended and feed returns
            // Incomplete; the next call resumes at at_.
            std::size_t take = static_cast<std::size_t>(
                std::min<unsigned long long>(remaining_, bytes.size() - at_));
            body_.append(bytes.substr(at_, take));
            at_ += take;
            remaining_ -= take;
            if (remaining_ > 0) return State::Incomplete;
            // Chunk data must be followed by an empty line.
            phase_ = Phase::DataEnd;
            continue;
        }
        std::size_t end = 0;
        switch (findLineEnd(bytes, at_, end)) {
        case LineEnd::BareCr:
        case LineEnd::BareLf: return refuse(400, "Malformed chunked body");
        case LineEnd::Incomplete:
            // Without a CR LF, every unread byte belongs to the unfinished line, so a line already
            // over 4096 bytes is refused.
            if (bytes.size() - at_ > kMaxLine) return refuse(400, "Malformed chunked body");
            return State::Incomplete;
        case LineEnd::Found: break;
        }
        std::string_view line = bytes.substr(at_, end - at_);
        if (line.size() > kMaxLine) return refuse(400, "Malformed chunked body");
        at_ = end + 2;
        switch (phase_) {
        case Phase::DataEnd:
            if (!line.empty()) return refuse(400, "Malformed chunked body");
            phase_ = Phase::Size;
            break;
        case Phase::Size: {
            // chunk-size [ ";" extensions ], which are read past.
            std::string_view size = line.substr(0, line.find(';'));
            while (!size.empty() && (size.back() == ' ' || size.back() == '\t'))
                size.remove_suffix(1);
            unsigned long long value = 0;
            // More than 16 hex digits could overflow 64 bits; from_chars in base 16 refuses a "0x"
            // prefix and signs, and "1a;x=y" gives 26.
            if (size.empty() || size.size() > 16) return refuse(400, "Malformed chunked body");
            auto [stop, ec] = std::from_chars(size.data(), size.data() + size.size(), value, 16);
            if (ec != std::errc() || stop != size.data() + size.size())
                return refuse(400, "Malformed chunked body");
            for (char c : line)
                if (!valueChar(c)) return refuse(400, "Malformed chunked body");
            // body_ never grows past max_, so the subtraction cannot wrap; with max_ 100 and 90
            // bytes held, a chunk of 11 is refused with 413.
            if (value > max_ - body_.size()) return refuse(413, "The request body is too large");
            remaining_ = value;
            phase_ = value == 0 ? Phase::Trailer : Phase::Data;
            break;
        }
        case Phase::Trailer:
            if (line.empty()) {
                phase_ = Phase::Done;
                break;
            }
            // Trailer lines together may hold up to 16384 bytes; they are validated like header
            // fields and then dropped.
            trailerBytes_ += line.size();
            if (trailerBytes_ > kMaxLine * 4) return refuse(431, "The request head is too large");
            if (line.front() == ' ' || line.front() == '\t' || line.find(':') == 0 ||
                line.find(':') == std::string_view::npos ||
                !token(line.substr(0, line.find(':'))))
                return refuse(400, "Malformed chunked body");
            for (char c : line)
                if (!valueChar(c)) return refuse(400, "Malformed chunked body");
            break;
        case Phase::Data:
        case Phase::Done: break;
        }
    }
    // at_ now ends the encoded body; any bytes after it belong to what follows on the connection.
    return State::Complete;
}

}  // namespace corvada::service
