#pragma once
#include <string>
#include <utility>
#include <vector>

namespace corvada {

// One "name=value" entry of a field list.
struct Field {
    std::string name;
    std::string value;
};

// Splits at the first "="; an entry without "=" has an empty name and is all value.
Field splitField(const std::string& entry);

// Request headers in the order they were added.
using HeaderFields = std::vector<std::pair<std::string, std::string>>;

// "Name:value[:ignored]" -> name and value, both trimmed of characters 0 to 32.
std::pair<std::string, std::string> splitHeader(const std::string& entry);

// Replaces the value of a header with the same name (any letter case) in place, or appends it.
void setHeader(HeaderFields& headers, const std::string& name, const std::string& value);
void removeHeader(HeaderFields& headers, const std::string& name);
bool sameHeaderName(const std::string& a, const std::string& b);

}  // namespace corvada
