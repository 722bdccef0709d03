#include "storage/base64.h"

#include <array>

namespace corvada::base64 {

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

constexpr int kNotInAlphabet = -1;

constexpr std::array<signed char, 256> makeDecodeTable() {
    std::array<signed char, 256> table{};
    for (auto& v : table) v = kNotInAlphabet;
    for (int i = 0; i < 64; ++i) table[static_cast<unsigned char>(kAlphabet[i])] = static_cast<signed char>(i);
    return table;
}

constexpr std::array<signed char, 256> kDecode = makeDecodeTable();

int valueOf(char c) { return kDecode[static_cast<unsigned char>(c)]; }

// Appends the bytes carried by `count` sextets (2..4) held in `sextets`.
void emit(const int sextets[4], int count, std::string& out) {
    const unsigned v = (unsigned(sextets[0]) << 18) | (unsigned(sextets[1]) << 12) |
                       (unsigned(sextets[2]) << 6) | unsigned(sextets[3]);
    out += static_cast<char>(v >> 16);
    if (count > 2) out += static_cast<char>((v >> 8) & 0xff);
    if (count > 3) out += static_cast<char>(v & 0xff);
}

}  // namespace

std::string encode(const std::string& bytes) {
    std::string out;
    out.resize(4 * ((bytes.size() + 2) / 3));
    const auto* in = reinterpret_cast<const unsigned char*>(bytes.data());
    const size_t n = bytes.size();
    size_t i = 0, o = 0;
    for (; i + 3 <= n; i += 3) {
        const unsigned v = (unsigned(in[i]) << 16) | (unsigned(in[i + 1]) << 8) | in[i + 2];
        out[o++] = kAlphabet[v >> 18];
        out[o++] = kAlphabet[(v >> 12) & 63];
        out[o++] = kAlphabet[(v >> 6) & 63];
        out[o++] = kAlphabet[v & 63];
    }
    if (i < n) {
        const bool two = i + 1 < n;
        const unsigned v = (unsigned(in[i]) << 16) | (two ? unsigned(in[i + 1]) << 8 : 0u);
        out[o++] = kAlphabet[v >> 18];
        out[o++] = kAlphabet[(v >> 12) & 63];
        out[o++] = two ? kAlphabet[(v >> 6) & 63] : '=';
        out[o++] = '=';
    }
    return out;
}

std::string decodeLenient(const std::string& text) {
    std::string out;
    out.reserve(text.size() / 4 * 3 + 3);
    int sextets[4] = {0, 0, 0, 0};
    int count = 0;
    for (const char c : text) {
        if (c == '=') break;
        const int v = valueOf(c);
        if (v == kNotInAlphabet) continue;
        sextets[count++] = v;
        if (count == 4) {
            emit(sextets, 4, out);
            count = 0;
        }
    }
    if (count >= 2) {
        for (int k = count; k < 4; ++k) sextets[k] = 0;
        emit(sextets, count, out);
    }
    return out;
}

std::string decodeGroups(const std::string& text) {
    std::string out;
    out.reserve(text.size() / 4 * 3);
    for (size_t g = 0; g + 4 <= text.size(); g += 4) {
        int sextets[4] = {0, 0, 0, 0};
        int data = 0;
        while (data < 4 && text[g + data] != '=') {
            const int v = valueOf(text[g + data]);
            sextets[data++] = v == kNotInAlphabet ? 0 : v;  // damaged text decodes to garbage
        }
        if (data >= 2) emit(sextets, data, out);
    }
    return out;
}

}  // namespace corvada::base64
