#include "platform/rtf/rtftokenizer.h"

#include <array>
#include <climits>

namespace corvada::rtf {
namespace {

bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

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

void Tokenizer::text(Token& t)
{
    const std::size_t start = pos_;
    while (pos_ < in_.size() && !kEndsText[static_cast<unsigned char>(in_[pos_])]) ++pos_;
    t.type = TokenType::Text;
    t.data = in_.substr(start, pos_ - start);
}

}  // namespace corvada::rtf
