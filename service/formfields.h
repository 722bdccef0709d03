#pragma once
// Request fields of the service endpoints: parsing of form bodies and query parameters, and
// the checks every endpoint applies to its values. Parsers take bytes and never throw.
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace corvada::service {

struct Fields {
    std::map<std::string, std::string> values;

    bool has(const std::string& name) const { return values.count(name) != 0; }
    // The value, or "" when absent (callers check presence with requireFields first).
    const std::string& operator[](const std::string& name) const;
};

struct FieldsOrError {
    std::optional<Fields> fields;
    std::string error;  // set when fields is empty
};

inline constexpr std::size_t kMaxFieldCount = 64;

// An application/x-www-form-urlencoded body: "&"-separated "name=value" entries, split at the
// first "=", "+" read as a blank and "%XY" decoded. Refuses a malformed escape, a repeated
// name and more than kMaxFieldCount entries.
FieldsOrError parseFormBody(const std::string& body);

// Query parameters already decoded by the HTTP layer; refuses a repeated name.
FieldsOrError fieldsFromPairs(const std::vector<std::pair<std::string, std::string>>& pairs);

// "" when every name is present, else the text naming the first missing field.
std::string requireFields(const Fields& fields, std::initializer_list<const char*> names);

// Value checks.
bool isForumIdForCreation(const std::string& text);  // 12 to 25 ASCII letters and digits
bool isLookupId(const std::string& text);            // 1 to 64 ASCII letters and digits
bool isLowerHex32(const std::string& text);          // uhash, phash, ph, role and check values
bool isTimeValue(const std::string& text);           // 1 to 20 decimal digits
bool isSingleLine(const std::string& text);          // no CR and no LF
bool hasNoControlCharacters(const std::string& text);
// A whole decimal number within [low, high].
// The value of one hexadecimal digit (either case), or -1.
int hexValue(char c);

std::optional<long long> wholeNumber(const std::string& text, long long low, long long high);

}  // namespace corvada::service
