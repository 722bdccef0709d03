#pragma once
#include <cstdint>
#include <string_view>

namespace corvada::rtf {

enum class TokenType { End, GroupStart, GroupEnd, ControlWord, ControlSymbol, HexByte, Text, Binary };

struct Token {
    TokenType type = TokenType::End;
    std::string_view name;   // ControlWord: the word (empty when it was too long to be a real one)
    int param = 0;           // ControlWord: the number, clamped to the int range
    bool hasParam = false;
    char symbol = 0;         // ControlSymbol
    std::uint8_t byte = 0;   // HexByte
    std::string_view data;   // Text: a run of literal bytes; Binary: the \bin payload
};

// Splits RTF bytes into tokens. Works on raw bytes, never throws, and always advances, so a
// loop over next() ends after at most one token per input byte. The views point into the input,
// which must outlive the tokens.
class Tokenizer {
public:
    explicit Tokenizer(std::string_view input) : in_(input) {}
    // Fills t with the next token (type End at the end). The token is filled in place rather
    // than returned: copying it whole right after its fields were written stalls the processor.
    void next(Token& t);
    std::size_t offset() const { return pos_; }

    static constexpr std::size_t kMaxWordLength = 32;

private:
    void controlWord(Token& t);
    void afterBackslash(Token& t);
    void text(Token& t);

    std::string_view in_;
    std::size_t pos_ = 0;
};

}  // namespace corvada::rtf
