#include "platform/rtf/rtfparser.h"

#include "platform/rtf/rtffield.h"

namespace corvada::rtf {
namespace {

enum class TextMode { Decoded, Hex, Dropped };

TextMode textModeOf(Destination dest)
{
    switch (dest) {
    case Destination::Body:
    case Destination::FontTable:
    case Destination::ColorTable:
    case Destination::FieldInstruction: return TextMode::Decoded;
    case Destination::Picture: return TextMode::Hex;
    default: return TextMode::Dropped;
    }
}

bool isHighSurrogate(char16_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool isLowSurrogate(char16_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

}  // namespace

QString Parser::parse(std::string_view rtf)
{
    Tokenizer tokens(rtf);
    Token t;
    for (tokens.next(t); t.type != TokenType::End && !stopped_; tokens.next(t))
        if (!feed(t)) break;
    if (!stack_.empty()) {
        if (warning_.isEmpty()) warning_ = QStringLiteral("the document ends before its last group closes");
        flushText();
        finish(state().para);
    }
    finish(ParaProps{});
    return warning_;
}

// Returns false once the outermost group has closed: whatever follows it is not part of the document.
bool Parser::feed(Token& t)
{
    if (overflowDepth_ > 0) {
        // Groups nested beyond the limit are passed over whole.
        if (t.type == TokenType::GroupStart) ++overflowDepth_;
        if (t.type == TokenType::GroupEnd) --overflowDepth_;
        return true;
    }
    if (t.type == TokenType::GroupStart) {
        groupStart();
        return true;
    }
    if (t.type == TokenType::GroupEnd) return groupEnd();
    if (stack_.empty()) return true;  // nothing is read before the first group opens

    if (!consumeFallback(t)) return true;
    switch (t.type) {
    case TokenType::ControlWord: controlWord(t); break;
    case TokenType::ControlSymbol: controlSymbol(t); break;
    case TokenType::HexByte:
        if (textModeOf(state().dest) == TextMode::Decoded)
            appendBytes(std::string_view(reinterpret_cast<const char*>(&t.byte), 1));
        break;
    case TokenType::Text: literal(t); break;
    case TokenType::Binary:
        if (state().dest == Destination::Picture) pictureBinary(t.data);
        break;
    default: break;
    }
    return true;
}

// After \uN the next characters are the fallback for readers without Unicode: skip them. A
// control word, symbol or hex byte counts as one. Returns false when the whole token is skipped.
bool Parser::consumeFallback(Token& t)
{
    if (fallbackLeft_ <= 0) return true;
    if (t.type == TokenType::Text && static_cast<std::size_t>(fallbackLeft_) < t.data.size()) {
        t.data.remove_prefix(static_cast<std::size_t>(fallbackLeft_));
        fallbackLeft_ = 0;
        return true;
    }
    fallbackLeft_ -= t.type == TokenType::Text ? static_cast<int>(t.data.size()) : 1;
    return false;
}

void Parser::groupStart()
{
    fallbackLeft_ = 0;
    if (static_cast<int>(stack_.size()) >= limits_.maxDepth) {
        if (warning_.isEmpty()) warning_ = QStringLiteral("groups nested too deeply were skipped");
        overflowDepth_ = 1;
        return;
    }
    if (stack_.empty()) {
        stack_.reserve(32);
        stack_.emplace_back().words = &wordsFor(Destination::Body);
    } else {
        stack_.push_back(stack_.back());
    }
    stack_.back().starred = false;
    stack_.back().opensDestination = false;
}

bool Parser::groupEnd()
{
    fallbackLeft_ = 0;
    if (stack_.empty()) return true;
    // A sink without formatting gets body text in longer runs: a group of body text inside body
    // text keeps only the run boundary, which decides how bytes and surrogates pair up.
    const bool bodyInBody = stack_.size() > 1 && stack_.back().dest == Destination::Body &&
                            stack_[stack_.size() - 2].dest == Destination::Body;
    if (!formatting_ && bodyInBody) {
        decodeBytes();
        endHighSurrogate();
    } else {
        flushText();
    }
    if (stack_.size() == 1) {
        // The document itself closes; its last paragraph keeps the properties in effect here.
        finish(state().para);
        stack_.clear();
        return false;
    }
    endDestination(stack_.back());
    stack_.pop_back();
    return true;
}

void Parser::endDestination(const GroupState& closed)
{
    if (closed.dest == Destination::FontTable) commitFont();
    if (closed.dest == Destination::Picture && closed.opensDestination) emitPicture(closed);
    // The numbering group describes the paragraph it stands in.
    if (closed.dest == Destination::Numbering && closed.opensDestination && stack_.size() > 1)
        stack_[stack_.size() - 2].para.list = closed.para.list;
}

void Parser::controlWord(const Token& t)
{
    GroupState& s = state();
    const bool starred = s.starred;
    s.starred = false;
    const WordTable& table = *s.words;
    const WordHandler* handler = table.find(t.name);
    if (handler == nullptr || (starred && handler->kind != WordKind::Destination)) {
        if (starred) {
            flushText();
            enter(Destination::Skip);  // an optional destination this reader does not know
        }
        return;
    }
    if (handler->kind == WordKind::Look && !formatting_) {
        // Only the run boundary stays, which decides how bytes and surrogates pair up.
        decodeBytes();
        endHighSurrogate();
        return;
    }
    if (handler->kind != WordKind::Text) flushText();
    (this->*(handler->fn))(t);
}

void Parser::controlSymbol(const Token& t)
{
    switch (t.symbol) {
    case '\\':
    case '{':
    case '}': appendChar(QChar::fromLatin1(t.symbol)); break;
    case '~': appendUnit(0x00A0); break;   // no-break space
    case '_': appendUnit(0x2011); break;   // non-breaking hyphen
    case '*': state().starred = true; break;
    case '\n':
    case '\r':
        if (state().dest == Destination::Body) {
            flushText();
            paragraphBreak();
        }
        break;
    default: break;  // optional hyphens, index marks and unknown symbols show nothing
    }
}

void Parser::literal(const Token& t)
{
    switch (textModeOf(state().dest)) {
    case TextMode::Decoded: appendBytes(t.data); break;
    case TextMode::Hex: pictureHex(t.data); break;
    case TextMode::Dropped: break;
    }
}

void Parser::enter(Destination dest)
{
    state().dest = dest;
    state().words = &wordsFor(dest);
    state().opensDestination = true;
}

void Parser::finish(const ParaProps& lastPara)
{
    if (finished_) return;
    finished_ = true;
    sink_.documentEnd(breakPending_ ? breakProps_ : lastPara);
    breakPending_ = false;
}

void Parser::appendBytes(std::string_view bytes)
{
    // Bytes beyond what could still be shown are not kept (no character takes more than four
    // bytes); where the text is cut is decided in bodyText, the same for every sink.
    const qsizetype shown = chars_ + pendingText_.size();
    const std::size_t room = shown < limits_.maxChars ? static_cast<std::size_t>(limits_.maxChars - shown) * 4 : 0;
    if (pendingBytes_.size() + bytes.size() > room) {
        bytes = bytes.substr(0, room > pendingBytes_.size() ? room - pendingBytes_.size() : 0);
        if (bytes.empty()) {
            flushText();  // what is pending still counts up to the limit
            stop(QStringLiteral("the text is too long"));
            return;
        }
    }
    // Single-byte pages need no look at the neighbours: the bytes are decoded right away.
    const int page = codePage();
    if (pendingBytes_.empty() && decoder_.byteByByte(page)) {
        endHighSurrogate();
        decoder_.decode(bytes, page, pendingText_);
        return;
    }
    pendingBytes_.append(bytes);
}

void Parser::decodeBytes()
{
    if (pendingBytes_.empty()) return;
    endHighSurrogate();
    decoder_.decode(pendingBytes_, codePage(), pendingText_);
    pendingBytes_.clear();
}

// A high surrogate followed by anything but its low half shows as a replacement character.
void Parser::endHighSurrogate()
{
    if (pendingHigh_ == 0) return;
    pendingText_ += QChar(0xFFFD);
    pendingHigh_ = 0;
}

void Parser::appendChar(QChar c)
{
    decodeBytes();
    endHighSurrogate();
    pendingText_ += c;
}

void Parser::appendUnit(char16_t unit)
{
    decodeBytes();  // bytes before this character come first, and end a waiting high surrogate
    if (isLowSurrogate(unit) && pendingHigh_ != 0) {
        pendingText_ += QChar(pendingHigh_);
        pendingText_ += QChar(unit);
        pendingHigh_ = 0;
        return;
    }
    if (isHighSurrogate(unit)) {
        endHighSurrogate();
        pendingHigh_ = unit;
        return;
    }
    if (isLowSurrogate(unit)) unit = 0xFFFD;
    if (unit < 0x20 && unit != '\t') return;
    appendChar(QChar(documentSafe(unit)));
}

void Parser::flushText()
{
    decodeBytes();
    endHighSurrogate();
    if (pendingText_.isEmpty()) return;
    routeText(pendingText_);
    pendingText_.resize(0);  // keeps its room for the next run
}

void Parser::routeText(const QString& text)
{
    switch (state().dest) {
    case Destination::Body: bodyText(text); break;
    case Destination::FontTable: fontTableText(text); break;
    case Destination::ColorTable: colorTableText(text); break;
    case Destination::FieldInstruction: {
        const int field = state().field;
        if (field >= 0 && instructions_[field].size() + text.size() <= limits_.maxInstruction)
            instructions_[field] += text;
        break;
    }
    default: break;
    }
}

void Parser::bodyText(const QString& text)
{
    if (stopped_) return;
    // The text is cut at exactly the limit, wherever the runs happen to end, so that every sink
    // gets the same characters.
    const qsizetype room = limits_.maxChars - chars_;
    if (text.size() <= room) {
        emitText(text);
        return;
    }
    if (room > 0) emitText(text.left(room));
    stop(QStringLiteral("the text is too long"));
}

void Parser::emitText(const QString& text)
{
    beginContent();
    chars_ += text.size();
    if (formatting_) sink_.text(text, resolvedChars());
    else sink_.text(text, CharProps{});
}

// Asked for every run of text: the answer for the last font asked about is kept until the font
// table or the document's code page changes.
int Parser::codePage()
{
    const int font = stack_.back().font;
    if (font == pageFont_) return pageOfFont_;
    const auto it = fonts_.find(font);
    pageFont_ = font;
    pageOfFont_ = it != fonts_.end() && it->second.codePage > 0 ? it->second.codePage : docCodePage_;
    return pageOfFont_;
}

CharProps Parser::resolvedChars() const
{
    CharProps props = stack_.back().chr;
    const auto it = fonts_.find(stack_.back().font);
    if (it != fonts_.end()) props.fontFamily = it->second.family;
    return props;
}

// A paragraph mark is only written out once something follows it, so the mark that ends the
// last paragraph does not leave an empty one behind.
void Parser::beginContent()
{
    if (!breakPending_) return;
    breakPending_ = false;
    sink_.paragraphEnd(breakProps_);
}

void Parser::paragraphBreak()
{
    if (stopped_) return;
    if (++paragraphs_ > limits_.maxParagraphs) {
        stop(QStringLiteral("the document has too many paragraphs"));
        return;
    }
    beginContent();
    breakPending_ = true;
    breakProps_ = state().para;
}

void Parser::stop(const QString& why)
{
    if (!stopped_) warning_ = why;
    stopped_ = true;
}

}  // namespace corvada::rtf
