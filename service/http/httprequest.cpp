#include "service/http/httprequest.h"

#include <charconv>

namespace corvada::service {
namespace {

std::string trimmed(const std::string& text) {
    auto begin = text.find_first_not_of(" \t");
    if (begin == std::string::npos) return "";
    return text.substr(begin, text.find_last_not_of(" \t") - begin + 1);
}

std::optional<unsigned long long> number(const std::string& text) {
    if (text.empty() || text.size() > 19) return std::nullopt;
    unsigned long long value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool sameLetters(const std::string& a, const char* lowerB) {
    std::string lower;
    for (char c : a) lower += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    return lower == lowerB;
}

}  // namespace

const std::string& HttpRequest::header(const std::string& lowerName) const {
    static const std::string none;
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

std::optional<std::string> framingProblem(
    const std::vector<std::pair<std::string, std::string>>& headers) {
    std::optional<std::string> length;
    bool transferCoding = false;
    for (const auto& [name, rawValue] : headers) {
        std::string value = trimmed(rawValue);
        if (name == "content-length") {
            if (!number(value)) return "Malformed Content-Length";
            if (length && *length != value) return "Conflicting Content-Length headers";
            length = value;
        } else if (name == "transfer-encoding") {
            if (transferCoding || !sameLetters(value, "chunked"))
                return "Unsupported Transfer-Encoding";
            transferCoding = true;
        }
    }
    if (length && transferCoding) return "Content-Length together with Transfer-Encoding";
    return std::nullopt;
}

std::optional<unsigned long long> declaredLength(const HttpRequest& request) {
    for (const auto& [name, value] : request.headers)
        if (name == "content-length") return number(trimmed(value));
    return std::nullopt;
}

}  // namespace corvada::service
