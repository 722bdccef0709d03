/*
 * Writes the head of an HTTP/1.1 answer. It holds the status line and reason phrase, the caller's
 * Date text from httpDate, Content-Type and the reply's headers. Then come an optional refusal
 * field and Connection: close, and last the Content-Length the caller takes from bodyBytes. Every
 * field value goes through appendField, which replaces control bytes so that no value can end its
 * line early.
 */
#include "service/http/answerhead.h"

#include <cstdio>
#include <string_view>

namespace corvada::service {

namespace {

// The reason phrases of RFC 9110, for the status line.
const char* reasonPhrase(int status) {
    switch (status) {
    case 100: return "Continue";
    case 200: return "OK";
    case 201: return "Created";
    case 202: return "Accepted";
    case 204: return "No Content";
    case 206: return "Partial Content";
    case 300: return "Multiple Choices";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 303: return "See Other";
    case 304: return "Not Modified";
    case 307: return "Temporary Redirect";
    case 308: return "Permanent Redirect";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 406: return "Not Acceptable";
    case 408: return "Request Timeout";
    case 409: return "Conflict";
    case 410: return "Gone";
    case 411: return "Length Required";
    case 412: return "Precondition Failed";
    case 413: return "Content Too Large";
    case 414: return "URI Too Long";
    case 415: return "Unsupported Media Type";
    case 416: return "Range Not Satisfiable";
    case 417: return "Expectation Failed";
    case 422: return "Unprocessable Content";
    case 429: return "Too Many Requests";
    case 431: return "Request Header Fields Too Large";
    case 500: return "Internal Server Error";
    case 501: return "Not Implemented";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    case 504: return "Gateway Timeout";
    case 505: return "HTTP Version Not Supported";
    // An unknown status still gets a status line, with an empty reason: "HTTP/1.1 299 ".
    default: return "";
    }
}

}  // namespace

std::string httpDate(std::time_t when) {
    std::tm parts{};
    // gmtime_r fills a local tm, so concurrent calls share no static buffer.
    gmtime_r(&when, &parts);
    static const char* const days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    char text[40];
    // The % 7 and % 12 keep the name indexes in range. The usual text is 29 characters, within the
    // 40-byte buffer.
    std::snprintf(text, sizeof text, "%s, %02d %s %04d %02d:%02d:%02d GMT",
                  days[parts.tm_wday % 7], parts.tm_mday, months[parts.tm_mon % 12],
                  parts.tm_year + 1900, parts.tm_hour, parts.tm_min, parts.tm_sec);
    return text;
}

namespace {

// "name: value" and its line end, the value kept one line: it may carry request bytes (a
// redirect's path, a refusal's reason).
void appendField(std::string& head, std::string_view name, std::string_view value) {
    head.append(name);
    head += ": ";
    for (char c : value) head += static_cast<unsigned char>(c) < 32 || c == 127 ? '?' : c;
    head += "\r\n";
}

}  // namespace

// Written straight into one string: an answer's head is made for every request.
std::string answerHead(const Reply& reply, std::uint64_t bodyBytes, bool close,
                       const std::string& date) {
    std::string head;
    // A head that fits in 256 bytes is built without regrowing the string.
    head.reserve(256);
    head += "HTTP/1.1 ";
    head += std::to_string(reply.status);
    head += ' ';
    head += reasonPhrase(reply.status);
    head += "\r\nDate: ";
    head += date;
    head += "\r\n";
    appendField(head, "Content-Type", reply.contentType);
    for (const auto& [name, value] : reply.headers) appendField(head, name, value);
    // A refusal's reason may quote request bytes: a short line.
    if (!reply.refusal.empty())
        appendField(head, "X-Corvada-Refusal", std::string_view(reply.refusal).substr(0, 200));
    // Only the caller decides closing; without it the field is left out.
    if (close) head += "Connection: close\r\n";
    // Content-Length comes last and is taken as given, not checked against the reply. The empty
    // line after it ends the head.
    head += "Content-Length: ";
    head += std::to_string(bodyBytes);
    head += "\r\n\r\n";
    return head;
}

std::uint64_t bodyBytes(const Reply& reply) {
    // A file takes precedence over pieces, and pieces over text. A reply holding both pieces and
    // text counts only its pieces.
    if (reply.file) return reply.file->size;
    if (reply.sharedPieces.empty()) return reply.body.size();
    std::uint64_t total = 0;
    // Sums each shared piece's size() without reading its bytes.
    for (const auto& piece : reply.sharedPieces) total += piece->size();
    return total;
}

}  // namespace corvada::service
