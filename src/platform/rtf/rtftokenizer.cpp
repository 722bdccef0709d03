#include "platform/rtf/rtftokenizer.h"

#include <climits>

namespace corvada::rtf {
namespace {

bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

Token token(TokenType type)
{
    Token t;
    t.type = type;
    return t;
}

Token symbolToken(char c)
{
    Token t = token(TokenType::ControlSymbol);
    t.symbol = c;
    return t;
}

Token dataToken(TokenType type, std::string_view data)
{
    Token t = token(type);
    t.data = data;
    return t;
}

int hexValue(char c)
{
    if (isDigit(c)) return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

Token Tokenizer::next()
{
    // Line ends between tokens carry no meaning in RTF.
    while (pos_ < in_.size() && (in_[pos_] == '\r' || in_[pos_] == '\n')) ++pos_;
    if (pos_ >= in_.size()) return {};
    const char c = in_[pos_];
    if (c == '{') {
        ++pos_;
        return token(TokenType::GroupStart);
    }
    if (c == '}') {
        ++pos_;
        return token(TokenType::GroupEnd);
    }
    if (c == '\\') return afterBackslash();
    return text();
}

Token Tokenizer::afterBackslash()
{
    ++pos_;  // the backslash
    if (pos_ >= in_.size()) return {};  // a lone backslash at the end: nothing more to read
    const char c = in_[pos_];
    if (isLetter(c)) return controlWord();
    ++pos_;
    if (c == '\'') {
        // Take up to two hex digits; with none, the escape becomes a symbol nobody handles.
        int value = 0, digits = 0;
        while (digits < 2 && pos_ < in_.size() && hexValue(in_[pos_]) >= 0) {
            value = value * 16 + hexValue(in_[pos_++]);
            ++digits;
        }
        if (digits == 0) return symbolToken(c);
        Token hex = token(TokenType::HexByte);
        hex.byte = static_cast<std::uint8_t>(value);
        return hex;
    }
    return symbolToken(c);
}

Token Tokenizer::controlWord()
{
    Token t = token(TokenType::ControlWord);
    const std::size_t start = pos_;
    while (pos_ < in_.size() && isLetter(in_[pos_])) ++pos_;
    if (pos_ - start <= kMaxWordLength) t.name = in_.substr(start, pos_ - start);

    bool negative = false;
    if (pos_ + 1 < in_.size() && in_[pos_] == '-' && isDigit(in_[pos_ + 1])) {
        negative = true;
        ++pos_;
    }
    long long value = 0;
    while (pos_ < in_.size() && isDigit(in_[pos_])) {
        t.hasParam = true;
        if (value <= INT_MAX) value = value * 10 + (in_[pos_] - '0');
        ++pos_;
    }
    if (value > INT_MAX) value = INT_MAX;
    t.param = static_cast<int>(negative ? -value : value);
    if (pos_ < in_.size() && in_[pos_] == ' ') ++pos_;  // the delimiting blank belongs to the word

    if (t.name == "bin" && t.hasParam && t.param > 0) {
        // The payload is raw bytes, taken blindly; a length beyond the input is cut to what is left.
        const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(t.param), in_.size() - pos_);
        const Token bin = dataToken(TokenType::Binary, in_.substr(pos_, n));
        pos_ += n;
        return bin;
    }
    return t;
}

Token Tokenizer::text()
{
    const std::size_t start = pos_;
    while (pos_ < in_.size()) {
        const char c = in_[pos_];
        if (c == '\\' || c == '{' || c == '}' || c == '\r' || c == '\n') break;
        ++pos_;
    }
    return dataToken(TokenType::Text, in_.substr(start, pos_ - start));
}

}  // namespace corvada::rtf
