/*
 * Failure reporting and escaped dumps for the fuzz targets. fail writes the property, its place
 * and the detail to stderr, then aborts. The two printable helpers turn raw bytes or UTF-16 units
 * into one readable ASCII line for that detail.
 */
#include "fuzzsupport.h"

#include <cstdio>
#include <cstdlib>

namespace corvada::fuzz {
namespace {
// This is the longest prefix either helper shows; longer input ends with its full length instead.
constexpr std::size_t kShown = 400;
}

void fail(const char* property, const char* file, int line, const std::string& detail) {
    std::fprintf(stderr, "\n==== PROPERTY FAILED: %s\n     at %s:%d\n%s\n", property, file, line,
                 detail.c_str());
    // Flushing before abort makes sure the report reaches the log before the process dies.
    std::fflush(stderr);
    std::abort();
}

std::string printable(std::string_view bytes) {
    std::string out;
    for (std::size_t i = 0; i < bytes.size() && i < kShown; ++i) {
        const unsigned char c = static_cast<unsigned char>(bytes[i]);
        // Backslash is escaped too, so a literal backslash sequence in the input cannot pass for
        // an escape; byte 0x0a, for example, prints as \x0a.
        if (c >= 0x20 && c < 0x7F && c != '\\') {
            out += static_cast<char>(c);
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02x", c);
            out += hex;
        }
    }
    if (bytes.size() > kShown) out += "... (" + std::to_string(bytes.size()) + " bytes)";
    return out;
}

std::string printableUtf16(const char16_t* text, std::size_t size) {
    std::string out;
    for (std::size_t i = 0; i < size && i < kShown; ++i) {
        const char16_t c = text[i];
        if (c >= 0x20 && c < 0x7F && c != '\\') {
            out += static_cast<char>(c);
        } else {
            char hex[10];
            std::snprintf(hex, sizeof hex, "\\u%04x", static_cast<unsigned>(c));
            out += hex;
        }
    }
    if (size > kShown) out += "... (" + std::to_string(size) + " units)";
    return out;
}

}  // namespace corvada::fuzz
