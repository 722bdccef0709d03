/*
 * Extracts the visible text of an RTF document in one pass over the tokenizer's tokens, without
 * building a document tree. Scanner keeps a stack of Group states, and each opening brace copies
 * its parent's destination, font and uc count. Control words switch the destination or emit
 * characters, and text bytes are decoded through a table for the code page of the current font or
 * of the document. Output collects in a growing UTF-16 buffer, where a paragraph break or a lone
 * high surrogate waits until the next visible unit. Anything the pass cannot handle sets failed_,
 * so run returns false and searchableText falls back to rtfVisibleText.
 */
#include "drafts/visibletextscan.h"

#include <algorithm>
#include <array>
#include <initializer_list>
#include <map>
#include <string>
#include <unordered_map>
#include <memory>
#include <vector>

#include "platform/rtf/rtf.h"
#include "platform/rtf/rtfcodepage.h"
#include "platform/rtf/rtftokenizer.h"

namespace corvada {

namespace {

using rtf::Token;
using rtf::TokenType;

// The same limits the full reader stops at; past them the full reader decides.
constexpr size_t kMaxDepth = 256;
// Bounds both the input size, checked in scanVisibleText, and the number of UTF-16 units run may
// return.
constexpr qsizetype kMaxChars = 8 * 1024 * 1024;
// Counted in paragraphBreak; exceeding it makes run return false.
constexpr int kMaxParagraphs = 500000;
// Caps the distinct font numbers held in fonts_; a new number past the cap fails the scan, while
// redefining a known number does not.
constexpr size_t kMaxFonts = 4096;

// What the current group's text is for: only Body reaches the output, and Skip ignores everything
// but braces.
enum class Dest { Body, FontTable, ColorTable, Field, FieldInstruction, Object, Skip };

// Destinations whose Text and HexByte tokens reach bytes(). FontTable bytes matter only for the
// ';' that ends a font entry, and bytes() drops those of ColorTable and FieldInstruction.
bool decodesText(Dest d) {
    return d == Dest::Body || d == Dest::FontTable || d == Dest::ColorTable ||
           d == Dest::FieldInstruction;
}

// Code pages where one byte is one character: decoded through a table.
bool isSingleByte(int cp) {
    // A code page outside this list makes currentTable return null, which fails the scan.
    static const int pages[] = {437,  737,  775,  850,   852,   855,   857,   860,   861,  862,
                                863,  864,  865,  866,   869,   874,   1250,  1251,  1252, 1253,
                                1254, 1255, 1256, 1257,  10000, 10006, 10007, 10029, 20127};
    return std::find(std::begin(pages), std::end(pages), cp) != std::end(pages);
}

using ByteTable = std::array<char16_t, 256>;

// Tables filled once per code page from the reader's own decoder.
const ByteTable& tableFor(int cp) {
    // One table per code page, built on first use and kept for the program's life, so the pointers
    // Scanner::table_ holds stay valid.
    static std::map<int, std::unique_ptr<ByteTable>> tables;
    // operator[] inserts an empty slot the first time a page is asked for.
    auto& slot = tables[cp];
    if (!slot) {
        slot = std::make_unique<ByteTable>();
        rtf::CodePageDecoder decoder;
        for (int b = 0; b < 256; ++b) {
            const char byte = static_cast<char>(b);
            // Each byte is decoded alone; a result that is not exactly one UTF-16 unit becomes
            // 0xFFFD in the table.
            const QString c = decoder.decode(std::string_view(&byte, 1), cp);
            (*slot)[static_cast<size_t>(b)] = c.size() == 1 ? c.at(0).unicode() : char16_t(0xFFFD);
        }
    }
    return *slot;
}

// High (leading) surrogate range; isLow below is the trailing range.
bool isHigh(char16_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool isLow(char16_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

struct Group {
    Dest dest = Dest::Body;
    int font = -1;
    int uc = 1;
    // Set by \* and cleared by the next control word of the same group, or by a new group.
    bool starred = false;
};

class Scanner {
public:
    // text_ is sized from the input length so most documents never regrow it; push and bytes still
    // grow it when needed. The loop stops when feed returns false, which happens when the
    // outermost group closes or on failure.
    bool run(std::string_view rtf, QString& out) {
        text_.resize(rtf.size() + 16);
        rtf::Tokenizer tokens(rtf);
        for (Token t = tokens.next(); t.type != TokenType::End; t = tokens.next()) {
            if (!feed(t) || failed_) break;
        }
        // When the input ends with groups still open, a waiting high surrogate is written out as
        // 0xFFFD.
        if (!stack_.empty()) flush();
        // Size and paragraph limits are checked once at the end rather than on every unit.
        if (failed_ || used_ > static_cast<size_t>(kMaxChars) || paragraphs_ > kMaxParagraphs)
            return false;
        // Only the first used_ units are text; out is left untouched on every false return.
        out = QString::fromUtf16(text_.data(), static_cast<qsizetype>(used_));
        return true;
    }

private:
    // Requires a non-empty stack; feed returns early before anything calls it on an empty one.
    Group& top() { return stack_.back(); }

    // Returns false to stop the scan.
    bool feed(const Token& token) {
        if (token.type == TokenType::GroupStart) {
            fallback_ = 0;
            if (stack_.size() >= kMaxDepth) return fail();
            // The outermost group starts from defaults, and a nested one copies its parent, except
            // for the star.
            Group next = stack_.empty() ? Group{} : top();
            next.starred = false;
            stack_.push_back(next);
            return true;
        }
        if (token.type == TokenType::GroupEnd) {
            fallback_ = 0;
            // A stray closing brace before any opening one is ignored.
            if (stack_.empty()) return true;
            // Flushing before the pop writes a waiting high surrogate under the closing group's
            // destination.
            flush();
            // Closing the outermost group ends the scan; the group stays on the stack and any
            // tokens after it are never read.
            if (stack_.size() == 1) return false;  // the document has ended
            // A font entry closed by its brace rather than by ';' is committed here.
            if (top().dest == Dest::FontTable) commitFont();
            stack_.pop_back();
            return true;
        }
        // Tokens before the first '{' are ignored.
        if (stack_.empty()) return true;
        Token t = token;
        if (!consumeFallback(t)) return true;
        switch (t.type) {
        case TokenType::ControlWord: word(t); break;
        case TokenType::ControlSymbol: symbol(t.symbol); break;
        case TokenType::HexByte:
            // A \'hh escape is one byte and goes through the same decoding as literal text.
            if (decodesText(top().dest)) bytes(std::string_view(reinterpret_cast<const char*>(&t.byte), 1));
            break;
        case TokenType::Text:
            if (decodesText(top().dest)) bytes(t.data);
            break;
        default: break;
        }
        return true;
    }

    bool fail() {
        failed_ = true;
        return false;
    }

    bool consumeFallback(Token& t) {
        if (fallback_ <= 0) return true;
        if (t.type == TokenType::Text && static_cast<size_t>(fallback_) < t.data.size()) {
            t.data.remove_prefix(static_cast<size_t>(fallback_));
            fallback_ = 0;
            return true;
        }
        fallback_ -= t.type == TokenType::Text ? static_cast<int>(t.data.size()) : 1;
        return false;
    }

    // Dispatches on the group's destination and consumes the star, so it applies to this word
    // only.
    void word(const Token& t) {
        Group& g = top();
        const bool starred = g.starred;
        g.starred = false;
        const std::string_view w = t.name;
        switch (g.dest) {
        case Dest::Body: return bodyWord(t, starred);
        case Dest::FontTable:
            if (!starred && (w == "f" || w == "fcharset" || w == "cpg")) return fontWord(t);
            if (!starred && w == "u") return unicode(t);
            if (!starred && w == "uc") return setUc(t);
            break;
        case Dest::Field:
            // Field and Object accept their sub-destination words whether or not they are starred;
            // the field result is visible text and the instruction is not.
            if (w == "fldinst") return enter(Dest::FieldInstruction);
            if (w == "fldrslt") return enter(Dest::Body);
            break;
        case Dest::FieldInstruction:
            if (!starred && w == "u") return unicode(t);
            if (!starred && w == "uc") return setUc(t);
            break;
        case Dest::Object:
            if (w == "result") return enter(Dest::Body);
            break;
        case Dest::ColorTable:
            // Colour values only end any waiting surrogate.
            if (!starred && (w == "red" || w == "green" || w == "blue")) return flush();
            break;
        case Dest::Skip: break;
        }
        // A starred word that no case above handled turns the whole group into Skip, so its
        // contents are ignored.
        if (starred) enter(Dest::Skip);
    }

    // Body control words missing from the table are ignored, and their parameters produce no text.
    void bodyWord(const Token& t, bool starred) {
        const BodyWord* found = findBodyWord(t.name);
        if (!found) {
            if (starred) enter(Dest::Skip);
            return;
        }
        const BodyWord& w = *found;
        switch (w.kind) {
        case BodyWord::Character:
            if (starred) return enter(Dest::Skip);
            return unit(w.character);
        case BodyWord::Unicode: return starred ? enter(Dest::Skip) : unicode(t);
        // Known destinations are entered even when starred.
        case BodyWord::Destination: return enter(w.dest);
        case BodyWord::Picture:
            // Stops the pass: run then returns false.
            fail();  // pictures may show a placeholder: the full reader decides
            return;
        case BodyWord::Format: break;
        }
        // Only formatting words get here; each one ends the current run of text.
        if (starred) return enter(Dest::Skip);
        flush();
        switch (w.format) {
        case Format::Paragraph: return paragraphBreak();
        // The parameter is the font number, looked up in fonts_ by codePage().
        case Format::Font: top().font = t.param; return;
        case Format::UnicodeSkip: return setUc(t);
        // \deff sets both the document default and the current group's font.
        case Format::DefaultFont: defaultFont_ = top().font = t.param; return;
        case Format::Plain: top().font = defaultFont_; return;
        case Format::CodePage:
            // A zero or negative \ansicpg is ignored.
            if (t.param > 0) docCodePage_ = t.param;
            return;
        case Format::Ansi: docCodePage_ = 1252; return;
        case Format::Mac: docCodePage_ = 10000; return;
        case Format::Pc: docCodePage_ = 437; return;
        case Format::Pca: docCodePage_ = 850; return;
        case Format::Other: return;
        }
    }

    enum class Format { Other, Paragraph, Font, UnicodeSkip, DefaultFont, Plain, CodePage, Ansi,
                        Mac, Pc, Pca };
    // kind picks which other field is used: format for Format, character for Character, dest for
    // Destination.
    struct BodyWord {
        enum Kind { Format, Character, Unicode, Destination, Picture } kind = Format;
        Scanner::Format format = Scanner::Format::Other;
        char16_t character = 0;
        Dest dest = Dest::Skip;
    };

    using WordBuckets = std::array<std::vector<std::pair<std::string_view, BodyWord>>, 26>;

    // Looked up once per control word: a short scan of the words with the same first letter.
    static const BodyWord* findBodyWord(std::string_view name) {
        // A name not starting with a lowercase letter has no bucket, and so is unknown.
        if (name.empty() || name[0] < 'a' || name[0] > 'z') return nullptr;
        // Buckets are indexed by first letter, and each is searched linearly.
        for (const auto& [word, what] : bodyWords()[static_cast<size_t>(name[0] - 'a')])
            if (word == name) return &what;
        return nullptr;
    }

    // The words the reader knows in the body, by what they do to the visible text. Formatting
    // words only matter because they end a run of text.
    static const WordBuckets& bodyWords() {
        // Built once, on the first call.
        static const WordBuckets buckets = [] {
            // Assigning a word twice keeps the later entry, since the map holds one value per key.
            std::unordered_map<std::string_view, BodyWord> t;
            const auto format = [&](std::initializer_list<std::string_view> words, Format f) {
                for (auto w : words) t[w] = BodyWord{BodyWord::Format, f, 0, Dest::Skip};
            };
            format({"b", "i", "strike", "striked", "ul", "ulnone", "super", "sub", "nosupersub",
                    "fs", "cf", "cb", "highlight", "pard", "ql", "qc", "qr", "qj", "li", "ri",
                    "fi", "uld", "uldash", "uldashd", "uldashdd", "uldb", "ulhwave", "ulldash",
                    "ulth", "ulthd", "ulthdash", "ulthdashd", "ulthdashdd", "ulthldash",
                    "ululdbwave", "ulw", "ulwave"},
                   Format::Other);
            // Each of these ends a paragraph in the output.
            format({"par", "sect", "page", "row"}, Format::Paragraph);
            format({"f"}, Format::Font);
            format({"uc"}, Format::UnicodeSkip);
            format({"deff"}, Format::DefaultFont);
            format({"plain"}, Format::Plain);
            format({"ansicpg"}, Format::CodePage);
            format({"ansi"}, Format::Ansi);
            format({"mac"}, Format::Mac);
            format({"pc"}, Format::Pc);
            format({"pca"}, Format::Pca);
            // Words that stand for one fixed character; \tab and \cell both give a tab.
            const std::pair<std::string_view, char16_t> characters[] = {
                {"line", 0x2028},      {"tab", u'\t'},         {"cell", u'\t'},
                {"emdash", 0x2014},    {"endash", 0x2013},     {"bullet", 0x2022},
                {"lquote", 0x2018},    {"rquote", 0x2019},     {"ldblquote", 0x201C},
                {"rdblquote", 0x201D}, {"emspace", 0x2003},    {"enspace", 0x2002},
                {"qmspace", 0x2005},   {"zwj", 0x200D},        {"zwnj", 0x200C}};
            for (const auto& [w, c] : characters)
                t[w] = BodyWord{BodyWord::Character, Format::Other, c, Dest::Skip};
            t["u"] = BodyWord{BodyWord::Unicode, Format::Other, 0, Dest::Skip};
            t["pict"] = BodyWord{BodyWord::Picture, Format::Other, 0, Dest::Skip};
            // A shppict group is visible body text, and its \pict then stops the pass.
            const std::pair<std::string_view, Dest> destinations[] = {
                {"fonttbl", Dest::FontTable}, {"colortbl", Dest::ColorTable},
                {"field", Dest::Field},       {"object", Dest::Object},
                {"shppict", Dest::Body}};
            for (const auto& [w, d] : destinations)
                t[w] = BodyWord{BodyWord::Destination, Format::Other, 0, d};
            // Destinations whose contents are never visible.
            for (std::string_view w :
                 {"stylesheet", "info", "listtable", "listoverridetable", "revtbl", "rsidtbl",
                  "generator", "xmlnstbl", "nonshppict", "header", "headerl", "headerr",
                  "headerf", "footer", "footerl", "footerr", "footerf", "footnote", "annotation",
                  "atnid", "atnauthor", "themedata", "colorschememapping", "latentstyles",
                  "datastore", "pgdsctbl", "filetbl", "mmathPr", "userprops", "docvar",
                  "bkmkstart", "bkmkend", "pn", "listpicture", "fchars", "lchars", "comment"})
                t[w] = BodyWord{BodyWord::Destination, Format::Other, 0, Dest::Skip};
            // Every key starts with a lowercase letter, so each index falls in 0 to 25.
            WordBuckets b;
            for (const auto& entry : t) b[static_cast<size_t>(entry.first[0] - 'a')].push_back(entry);
            return b;
        }();
        return buckets;
    }

    // Flushing first resolves a waiting surrogate under the old destination before the group
    // switches.
    void enter(Dest d) {
        flush();
        top().dest = d;
    }

    void setUc(const Token& t) { top().uc = std::clamp(t.param, 0, 16); }

    void unicode(const Token& t) {
        int value = t.param;
        if (value < 0) value += 0x10000;
        unit(value >= 0 && value <= 0xFFFF ? static_cast<char16_t>(value) : char16_t(0xFFFD));
        // The fallback count comes from the group in effect when the escape is read.
        fallback_ = top().uc;
    }

    void symbol(char c) {
        switch (c) {
        case '\\':
        case '{':
        // Escaped braces and backslashes go through text(), which skips unit()'s surrogate and
        // control handling.
        case '}': return text(static_cast<char16_t>(c));
        // put() turns this into a plain space.
        case '~': return unit(0x00A0);
        case '_': return unit(0x2011);
        case '*': top().starred = true; return;
        // An escaped line end counts as a paragraph break, but only in the body.
        case '\n':
        case '\r':
            if (top().dest == Dest::Body) {
                flush();
                paragraphBreak();
            }
            return;
        default: return;
        }
    }

    // \f opens a new entry and first commits the previous one, so a list without separators still
    // records each font.
    void fontWord(const Token& t) {
        flush();
        if (t.name == "f") {
            commitFont();
            fontOpen_ = true;
            fontIndex_ = t.param;
            fontCharset_ = 0;
            fontCodePage_ = 0;
        } else if (t.name == "fcharset") {
            fontCharset_ = t.param;
        } else {
            fontCodePage_ = t.param;
        }
    }

    // Does nothing unless an \f has opened an entry since the last commit.
    void commitFont() {
        if (!fontOpen_) return;
        fontOpen_ = false;
        if (fonts_.size() >= kMaxFonts && !fonts_.contains(fontIndex_)) {
            fail();
            return;
        }
        // A positive \cpg wins; otherwise the charset maps through rtf::codePageOfCharset.
        fonts_[fontIndex_] = fontCodePage_ > 0 ? fontCodePage_ : rtf::codePageOfCharset(fontCharset_);
    }

    // An unknown font number, or a font whose code page is not positive, falls back to the
    // document's code page.
    int codePage() {
        const auto it = fonts_.find(top().font);
        if (it != fonts_.end() && it->second > 0) return it->second;
        return docCodePage_;
    }

    // Literal bytes and \'hh escapes of a text-carrying destination.
    void bytes(std::string_view data) {
        // In the font table each ';' ends the open font entry.
        const Dest d = top().dest;
        if (d == Dest::FontTable) {
            for (char c : data)
                if (c == ';') commitFont();
            return;
        }
        // Text of every other non-body destination is dropped.
        if (d != Dest::Body) return;
        const ByteTable* table = currentTable();
        // A page without a byte table stops the pass.
        if (!table) {
            fail();
            return;
        }
        // The fast path below writes without growing the buffer, so room is made first for every
        // byte, plus a waiting break and a surrogate replacement.
        if (text_.size() < used_ + 2 * data.size() + 2) text_.resize(2 * (used_ + data.size()) + 16);
        // Plain ASCII, the common case, is copied as it is while nothing waits to be written.
        bool copy = tableIsAscii_ && !breakPending_ && pendingHigh_ == 0;
        for (char c : data) {
            const auto b = static_cast<unsigned char>(c);
            // Printable bytes are copied as they are only while the table maps printable ASCII to
            // itself.
            if (copy && b >= 0x20 && b < 0x7F) {
                text_[used_++] = b;
                continue;
            }
            // Control bytes other than tab, such as a literal CR or LF, are not text.
            if (b < 0x20 && c != '\t') continue;  // control bytes are not text
            text((*table)[b]);
            // After text() nothing is waiting, so the fast path may resume if the table allows it.
            copy = tableIsAscii_;  // text() wrote any waiting break or surrogate
        }
    }

    // The byte table of the code page in effect, or null for a page this pass cannot decode.
    const ByteTable* currentTable() {
        // The table is kept per code page and recomputed only when the page changes.
        const int cp = codePage();
        if (cp == tableCodePage_) return table_;
        tableCodePage_ = cp;
        table_ = isSingleByte(cp) ? &tableFor(cp) : nullptr;
        // tableIsAscii_ holds only if every byte from 0x20 to 0x7E maps to itself.
        tableIsAscii_ = table_ != nullptr;
        for (int b = 0x20; table_ && b < 0x7F; ++b)
            if ((*table_)[static_cast<size_t>(b)] != b) tableIsAscii_ = false;
        return table_;
    }

    // A character from a control word or a Unicode escape.
    void unit(char16_t u) {
        if (isLow(u) && pendingHigh_ != 0) {
            const char16_t high = pendingHigh_;
            pendingHigh_ = 0;
            put(high);
            put(u);
            return;
        }
        // A second high surrogate turns the first into 0xFFFD and then waits itself.
        if (isHigh(u)) {
            resolveHigh();
            pendingHigh_ = u;
            return;
        }
        // A low surrogate with no waiting high half becomes 0xFFFD.
        if (isLow(u)) u = 0xFFFD;
        if (u < 0x20 && u != '\t') return;
        text(u);
    }

    // Literal units: any waiting high surrogate is written as 0xFFFD first.
    void text(char16_t u) {
        resolveHigh();
        put(u);
    }

    // A lone high surrogate becomes a replacement character once anything else follows.
    void resolveHigh() {
        if (pendingHigh_ == 0) return;
        pendingHigh_ = 0;
        put(0xFFFD);
    }

    // Breaks are not flushed: they stay waiting until a visible unit follows.
    void flush() { resolveHigh(); }

    // Grows to twice the size plus 16 when full.
    void push(char16_t u) {
        if (used_ == text_.size()) text_.resize(text_.size() * 2 + 16);
        text_[used_++] = u;
    }

    // Text of the current destination: only the body is visible.
    void put(char16_t u) {
        // Only the body is written; other destinations drop the unit.
        if (top().dest != Dest::Body) return;
        // A waiting break is written only when a unit follows, so breaks at the very end add no
        // newline.
        if (breakPending_) {
            breakPending_ = false;
            push(u'\n');
        }
        // These three become 0xFFFD, line and paragraph separators become newlines, and a no-break
        // space becomes a space.
        if (u == 0xFFFC || u == 0xFDD0 || u == 0xFDD1) u = 0xFFFD;
        else if (u == 0x2029 || u == 0x2028) u = u'\n';
        else if (u == 0x00A0) u = u' ';
        push(u);
    }

    // Two breaks in a row give two newlines: "\par\par x" writes "\n\nx", while "a\par\par" ends
    // as "a\n".
    void paragraphBreak() {
        ++paragraphs_;
        if (breakPending_) push(u'\n');
        breakPending_ = true;
    }

    // Starts at -1 so that the first currentTable call always looks a table up.
    int tableCodePage_ = -1;
    const ByteTable* table_ = nullptr;
    bool tableIsAscii_ = false;
    // Units past used_ are spare capacity.
    std::u16string text_;  // the visible text so far: its first used_ units
    size_t used_ = 0;
    std::vector<Group> stack_;
    int fallback_ = 0;
    // A high surrogate waiting for its low half; 0 when none.
    char16_t pendingHigh_ = 0;
    bool breakPending_ = false;
    int paragraphs_ = 0;
    int docCodePage_ = 1252;
    int defaultFont_ = 0;
    std::map<int, int> fonts_;  // font number -> code page (0: the document's)
    // True between an \f in the font table and the ';', brace or next \f that commits it.
    bool fontOpen_ = false;
    int fontIndex_ = 0, fontCharset_ = 0, fontCodePage_ = 0;
    bool failed_ = false;
};

}  // namespace

// The input must begin with "{\rtf" exactly; oversized input is refused before any scanning.
bool scanVisibleText(std::string_view rtf, QString& out) {
    if (!rtf.starts_with("{\\rtf") || rtf.size() > static_cast<size_t>(kMaxChars)) return false;
    Scanner scanner;
    return scanner.run(rtf, out);
}

// Uses the lean pass when it succeeds, and otherwise the full reader's result.
QString searchableText(const QByteArray& bytes) {
    QString text;
    if (scanVisibleText(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())), text))
        return text;
    return rtfVisibleText(bytes);
}

}  // namespace corvada
