#include "service/http/answerhead.h"

#include <microhttpd.h>

#include <cstdio>

namespace corvada::service {

std::string fieldSafe(std::string text) {
    for (char& c : text)
        if (static_cast<unsigned char>(c) < 32 || c == 127) c = '?';
    return text;
}

std::string headerSafe(const std::string& text) { return fieldSafe(text.substr(0, 200)); }

std::string httpDate(std::time_t when) {
    std::tm parts{};
    gmtime_r(&when, &parts);
    static const char* const days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    char text[40];
    std::snprintf(text, sizeof text, "%s, %02d %s %04d %02d:%02d:%02d GMT",
                  days[parts.tm_wday % 7], parts.tm_mday, months[parts.tm_mon % 12],
                  parts.tm_year + 1900, parts.tm_hour, parts.tm_min, parts.tm_sec);
    return text;
}

std::vector<HeaderField> answerFields(const Reply& reply, bool close) {
    std::vector<HeaderField> fields;
    fields.reserve(reply.headers.size() + 3);
    fields.emplace_back("Content-Type", fieldSafe(reply.contentType));
    for (const auto& [name, value] : reply.headers) fields.emplace_back(name, fieldSafe(value));
    if (!reply.refusal.empty()) fields.emplace_back("X-Corvada-Refusal", headerSafe(reply.refusal));
    if (close) fields.emplace_back("Connection", "close");
    return fields;
}

std::string answerHead(const Reply& reply, std::uint64_t bodyBytes, bool close,
                       const std::string& date) {
    std::string head;
    head.reserve(256);
    const char* reason = MHD_get_reason_phrase_for(static_cast<unsigned>(reply.status));
    head += "HTTP/1.1 " + std::to_string(reply.status) + " " + (reason ? reason : "") + "\r\n";
    head += "Date: " + date + "\r\n";
    for (const auto& [name, value] : answerFields(reply, close)) head += name + ": " + value + "\r\n";
    head += "Content-Length: " + std::to_string(bodyBytes) + "\r\n\r\n";
    return head;
}

std::uint64_t bodyBytes(const Reply& reply) {
    if (reply.file) return reply.file->size;
    if (reply.sharedPieces.empty()) return reply.body.size();
    std::uint64_t total = 0;
    for (const auto& piece : reply.sharedPieces) total += piece->size();
    return total;
}

}  // namespace corvada::service
