#include "platform/rtf/rtfcodepage.h"

#include <iconv.h>

#include <QtGlobal>

#include <cerrno>
#include <cstring>
#include <string>

namespace corvada::rtf {
namespace {

const iconv_t kNoConverter = reinterpret_cast<iconv_t>(-1);

std::string iconvName(int codePage)
{
    switch (codePage) {
    case 65001: return "UTF-8";
    case 10000: return "MACINTOSH";
    case 20127: return "ASCII";
    case 1361: return "JOHAB";
    default: break;
    }
    if (codePage >= 28591 && codePage <= 28599) return "ISO-8859-" + std::to_string(codePage - 28590);
    if (codePage == 28605) return "ISO-8859-15";
    return "CP" + std::to_string(codePage);
}

bool isAscii(std::string_view bytes)
{
    for (char c : bytes)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

}  // namespace

int codePageOfCharset(int charset)
{
    switch (charset) {
    case 2: return 1252;    // symbol fonts: glyph codes, closest to the Western page
    case 77: return 10000;  // Mac Roman
    case 128: return 932;   // Shift-JIS
    case 129: return 949;   // Hangul
    case 130: return 1361;  // Johab
    case 134: return 936;   // GB2312
    case 136: return 950;   // Big5
    case 161: return 1253;  // Greek
    case 162: return 1254;  // Turkish
    case 163: return 1258;  // Vietnamese
    case 177: return 1255;  // Hebrew
    case 178: return 1256;  // Arabic
    case 186: return 1257;  // Baltic
    case 204: return 1251;  // Cyrillic
    case 222: return 874;   // Thai
    case 238: return 1250;  // Central European
    case 255: return 437;   // OEM
    default: return 0;
    }
}

CodePageDecoder::~CodePageDecoder()
{
    for (auto& [page, cd] : converters_)
        if (cd != kNoConverter) iconv_close(static_cast<iconv_t>(cd));
}

void* CodePageDecoder::converterFor(int codePage)
{
    auto it = converters_.find(codePage);
    if (it == converters_.end()) {
        const char* utf16 = Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? "UTF-16LE" : "UTF-16BE";
        const iconv_t cd = iconv_open(utf16, iconvName(codePage).c_str());
        it = converters_.emplace(codePage, cd).first;
    }
    if (it->second == kNoConverter && codePage != 1252) return converterFor(1252);
    return it->second;
}

QString CodePageDecoder::decode(std::string_view bytes, int codePage)
{
    if (isAscii(bytes)) return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
    void* handle = converterFor(codePage);
    if (handle == kNoConverter) return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
    const iconv_t cd = static_cast<iconv_t>(handle);
    iconv(cd, nullptr, nullptr, nullptr, nullptr);  // a fresh shift state for every run

    // A byte never becomes more than two UTF-16 units in these code pages.
    QString out;
    out.resize(static_cast<qsizetype>(bytes.size() * 2));
    char* inPtr = const_cast<char*>(bytes.data());
    size_t inLeft = bytes.size();
    char* outStart = reinterpret_cast<char*>(out.data());
    char* outPtr = outStart;
    size_t outLeft = bytes.size() * 4;
    while (inLeft > 0) {
        if (iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) != static_cast<size_t>(-1)) break;
        if (errno == E2BIG || outLeft < 2) break;
        // An invalid or cut-off sequence: show a replacement character and step over one byte.
        const char16_t replacement = 0xFFFD;
        std::memcpy(outPtr, &replacement, 2);
        outPtr += 2;
        outLeft -= 2;
        ++inPtr;
        --inLeft;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    out.resize(static_cast<qsizetype>((outPtr - outStart) / 2));
    return out;
}

}  // namespace corvada::rtf
