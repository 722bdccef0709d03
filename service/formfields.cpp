/*
 * Turns request bytes into a Fields map and checks single values. parseFormBody splits a body at
 * "&", decodes each name and value with appendDecoded and stores them; fieldsFromPairs takes pairs
 * that are already decoded. Both apply kMaxFieldCount, refuse a repeated name, and return error
 * text with no fields. The value checks that follow are separate predicates that do not throw.
 */
#include "service/formfields.h"

#include <charconv>
#include <string_view>

namespace corvada::service {

// Either letter case is read: 'b' and 'B' both give 11. 'g' gives -1, which appendDecoded treats
// as a malformed escape.
int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

namespace {

// Appends text decoded ("+" a blank, "%XY" a byte); false on a malformed escape.
bool appendDecoded(std::string& out, std::string_view text) {
    if (text.find_first_of("+%") == std::string_view::npos) {  // most names and values
        out.append(text);
        return true;
    }
    out.reserve(out.size() + text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '+') {
            out += ' ';
        } else if (c == '%') {
            // A digit is read only when it lies inside the text, so a trailing "%4" or "%zz"
            // returns false. "%41" appends one byte, and i += 2 skips its two digits.
            int high = i + 1 < text.size() ? hexValue(text[i + 1]) : -1;
            int low = i + 2 < text.size() ? hexValue(text[i + 2]) : -1;
            if (high < 0 || low < 0) return false;
            out += static_cast<char>(high * 16 + low);
            i += 2;
        } else {
            out += c;
        }
    }
    return true;
}

bool allAlnum(const std::string& text) {
    for (unsigned char c : text)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')))
            return false;
    return true;
}

}  // namespace

const std::string& Fields::operator[](const std::string& name) const {
    // The empty string is static, so the reference returned for a missing name stays valid after
    // the call.
    static const std::string empty;
    auto it = values.find(name);
    return it == values.end() ? empty : it->second;
}

// Every index fetch parses one: the fields go straight into place, each byte copied once.
FieldsOrError parseFormBody(const std::string& body) {
    Fields fields;
    std::size_t count = 0;
    std::optional<std::string> repeated;  // reported once every entry has been read
    // The test uses <= so the entry after the last "&" is still read; start then passes size() and
    // the loop ends. An empty body yields one empty entry, which is skipped.
    for (std::size_t start = 0; start <= body.size();) {
        std::size_t end = body.find('&', start);
        if (end == std::string::npos) end = body.size();
        std::string_view entry(body.data() + start, end - start);
        start = end + 1;
        if (entry.empty()) continue;
        // The count is compared before it grows, so with a limit of 64 the 65th non-empty entry is
        // refused. Empty entries never reach this line.
        if (count++ == kMaxFieldCount) return {std::nullopt, "Too many fields in the request"};
        // With no "=", eq is npos, so the whole entry is the name and the value stays empty:
        // "flag" gives flag = "".
        std::size_t eq = entry.find('=');
        std::string name, value;
        if (!appendDecoded(name, entry.substr(0, eq)) ||
            (eq != std::string_view::npos && !appendDecoded(value, entry.substr(eq + 1))))
            return {std::nullopt, "Malformed escape in the request body"};
        // try_emplace keeps the first value. The loop goes on, so a later bad escape or overflow
        // is reported ahead of the repetition.
        auto [at, added] = fields.values.try_emplace(std::move(name), std::move(value));
        if (!added && !repeated) repeated = at->first;
    }
    if (repeated) return {std::nullopt, "Field \"" + *repeated + "\" is given more than once"};
    return {std::move(fields), ""};
}

FieldsOrError fieldsFromPairs(const std::vector<std::pair<std::string, std::string>>& pairs) {
    // Unlike parseFormBody, every pair counts, empty ones included, and a repeated name returns at
    // once.
    if (pairs.size() > kMaxFieldCount) return {std::nullopt, "Too many fields in the request"};
    Fields fields;
    for (const auto& [name, value] : pairs)
        if (!fields.values.emplace(name, value).second)
            return {std::nullopt, "Field \"" + name + "\" is given more than once"};
    return {std::move(fields), ""};
}

std::string requireFields(const Fields& fields, std::initializer_list<const char*> names) {
    for (const char* name : names)
        if (!fields.has(name)) return std::string("Field \"") + name + "\" is missing";
    return "";
}

bool isForumIdForCreation(const std::string& text) {
    return text.size() >= 12 && text.size() <= 25 && allAlnum(text);
}

bool isLookupId(const std::string& text) {
    return !text.empty() && text.size() <= 64 && allAlnum(text);
}

bool isLowerHex32(const std::string& text) {
    if (text.size() != 32) return false;
    for (char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

bool isTimeValue(const std::string& text) {
    if (text.empty() || text.size() > 20) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

bool isSingleLine(const std::string& text) {
    return text.find_first_of("\r\n") == std::string::npos;
}

bool hasNoControlCharacters(const std::string& text) {
    for (unsigned char c : text)
        if (c < 32 || c == 127) return false;
    return true;
}

std::optional<long long> wholeNumber(const std::string& text, long long low, long long high) {
    // At most 18 digits keeps the value below 10^18, within long long. The digit loop refuses a
    // "-" that from_chars would accept; "007" gives 7.
    if (text.empty() || text.size() > 18) return std::nullopt;
    for (char c : text)
        if (c < '0' || c > '9') return std::nullopt;
    long long value = 0;
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || ptr != text.data() + text.size()) return std::nullopt;
    if (value < low || value > high) return std::nullopt;
    return value;
}

}  // namespace corvada::service
