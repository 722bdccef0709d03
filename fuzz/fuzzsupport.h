#pragma once
// What every fuzz target shares: a property check that stops the run like a crash, so
// libFuzzer saves the input, and printable forms of the values that differed.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace corvada::fuzz {

// Prints what failed and aborts; libFuzzer then writes the input as a crash file.
[[noreturn]] void fail(const char* property, const char* file, int line, const std::string& detail);

// Bytes with everything outside printable ASCII escaped, cut to a readable length.
std::string printable(std::string_view bytes);

// UTF-16 text (QString data) the same way, as \uXXXX escapes.
std::string printableUtf16(const char16_t* text, std::size_t size);

inline std::string bytesOf(const uint8_t* data, std::size_t size) {
    return std::string(reinterpret_cast<const char*>(data), size);
}

}  // namespace corvada::fuzz

#define FUZZ_CHECK(cond, detail)                                                  \
    do {                                                                          \
        if (!(cond)) ::corvada::fuzz::fail(#cond, __FILE__, __LINE__, (detail)); \
    } while (false)
