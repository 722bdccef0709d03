#include "platform/rtf/rtftokenizer.h"

#include <array>
#include <bit>
#include <climits>
#include <cstdint>
#include <cstring>

namespace corvada::rtf {
namespace {

bool isLetter(char c) { return static_cast<unsigned char>((c | 0x20) - 'a') < 26; }
bool isDigit(char c) { return static_cast<unsigned char>(c - '0') < 10; }

// Bytes that end a run of text.
constexpr auto kEndsText = [] {
    std::array<bool, 256> t{};
    for (const unsigned char c : {'\\', '{', '}', '\r', '\n'}) t[c] = true;
    return t;
}();

int hexValue(char c)
{
    if (isDigit(c)) return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

void symbol(Token& t, char c)
{
    t.type = TokenType::ControlSymbol;
    t.symbol = c;
}

}  // namespace

void Tokenizer::next(Token& t)
{
    // Line ends between tokens carry no meaning in RTF.
    while (pos_ < in_.size() && (in_[pos_] == '\r' || in_[pos_] == '\n')) ++pos_;
    if (pos_ >= in_.size()) {
        t.type = TokenType::End;
        return;
    }
    const char c = in_[pos_];
    if (c == '{') {
        ++pos_;
        t.type = TokenType::GroupStart;
    } else if (c == '}') {
        ++pos_;
        t.type = TokenType::GroupEnd;
    } else if (c == '\\') {
        afterBackslash(t);
    } else {
        text(t);
    }
}

void Tokenizer::afterBackslash(Token& t)
{
    ++pos_;  // the backslash
    if (pos_ >= in_.size()) {  // a lone backslash at the end: nothing more to read
        t.type = TokenType::End;
        return;
    }
    const char c = in_[pos_];
    if (isLetter(c)) {
        controlWord(t);
        return;
    }
    ++pos_;
    if (c != '\'') {
        symbol(t, c);
        return;
    }
    // Take up to two hex digits; with none, the escape becomes a symbol nobody handles.
    int value = 0, digits = 0;
    while (digits < 2 && pos_ < in_.size() && hexValue(in_[pos_]) >= 0) {
        value = value * 16 + hexValue(in_[pos_++]);
        ++digits;
    }
    if (digits == 0) {
        symbol(t, c);
        return;
    }
    t.type = TokenType::HexByte;
    t.byte = static_cast<std::uint8_t>(value);
}

void Tokenizer::controlWord(Token& t)
{
    t.type = TokenType::ControlWord;
    const std::size_t start = pos_;
    while (pos_ < in_.size() && isLetter(in_[pos_])) ++pos_;
    t.name = pos_ - start <= kMaxWordLength ? in_.substr(start, pos_ - start) : std::string_view();

    bool negative = false;
    if (pos_ + 1 < in_.size() && in_[pos_] == '-' && isDigit(in_[pos_ + 1])) {
        negative = true;
        ++pos_;
    }
    long long value = 0;
    t.hasParam = false;
    while (pos_ < in_.size() && isDigit(in_[pos_])) {
        t.hasParam = true;
        if (value <= INT_MAX) value = value * 10 + (in_[pos_] - '0');
        ++pos_;
    }
    if (value > INT_MAX) value = INT_MAX;
    t.param = static_cast<int>(negative ? -value : value);
    if (pos_ < in_.size() && in_[pos_] == ' ') ++pos_;  // the delimiting blank belongs to the word

    if (t.hasParam && t.param > 0 && t.name == "bin") {
        // The payload is raw bytes, taken blindly; a length beyond the input is cut to what is left.
        const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(t.param), in_.size() - pos_);
        t.type = TokenType::Binary;
        t.data = in_.substr(pos_, n);
        pos_ += n;
    }
}

// Bytes of word equal to c have their top bit set in the result, and so may bytes above such a
// byte (a borrow runs upwards): the lowest set bit is always exact.
constexpr std::uint64_t kOnes = 0x0101010101010101ull;
constexpr std::uint64_t kTops = 0x8080808080808080ull;
inline std::uint64_t bytesEqual(std::uint64_t word, unsigned char c)
{
    const std::uint64_t x = word ^ (kOnes * c);
    return (x - kOnes) & ~x & kTops;
}

void Tokenizer::text(Token& t)
{
    const std::size_t start = pos_;
    // Runs of text are most of a document: eight bytes are looked at in one go (where the
    // first byte in memory is the lowest in the word).
    while (std::endian::native == std::endian::little && pos_ + 8 <= in_.size()) {
        std::uint64_t word;
        std::memcpy(&word, in_.data() + pos_, 8);
        const std::uint64_t hits = bytesEqual(word, '\\') | bytesEqual(word, '{') | bytesEqual(word, '}') |
                                   bytesEqual(word, '\r') | bytesEqual(word, '\n');
        if (hits != 0) {
            pos_ += static_cast<std::size_t>(std::countr_zero(hits)) / 8;
            t.type = TokenType::Text;
            t.data = in_.substr(start, pos_ - start);
            return;
        }
        pos_ += 8;
    }
    while (pos_ < in_.size() && !kEndsText[static_cast<unsigned char>(in_[pos_])]) ++pos_;
    t.type = TokenType::Text;
    t.data = in_.substr(start, pos_ - start);
}

}  // namespace corvada::rtf
