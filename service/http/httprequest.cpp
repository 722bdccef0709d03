/*
 * Serves request data to the endpoints. HttpRequest::header finds a header by its lower-case name.
 * splitTarget cuts a target at its first "?" and percent-decodes only the path.
 */
#include "service/http/httprequest.h"

namespace corvada::service {
namespace {

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

const std::string& HttpRequest::header(const std::string& lowerName) const {
    static const std::string none;
    // The linear scan stops at the first match, so a repeated header yields its earliest value.
    for (const auto& [name, value] : headers)
        if (name == lowerName) return value;
    return none;
}

void splitTarget(const std::string& target, std::string& path, std::string& query) {
    auto mark = target.find('?');
    std::string raw = target.substr(0, mark);
    query = mark == std::string::npos ? "" : target.substr(mark + 1);
    path.clear();
    for (std::size_t i = 0; i < raw.size(); ++i) {
        // An escape is decoded only when two hex digits follow: "/a%2Fb" gives "/a/b", while
        // "/a%2" and "/a%zz" keep the "%".
        int high = (raw[i] == '%' && i + 2 < raw.size()) ? hexValue(raw[i + 1]) : -1;
        int low = high >= 0 ? hexValue(raw[i + 2]) : -1;
        if (low >= 0) {
            path += static_cast<char>(high * 16 + low);
            i += 2;
        } else {
            path += raw[i];
        }
    }
}

}  // namespace corvada::service
