#include "platform/rtf/rtfcodepage.h"

#include <iconv.h>

#include <QtGlobal>

#include <array>
#include <cerrno>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace corvada::rtf {

// What a code page is, found out once per process by asking its converter about every byte.
struct CodePage {
    int page = 1252;            // the page really used (after falling back)
    bool asciiIsAscii = true;   // bytes 0x20..0x7E and tab decode to themselves
    bool byTable = false;       // one byte is one character and no state: the table decodes
    std::array<char16_t, 256> table{};  // by byte; 0 drops the byte
};

namespace {

const iconv_t kNoConverter = reinterpret_cast<iconv_t>(-1);
constexpr char16_t kReplacement = 0xFFFD;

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

const char* utf16Name() { return Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? "UTF-16LE" : "UTF-16BE"; }

bool isControl(char16_t u) { return (u < 0x20 && u != u'\t') || (u >= 0x7F && u < 0xA0); }
bool isControlByte(char c) { return static_cast<unsigned char>(c) < 0x20 && c != '\t'; }

// iconv handles are not shared between threads: each thread keeps its own, opened once.
iconv_t converterFor(int page)
{
    thread_local std::map<int, std::unique_ptr<void, void (*)(void*)>> converters;
    auto it = converters.find(page);
    if (it == converters.end()) {
        void* cd = iconv_open(utf16Name(), iconvName(page).c_str());
        auto closer = [](void* h) {
            if (h != kNoConverter) iconv_close(static_cast<iconv_t>(h));
        };
        it = converters.emplace(page, std::unique_ptr<void, void (*)(void*)>(cd, closer)).first;
    }
    return static_cast<iconv_t>(it->second.get());
}

// Converts bytes through cd into out, flushing what the converter holds back at the end and
// before each byte it cannot convert.
void convert(iconv_t cd, std::string_view bytes, std::u16string& out)
{
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    // No byte of these pages becomes more than two UTF-16 units; a flush adds at most two more.
    out.resize(bytes.size() * 2 + 4);
    char* inPtr = const_cast<char*>(bytes.data());
    size_t inLeft = bytes.size();
    char* outStart = reinterpret_cast<char*>(out.data());
    char* outPtr = outStart;
    size_t outLeft = out.size() * 2;
    while (inLeft > 0) {
        if (iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) != static_cast<size_t>(-1)) break;
        if (errno == E2BIG) break;
        // An invalid or cut-off sequence: what came before stands, then one replacement
        // character for the byte that failed.
        iconv(cd, nullptr, nullptr, &outPtr, &outLeft);
        if (outLeft < 2) break;
        std::memcpy(outPtr, &kReplacement, 2);
        outPtr += 2;
        outLeft -= 2;
        ++inPtr;
        --inLeft;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    iconv(cd, nullptr, nullptr, &outPtr, &outLeft);
    out.resize(static_cast<size_t>(outPtr - outStart) / 2);
}

// One byte on its own: the characters it gives, whether the converter held it back until the
// flush, and whether it only starts a longer sequence.
struct ByteProbe {
    std::u16string chars;
    bool held = false;
    bool incomplete = false;
};

ByteProbe probe(iconv_t cd, unsigned char byte)
{
    ByteProbe p;
    char in = static_cast<char>(byte);
    char* inPtr = &in;
    size_t inLeft = 1;
    char16_t buf[8];
    char* outPtr = reinterpret_cast<char*>(buf);
    size_t outLeft = sizeof buf;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    const size_t rc = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
    if (rc == static_cast<size_t>(-1)) {
        p.incomplete = errno == EINVAL;
        if (!p.incomplete) p.chars = std::u16string(1, kReplacement);
        return p;
    }
    const size_t before = sizeof buf - outLeft;
    iconv(cd, nullptr, nullptr, &outPtr, &outLeft);
    const size_t after = sizeof buf - outLeft;
    p.held = after > before;
    p.chars.assign(buf, after / 2);
    return p;
}

std::unique_ptr<CodePage> study(int page)
{
    auto cp = std::make_unique<CodePage>();
    cp->page = page;
    const iconv_t cd = converterFor(page);
    if (cd == kNoConverter) return nullptr;
    bool byTable = true;
    for (int b = 0; b < 256; ++b) {
        const ByteProbe p = probe(cd, static_cast<unsigned char>(b));
        const bool letterOrDigit = (b >= '0' && b <= '9') || (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z');
        const bool itself = p.chars.size() == 1 && p.chars[0] == b;
        if (letterOrDigit && !itself) return nullptr;  // not based on ASCII (EBCDIC)
        if ((b == '\t' || (b >= 0x20 && b < 0x7F)) && !itself) cp->asciiIsAscii = false;
        if (p.incomplete || p.held || p.chars.size() != 1) byTable = false;
        const char16_t u = p.chars.size() == 1 ? p.chars[0] : kReplacement;
        cp->table[static_cast<size_t>(b)] = isControlByte(static_cast<char>(b)) || isControl(u) ? 0 : documentSafe(u);
    }
    cp->byTable = byTable;
    return cp;
}

const CodePage* lookUp(int page)
{
    static std::mutex mutex;
    static std::map<int, std::unique_ptr<CodePage>> pages;
    const std::lock_guard<std::mutex> lock(mutex);
    auto it = pages.find(page);
    if (it == pages.end()) it = pages.emplace(page, study(page)).first;
    return it->second.get();
}

const CodePage* pageFor(int page)
{
    if (const CodePage* cp = lookUp(page)) return cp;
    return lookUp(1252);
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

QString CodePageDecoder::decode(std::string_view bytes, int codePage)
{
    QString out;
    decode(bytes, codePage, out);
    return out;
}

const CodePage* CodePageDecoder::page(int codePage)
{
    if (codePage == lastCodePage_) return last_;
    auto it = pages_.find(codePage);
    if (it == pages_.end()) it = pages_.emplace(codePage, pageFor(codePage)).first;
    lastCodePage_ = codePage;
    last_ = it->second;
    return last_;
}

bool CodePageDecoder::byteByByte(int codePage)
{
    const CodePage* cp = page(codePage);
    return cp != nullptr && cp->byTable;
}

void CodePageDecoder::decode(std::string_view bytes, int codePage, QString& out)
{
    const CodePage* cp = page(codePage);
    if (cp == nullptr) {  // no converters at all: Latin-1 is the best guess
        for (char c : bytes)
            if (!isControlByte(c) && !isControl(static_cast<unsigned char>(c))) out += QChar::fromLatin1(c);
        return;
    }
    if (cp->byTable || (cp->asciiIsAscii && isAscii(bytes))) {
        const qsizetype at = out.size();
        out.resize(at + static_cast<qsizetype>(bytes.size()));
        QChar* o = out.data() + at;
        for (char c : bytes)
            if (const char16_t u = cp->table[static_cast<unsigned char>(c)]) *o++ = QChar(u);
        out.truncate(o - out.constData());
        return;
    }
    std::string clean(bytes);
    std::erase_if(clean, isControlByte);
    std::u16string converted;
    convert(converterFor(cp->page), clean, converted);
    std::erase_if(converted, isControl);
    for (char16_t& u : converted) u = documentSafe(u);
    out.append(reinterpret_cast<const QChar*>(converted.data()), static_cast<qsizetype>(converted.size()));
}

}  // namespace corvada::rtf
