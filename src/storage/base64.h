#pragma once
#include <string>
#include <string_view>

namespace corvada::base64 {

// RFC 4648 alphabet with "=" padding and no line breaks.
std::string encode(const std::string& bytes);

// Reading a sealed file's line: characters outside the alphabet are skipped and "=" ends the
// data; a trailing group of two or three characters still yields its one or two bytes.
std::string decodeLenient(std::string_view text);

// Reading a sealed string: whole groups of four characters, "=" marking padding inside a group;
// a final group of one to three characters is ignored.
std::string decodeGroups(std::string_view text);

}  // namespace corvada::base64
