#include "storage/base64.h"

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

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

// The sextet of each character already moved to its place in a 24-bit group, one table per
// position; characters outside the alphabet carry bit 31 so one test finds them in a group.
using ShiftedTable = std::array<std::uint32_t, 256>;

constexpr ShiftedTable makeShiftedTable(int shift) {
    ShiftedTable table{};
    for (int c = 0; c < 256; ++c) {
        const int v = kDecode[static_cast<size_t>(c)];
        table[static_cast<size_t>(c)] = v < 0 ? 0x80000000u : std::uint32_t(v) << shift;
    }
    return table;
}

constexpr ShiftedTable kAt0 = makeShiftedTable(18), kAt1 = makeShiftedTable(12),
                       kAt2 = makeShiftedTable(6), kAt3 = makeShiftedTable(0);

std::uint32_t groupOf(const unsigned char* p) {
    return kAt0[p[0]] | kAt1[p[1]] | kAt2[p[2]] | kAt3[p[3]];
}

// Stores the three bytes of a group, writing a fourth byte that the next group overwrites.
void putGroup(char* out, std::uint32_t v) {
    if constexpr (std::endian::native == std::endian::little) {
        const std::uint32_t bytes = __builtin_bswap32(v << 8);
        std::memcpy(out, &bytes, 4);
    } else {
        const std::uint32_t bytes = v << 8;
        std::memcpy(out, &bytes, 4);
    }
}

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
    // Fast path: whole groups of four alphabet characters, until "=", a stray character or a
    // line end. The output has room for the spare fourth byte of every group stored here.
    const auto* in = reinterpret_cast<const unsigned char*>(text.data());
    for (; i + 16 <= n; i += 16, o += 12) {
        const std::uint32_t a = groupOf(in + i), b = groupOf(in + i + 4), c = groupOf(in + i + 8),
                            d = groupOf(in + i + 12);
        if ((a | b | c | d) & 0x80000000u) break;
        putGroup(&out[o], a);
        putGroup(&out[o + 3], b);
        putGroup(&out[o + 6], c);
        putGroup(&out[o + 9], d);
    }
    for (; i + 4 <= n; i += 4, o += 3) {
        const std::uint32_t v = groupOf(in + i);
        if (v & 0x80000000u) break;
        putGroup(&out[o], v);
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

std::string decodeGroups(std::string_view text) {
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
