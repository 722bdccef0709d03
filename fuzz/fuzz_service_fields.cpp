// The service's request bodies (application/x-www-form-urlencoded). Properties: a body is
// either fields or an error; never more than kMaxFieldCount fields; the fields encoded again
// parse to the same fields; whole numbers lie within their bounds and read back as written; a
// held-index value that parses is written back as the same text.
#include <cstdio>

#include "fuzzsupport.h"
#include "protocol/indextail.h"
#include "service/formfields.h"

using namespace corvada;
using namespace corvada::fuzz;
using namespace corvada::service;

namespace {

std::string percentEncoded(const std::string& text) {
    std::string out;
    for (unsigned char c : text) {
        char hex[4];
        std::snprintf(hex, sizeof hex, "%%%02X", c);
        out += hex;
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string body = bytesOf(data, size);
    const FieldsOrError parsed = parseFormBody(body);
    FUZZ_CHECK(parsed.fields.has_value() == parsed.error.empty(), "fields and error both or neither");
    if (parsed.fields) {
        const auto& values = parsed.fields->values;
        FUZZ_CHECK(values.size() <= kMaxFieldCount, std::to_string(values.size()) + " fields");
        std::string again;
        for (const auto& [name, value] : values)
            again += (again.empty() ? "" : "&") + percentEncoded(name) + "=" + percentEncoded(value);
        const FieldsOrError reparsed = parseFormBody(again);
        FUZZ_CHECK(reparsed.fields && reparsed.fields->values == values,
                   "encoded again, the fields differ: " + printable(again));
        for (const auto& [name, value] : values) {
            FUZZ_CHECK((*parsed.fields)[name] == value && parsed.fields->has(name), "lookup");
        }
    }

    const std::string firstLine = body.substr(0, body.find('\n'));
    if (const auto held = protocol::parseHeldIndex(firstLine))
        FUZZ_CHECK(protocol::heldIndexValue(*held) == firstLine, "held read back differs: " + printable(firstLine));
    if (const auto n = wholeNumber(firstLine, 1, 1000000000000)) {
        FUZZ_CHECK(*n >= 1 && *n <= 1000000000000, std::to_string(*n));
        const std::string digits = firstLine.substr(firstLine.find_first_not_of('0'));
        FUZZ_CHECK(std::to_string(*n) == digits, "read " + std::to_string(*n) + " from " + printable(firstLine));
    }
    if (isLowerHex32(firstLine)) FUZZ_CHECK(isLookupId(firstLine), "hex is a lookup id");
    if (isForumIdForCreation(firstLine)) FUZZ_CHECK(isLookupId(firstLine), "forum id is a lookup id");
    if (hasNoControlCharacters(firstLine))
        FUZZ_CHECK(isSingleLine(firstLine), "a text without control characters has a line break");
    return 0;
}
