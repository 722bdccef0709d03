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

// Writes the bytes carried by `count` sextets (2..4) at out; returns how many were written.
size_t emit(const int sextets[4], int count, char* out) {
    const unsigned v = (unsigned(sextets[0]) << 18) | (unsigned(sextets[1]) << 12) |
                       (unsigned(sextets[2]) << 6) | unsigned(sextets[3]);
    out[0] = static_cast<char>(v >> 16);
    if (count > 2) out[1] = static_cast<char>((v >> 8) & 0xff);
    if (count > 3) out[2] = static_cast<char>(v & 0xff);
    return static_cast<size_t>(count - 1);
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

std::string decodeLenient(std::string_view text) {
    std::string out(text.size() / 4 * 3 + 3, '\0');
    size_t o = 0;
    const size_t n = text.size();
    size_t i = 0;
    // Fast path: whole groups of four alphabet characters.
    while (i + 4 <= n) {
        const int a = valueOf(text[i]), b = valueOf(text[i + 1]), c = valueOf(text[i + 2]),
                  d = valueOf(text[i + 3]);
        if ((a | b | c | d) < 0) break;  // "=", a stray character or a line end: go slowly
        const int sextets[4] = {a, b, c, d};
        o += emit(sextets, 4, &out[o]);
        i += 4;
    }
    int sextets[4] = {0, 0, 0, 0};
    int count = 0;
    for (; i < n && text[i] != '='; ++i) {
        const int v = valueOf(text[i]);
        if (v == kNotInAlphabet) continue;
        sextets[count++] = v;
        if (count == 4) {
            o += emit(sextets, 4, &out[o]);
            count = 0;
        }
    }
    if (count >= 2) {
        for (int k = count; k < 4; ++k) sextets[k] = 0;
        o += emit(sextets, count, &out[o]);
    }
    out.resize(o);
    return out;
}

std::string decodeGroups(const std::string& text) {
    std::string out(text.size() / 4 * 3, '\0');
    size_t o = 0;
    for (size_t g = 0; g + 4 <= text.size(); g += 4) {
        int sextets[4] = {0, 0, 0, 0};
        int data = 0;
        while (data < 4 && text[g + data] != '=') {
            const int v = valueOf(text[g + data]);
            sextets[data++] = v == kNotInAlphabet ? 0 : v;  // damaged text decodes to garbage
        }
        if (data >= 2) o += emit(sextets, data, &out[o]);
    }
    out.resize(o);
    return out;
}

}  // namespace corvada::base64
