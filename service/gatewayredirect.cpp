/*
 * Builds the redirect target for a content request. gatewayLocation accepts only an alphanumeric
 * cid that ipfs::parseCid reads, and appends it to the gateway URL. The query is passed through
 * encodedQuery, which keeps query characters and valid %XY escapes and percent-encodes every other
 * byte.
 */
#include "service/gatewayredirect.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "ipfs/cid.h"

namespace corvada::service {
namespace {

bool isHex(char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }

bool isQueryCharacter(char c) {
    if (std::isalnum(static_cast<unsigned char>(c))) return true;
    // The '\0' test is needed because strchr also finds its set's terminating zero, which would
    // let a zero byte through unencoded.
    return c != '\0' && std::strchr("-._~!$&'()*+,;=:@/?", c) != nullptr;
}

}  // namespace

std::string encodedQuery(const std::string& rawQuery) {
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    for (std::size_t i = 0; i < rawQuery.size(); ++i) {
        const char c = rawQuery[i];
        // A '%' is kept only when two hex digits follow; a trailing "%2" becomes "%252".
        const bool escape = c == '%' && i + 2 < rawQuery.size() && isHex(rawQuery[i + 1]) &&
                            isHex(rawQuery[i + 2]);
        if (isQueryCharacter(c) || escape) {
            out += c;
        } else {
            // A space becomes "%20", with upper-case hex digits.
            const auto byte = static_cast<unsigned char>(c);
            out += '%';
            out += digits[byte >> 4];
            out += digits[byte & 0xF];
        }
    }
    return out;
}

std::optional<std::string> gatewayLocation(const std::string& gatewayUrl, const std::string& cid,
                                           const std::string& rawQuery) {
    // Every multibase the CID reader accepts is letters and digits, so a CID that reads back
    // needs no encoding in the path.
    const bool plain = std::all_of(cid.begin(), cid.end(),
                                   [](unsigned char c) { return std::isalnum(c) != 0; });
    if (cid.empty() || !plain || !ipfs::parseCid(cid)) return std::nullopt;
    std::string location = gatewayUrl + "/ipfs/" + cid;
    if (!rawQuery.empty()) location += "?" + encodedQuery(rawQuery);
    return location;
}

}  // namespace corvada::service
