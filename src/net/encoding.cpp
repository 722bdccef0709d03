/*
 * Percent-encodes text for form bodies and for URL queries, each keeping its own set of bytes
 * literal. Every other byte becomes %XX with upper-case hex. formBody joins the encoded name=value
 * pairs of a FieldList with '&'.
 */
#include "net/transport.h"

#include "net/fieldlist.h"

namespace corvada {

namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

bool isAsciiAlphanumeric(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

void appendPercentEscape(std::string& out, unsigned char c) {
    out += '%';
    // The high nibble comes first, so a space (0x20) becomes "%20" and a UTF-8 byte 0xC3 becomes
    // "%C3".
    out += kHexDigits[c >> 4];
    out += kHexDigits[c & 0x0F];
}

// Form bodies keep the RFC 3986 sub-delimiters the service's form parser accepts as-is;
// "_" and "~" are escaped as well, which the service decodes like any other escape.
bool keptInForm(unsigned char c) {
    if (isAsciiAlphanumeric(c)) return true;
    switch (c) {
        case '!': case '$': case '\'': case '(': case ')': case '*': case ',': case '-': case '.':
            return true;
        default:
            return false;
    }
}

bool keptInQuery(unsigned char c) {
    if (isAsciiAlphanumeric(c)) return true;
    return c == '*' || c == '-' || c == '.' || c == '@' || c == '_';
}

}  // namespace

std::string formEncode(const std::string& text) {
    std::string out;
    // Reserves for the worst case, where every byte becomes three characters.
    out.reserve(text.size() * 3);
    for (unsigned char c : text) {
        if (keptInForm(c)) {
            out += static_cast<char>(c);
        } else {
            appendPercentEscape(out, c);
        }
    }
    return out;
}

std::string formBody(const FieldList& fields) {
    std::string body;
    for (size_t i = 0; i < fields.size(); ++i) {
        // Name and value are both encoded with the form rules, so '=' and '&' inside them are
        // escaped and cannot split a pair.
        const Field field = splitField(fields[i]);
        if (i > 0) body += '&';
        body += formEncode(field.name);
        body += '=';
        body += formEncode(field.value);
    }
    return body;
}

std::string urlEncode(const std::string& text) {
    std::string out;
    out.reserve(text.size() * 3);
    for (unsigned char c : text) {
        if (keptInQuery(c)) {
            out += static_cast<char>(c);
        } else if (c == ' ') {
            out += '+';
        } else {
            appendPercentEscape(out, c);
        }
    }
    return out;
}

}  // namespace corvada
