#pragma once
#include <QString>

#include <map>
#include <string_view>

namespace corvada::rtf {

// Windows code page of an RTF font character set (\fcharsetN); 0 when the font set means "the
// document's own code page" (ANSI and default).
int codePageOfCharset(int charset);

// Decodes bytes in Windows code pages through iconv. Keeps one converter per code page; an
// unknown code page falls back to 1252, and bytes that do not convert become U+FFFD.
class CodePageDecoder {
public:
    CodePageDecoder() = default;
    ~CodePageDecoder();
    CodePageDecoder(const CodePageDecoder&) = delete;
    CodePageDecoder& operator=(const CodePageDecoder&) = delete;

    QString decode(std::string_view bytes, int codePage);

private:
    void* converterFor(int codePage);
    std::map<int, void*> converters_;  // iconv_t by code page; (iconv_t)-1 when it cannot be opened
};

}  // namespace corvada::rtf
