#pragma once
#include <QString>

#include <map>
#include <string_view>

namespace corvada::rtf {

// Windows code page of an RTF font character set (\fcharsetN); 0 when the font set means "the
// document's own code page" (ANSI and default).
int codePageOfCharset(int charset);

struct CodePage;

// Characters a document would take for structure rather than text (objects, Qt's frame
// markers) become U+FFFD, and a paragraph separator becomes a line break within the paragraph.
inline char16_t documentSafe(char16_t u)
{
    if (u == 0xFFFC || u == 0xFDD0 || u == 0xFDD1) return 0xFFFD;
    if (u == 0x2029) return 0x2028;
    return u;
}

// Decodes runs of bytes in Windows code pages. One rule for every page:
// - a page is used only when it is based on ASCII (letters and digits are themselves); EBCDIC
//   and unknown pages fall back to 1252;
// - every byte of a run goes through its page, so a byte decodes the same whatever its
//   neighbours (in CP864 "%" is always U+066A);
// - converters that hold back a character (CP1255 and CP1258 wait for a combining mark) are
//   flushed at the end of each run;
// - control bytes and the control characters a page produces are dropped; tabs stay;
// - what a page produces is made documentSafe;
// - a byte that does not convert becomes U+FFFD.
class CodePageDecoder {
public:
    QString decode(std::string_view bytes, int codePage);
    // The same, appending to out.
    void decode(std::string_view bytes, int codePage, QString& out);
    // True when every byte of the page is one character on its own: bytes may then be decoded
    // as they come instead of waiting for the rest of their run.
    bool byteByByte(int codePage);

private:
    const CodePage* page(int codePage);

    int lastCodePage_ = -1;
    const CodePage* last_ = nullptr;
    std::map<int, const CodePage*> pages_;  // this decoder's look-ups into the shared pages
};

}  // namespace corvada::rtf
