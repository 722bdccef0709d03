/*
 * Splits "name=value" entries and "Name: value" header lines, and edits an ordered header list
 * whose names compare without regard to letter case.
 */
#include "net/fieldlist.h"

#include <algorithm>
#include <strings.h>

#include "storage/textfile.h"

namespace corvada {

Field splitField(const std::string& entry) {
    const size_t eq = entry.find('=');
    if (eq == std::string::npos) return {"", entry};
    // Only the first "=" splits, so "a=b=c" gives name "a" and value "b=c".
    return {entry.substr(0, eq), entry.substr(eq + 1)};
}

std::pair<std::string, std::string> splitHeader(const std::string& entry) {
    const size_t colon = entry.find(':');
    if (colon == std::string::npos) return {trim(entry), ""};
    const size_t next = entry.find(':', colon + 1);
    // Text from a second ":" on is dropped: "X: a:b" gives value "a".
    const size_t valueLength = next == std::string::npos ? std::string::npos : next - colon - 1;
    return {trim(entry.substr(0, colon)), trim(entry.substr(colon + 1, valueLength))};
}

bool sameHeaderName(const std::string& a, const std::string& b) {
    // Lengths are compared first, so a name is never taken as equal to a longer one it is a prefix
    // of.
    return a.size() == b.size() && strncasecmp(a.c_str(), b.c_str(), a.size()) == 0;
}

void setHeader(HeaderFields& headers, const std::string& name, const std::string& value) {
    for (auto& header : headers) {
        if (sameHeaderName(header.first, name)) {
            header.second = value;
            return;
        }
    }
    headers.emplace_back(name, value);
}

void removeHeader(HeaderFields& headers, const std::string& name) {
    // Every header of that name goes, while setHeader changes the first match only.
    std::erase_if(headers, [&](const auto& header) { return sameHeaderName(header.first, name); });
}

}  // namespace corvada
