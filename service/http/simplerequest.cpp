/*
 * Decides whether a buffer begins with one plain HTTP/1.1 GET or POST that can be answered without
 * the library, and fills an HttpRequest from it. parseSimpleRequest finds the blank line and
 * checks the request line with readRequestLine. It then checks each header line with the character
 * helpers, refuses fields the library must judge, and checks framing and body length before
 * copying the body. Each bare return of out leaves kind at its default Other, so any doubt hands
 * the bytes on unchanged.
 */
#include "service/http/simplerequest.h"

#include <cstring>

namespace corvada::service {
namespace {

using Kind = SimpleRequest::Kind;

// The token characters of header names are letters, digits and the listed marks. The '\0' test
// keeps strchr from matching the string's terminator.
bool tokenChar(char c) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
    return c != '\0' && std::strchr("!#$%&'*+-.^_`|~", c) != nullptr;
}

bool visible(char c) { return c >= 0x21 && c <= 0x7e; }

char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

// Only a is folded to lower case, so lowerB must already be lower case.
bool sameLetters(std::string_view a, std::string_view lowerB) {
    if (a.size() != lowerB.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (lower(a[i]) != lowerB[i]) return false;
    return true;
}

// The request line "METHOD SP target SP HTTP/1.1"; false unless it is exactly that.
bool readRequestLine(std::string_view line, HttpRequest& request, std::string& target) {
    std::size_t space = line.find(' ');
    if (space == std::string_view::npos) return false;
    std::string_view method = line.substr(0, space);
    if (method != "GET" && method != "POST") return false;
    std::string_view rest = line.substr(space + 1);
    space = rest.find(' ');
    // A target holding a space fails here. For "GET /a b HTTP/1.1" the rest after "/a " is "b
    // HTTP/1.1".
    if (space == std::string_view::npos || rest.substr(space + 1) != "HTTP/1.1") return false;
    std::string_view raw = rest.substr(0, space);
    if (raw.empty() || raw.front() != '/') return false;
    for (char c : raw)
        if (!visible(c)) return false;
    request.method = std::string(method);
    target = std::string(raw);
    return true;
}

// Whether a Connection header's list names token (case-insensitively).
bool listNames(std::string_view list, std::string_view token) {
    while (!list.empty()) {
        std::size_t comma = list.find(',');
        if (sameLetters(trimmed(list.substr(0, comma)), token)) return true;
        if (comma == std::string_view::npos) break;
        list.remove_prefix(comma + 1);
    }
    return false;
}

}  // namespace

SimpleRequest parseSimpleRequest(std::string_view bytes, const SimpleLimits& limits) {
    SimpleRequest out;
    std::size_t end = bytes.find("\r\n\r\n");
    if (end == std::string_view::npos) {
        // With no blank line yet, a buffer below the head limit may still complete. At the limit
        // the bytes go to the library.
        out.kind = bytes.size() < limits.maxHeadBytes ? Kind::Incomplete : Kind::Other;
        return out;
    }
    std::size_t headLength = end + 4;
    if (headLength > limits.maxHeadBytes) return out;
    // For "GET / HTTP/1.1\r\nHost: a\r\n\r\n", end is 23, headLength 27 and head the first 25
    // bytes. Every line, the last one too, ends in CR LF, so the loop's find always succeeds.
    std::string_view head = bytes.substr(0, end + 2);  // every line with its CR LF

    HttpRequest& request = out.request;
    std::string target;
    std::size_t lineEnd = head.find("\r\n");
    std::string_view requestLine = head.substr(0, lineEnd);
    if (requestLine.find_first_of("\r\n") != std::string_view::npos ||
        !readRequestLine(requestLine, request, target))
        return out;

    unsigned hosts = 0;
    for (std::size_t at = lineEnd + 2; at < head.size();) {
        std::size_t next = head.find("\r\n", at);
        std::string_view line = head.substr(at, next - at);
        at = next + 2;
        std::size_t colon = line.find(':');
        // An empty name or a missing colon refuses the line. A folded line starting with a space
        // fails the name check below, since a space is no token character.
        if (colon == 0 || colon == std::string_view::npos) return out;
        std::string name;
        for (char c : line.substr(0, colon)) {
            if (!tokenChar(c)) return out;
            name += lower(c);
        }
        std::string_view rawValue = line.substr(colon + 1);
        for (char c : rawValue)
            if (!visible(c) && c != ' ' && c != '\t') return out;
        std::string_view value = trimmed(rawValue);
        // The count is checked before adding, so at most maxHeaderCount fields are kept.
        if (request.headers.size() >= limits.maxHeaderCount) return out;
        // Framing and protocol switches are the library's to judge.
        if (name == "transfer-encoding" || name == "expect" || name == "upgrade") return out;
        if (name == "host") {
            if (value.empty() || ++hosts > 1) return out;
        } else if (name == "connection") {
            if (listNames(value, "upgrade")) return out;
            if (listNames(value, "close")) out.close = true;
        }
        request.headers.emplace_back(std::move(name), std::string(value));
    }
    // The library's own framing checks judge the field values as written ("4" and "04" are two
    // lengths to them): anything they refuse is theirs to refuse.
    if (hosts != 1 || framingProblem(request.headers)) return out;
    const auto length = declaredLength(request);  // one number, if any, once they accept it
    // A GET may declare no length or zero. A POST needs a length within maxBodyBytes.
    if (request.method == "GET" ? (length && *length != 0)
                                : (!length || *length > limits.maxBodyBytes))
        return out;

    std::size_t bodyLength = static_cast<std::size_t>(length.value_or(0));
    // headLength is at most bytes.size() here, so the subtraction cannot wrap.
    if (bytes.size() - headLength < bodyLength) {
        out.kind = Kind::Incomplete;
        return out;
    }
    request.body = std::string(bytes.substr(headLength, bodyLength));
    splitTarget(target, request.path, request.query);
    // Bytes past length are not part of this request.
    out.length = headLength + bodyLength;
    out.kind = Kind::Complete;
    return out;
}

}  // namespace corvada::service
