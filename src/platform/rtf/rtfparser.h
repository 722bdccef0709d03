#pragma once
#include "platform/rtf/rtfcodepage.h"
#include "platform/rtf/rtfsink.h"
#include "platform/rtf/rtftokenizer.h"
#include "platform/rtf/rtfwordmap.h"

#include <QString>

#include <climits>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace corvada::rtf {

enum class Destination { Body, FontTable, ColorTable, Field, FieldInstruction, Picture, Object, Numbering, Skip };

// Limits that keep hostile documents from exhausting the stack, memory or time.
struct Limits {
    int maxDepth = 256;
    qsizetype maxChars = 8 * 1024 * 1024;
    int maxParagraphs = 500000;
    qsizetype maxPictureBytes = 32 * 1024 * 1024;
    qsizetype maxAllPictureBytes = 64 * 1024 * 1024;
    // Pixels all shown pictures of a document may decode to, judged from their headers: about
    // 100 MB of decoded images. Two 12-megapixel photos fit; a picture bomb does not.
    qint64 maxPicturePixels = 24'000'000;
    int maxFonts = 4096;
    int maxColors = 4096;
    int maxFields = 65536;
    qsizetype maxInstruction = 64 * 1024;
};

// Reads an RTF document (the bytes must start with "{\rtf") and hands what it decodes to a
// sink. Each group copies the state of its parent and drops it at "}"; what a control word does
// depends on the destination the group is in.
class Parser {
public:
    explicit Parser(Sink& sink, Limits limits = {})
        : sink_(sink), formatting_(sink.usesFormatting()), limits_(limits) {}

    // Returns an empty text, or what was cut short or skipped.
    QString parse(std::string_view rtf);

    using WordFn = void (Parser::*)(const Token&);
    // Look: changes only how text looks (skipped for sinks without formatting); Format: other
    // state such as fonts, code pages and paragraphs; Text: adds characters.
    enum class WordKind { Look, Format, Text, Destination };
    struct WordHandler {
        WordFn fn;
        WordKind kind;
    };
    using WordTable = WordMap<WordHandler>;

    struct GroupState {
        Destination dest = Destination::Body;
        const WordTable* words = nullptr;  // the table of dest, looked up when dest is entered
        CharProps chr;
        ParaProps para;
        int font = -1;
        int uc = 1;
        int field = -1;
        bool starred = false;         // "\*" came just before: unknown destinations are skipped
        bool opensDestination = false;
    };

private:
    struct Font {
        QString family;
        int codePage = 0;
    };

    GroupState& state() { return stack_.back(); }
    bool feed(Token& t);
    bool consumeFallback(Token& t);
    void groupStart();
    bool groupEnd();
    void controlWord(const Token& t);
    void controlSymbol(const Token& t);
    void literal(const Token& t);
    void endDestination(const GroupState& closed);
    void enter(Destination dest);
    void finish(const ParaProps& lastPara);

    // Text: bytes wait to be decoded together (multi-byte code pages), then go where the
    // destination sends them.
    void appendBytes(std::string_view bytes);
    void appendUnit(char16_t unit);
    void appendChar(QChar c);
    void endHighSurrogate();
    void decodeBytes();
    void flushText();
    void routeText(const QString& text);
    void bodyText(const QString& text);
    void emitText(const QString& text);
    int codePage();
    CharProps resolvedChars() const;
    void beginContent();
    void paragraphBreak();
    void stop(const QString& why);

    // The control-word tables and their handlers (rtfcontrolwords.cpp).
    static const WordTable& wordsFor(Destination dest);
    static const WordTable& bodyWords();
    void setFlag(const Token& t);
    void setUnderline(const Token& t);
    void setVertical(const Token& t);
    void setFontSize(const Token& t);
    void setColor(const Token& t);
    void setFont(const Token& t);
    void plain(const Token& t);
    void paragraphDefaults(const Token& t);
    void setAlignment(const Token& t);
    void setDirection(const Token& t);
    void setIndent(const Token& t);
    void setSpacing(const Token& t);
    void setListLevel(const Token& t);
    void numberingWord(const Token& t);
    void par(const Token& t);
    void special(const Token& t);
    void unicode(const Token& t);
    void unicodeSkip(const Token& t);
    void documentCodePage(const Token& t);
    void defaultFont(const Token& t);
    void toDestination(const Token& t);
    void fontTableWord(const Token& t);
    void colorComponent(const Token& t);
    void fieldStart(const Token& t);
    void fieldResult(const Token& t);
    void pictureStart(const Token& t);
    void pictureWord(const Token& t);

    // The font and colour tables and picture data (rtftables.cpp).
    void fontTableText(const QString& text);
    void colorTableText(const QString& text);
    void commitFont();
    void commitColor();
    void pictureHex(std::string_view digits);
    void pictureBinary(std::string_view bytes);
    void emitPicture(const GroupState& closed);

    Sink& sink_;
    bool formatting_;
    Limits limits_;
    CodePageDecoder decoder_;
    std::vector<GroupState> stack_;
    int overflowDepth_ = 0;
    int fallbackLeft_ = 0;
    std::string pendingBytes_;
    QString pendingText_;
    char16_t pendingHigh_ = 0;
    bool breakPending_ = false;
    ParaProps breakProps_;
    int docCodePage_ = 1252;
    int pageFont_ = INT_MIN;  // the font codePage() answered for last, and its answer
    int pageOfFont_ = 1252;
    int defaultFont_ = 0;
    std::map<int, Font> fonts_;
    bool fontOpen_ = false;
    int fontIndex_ = 0, fontCharset_ = 0, fontCodePage_ = 0;
    QString fontName_;
    std::vector<std::optional<unsigned>> colors_;
    int red_ = -1, green_ = -1, blue_ = -1;
    std::vector<QString> instructions_;
    Picture picture_;
    int pictureNibble_ = -1;
    qsizetype allPictureBytes_ = 0;
    qint64 picturePixels_ = 0;
    qsizetype chars_ = 0;
    int paragraphs_ = 0;
    bool stopped_ = false;
    bool finished_ = false;
    QString warning_;
};

}  // namespace corvada::rtf
