#pragma once
#include <QString>

#include <map>
#include <string_view>

namespace corvada::rtf {

// Windows code page of an RTF font character set (\fcharsetN); 0 when the font set means "the
// document's own code page" (ANSI and default).
int codePageOfCharset(int charset);

struct CodePage;

// Decodes runs of bytes in Windows code pages. One rule for every page:
// - a page is used only when it is based on ASCII (letters and digits are themselves); EBCDIC
//   and unknown pages fall back to 1252;
// - every byte of a run goes through its page, so a byte decodes the same whatever its
//   neighbours (in CP864 "%" is always U+066A);
// - converters that hold back a character (CP1255 and CP1258 wait for a combining mark) are
//   flushed at the end of each run;
// - control bytes and the control characters a page produces are dropped; tabs stay;
// - a byte that does not convert becomes U+FFFD.
class CodePageDecoder {
public:
    QString decode(std::string_view bytes, int codePage);

private:
    std::map<int, const CodePage*> pages_;  // this decoder's look-ups into the shared pages
};

}  // namespace corvada::rtf
