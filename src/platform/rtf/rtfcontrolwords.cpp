// The control words the reader understands, one table per destination, and their handlers.
#include "platform/rtf/rtffield.h"
#include "platform/rtf/rtfparser.h"

#include <algorithm>

namespace corvada::rtf {
namespace {

using P = Parser;
using K = Parser::WordKind;

// A word with no parameter, or with any non-zero one, switches on: "\b" and "\b1" set bold, and
// "\b0" clears it.
bool switchedOn(const Token& t) { return !t.hasParam || t.param != 0; }

// Returned for Destination::Skip, so no word inside a skipped group reaches a handler.
const P::WordTable kEmpty;

}  // namespace

// Built once, on the first call, by the lambda below. Each entry pairs a handler with the WordKind
// the parser reads for that word.
const Parser::WordTable& Parser::bodyWords()
{
    static const WordTable table = [] {
        WordTable t = {
            {"plain", {&P::plain, K::Format}},
            {"b", {&P::setFlag, K::Look}},
            {"i", {&P::setFlag, K::Look}},
            {"strike", {&P::setFlag, K::Look}},
            {"striked", {&P::setFlag, K::Look}},
            {"ul", {&P::setUnderline, K::Look}},
            {"ulnone", {&P::setUnderline, K::Look}},
            {"super", {&P::setVertical, K::Look}},
            {"sub", {&P::setVertical, K::Look}},
            {"nosupersub", {&P::setVertical, K::Look}},
            {"fs", {&P::setFontSize, K::Look}},
            {"cf", {&P::setColor, K::Look}},
            {"cb", {&P::setColor, K::Look}},
            {"highlight", {&P::setColor, K::Look}},
            {"f", {&P::setFont, K::Format}},
            {"pard", {&P::paragraphDefaults, K::Look}},
            {"ql", {&P::setAlignment, K::Look}},
            {"qc", {&P::setAlignment, K::Look}},
            {"qr", {&P::setAlignment, K::Look}},
            {"qj", {&P::setAlignment, K::Look}},
            {"ltrpar", {&P::setDirection, K::Look}},
            {"rtlpar", {&P::setDirection, K::Look}},
            {"li", {&P::setIndent, K::Look}},
            {"ri", {&P::setIndent, K::Look}},
            {"fi", {&P::setIndent, K::Look}},
            {"sb", {&P::setSpacing, K::Look}},
            {"sa", {&P::setSpacing, K::Look}},
            {"sl", {&P::setSpacing, K::Look}},
            {"slmult", {&P::setSpacing, K::Look}},
            {"ilvl", {&P::setListLevel, K::Look}},
            {"pn", {&P::toDestination, K::Destination}},
            {"par", {&P::par, K::Format}},
            {"sect", {&P::par, K::Format}},
            {"page", {&P::par, K::Format}},
            {"row", {&P::par, K::Format}},
            {"u", {&P::unicode, K::Text}},
            {"uc", {&P::unicodeSkip, K::Format}},
            {"ansicpg", {&P::documentCodePage, K::Format}},
            {"ansi", {&P::documentCodePage, K::Format}},
            {"mac", {&P::documentCodePage, K::Format}},
            {"pc", {&P::documentCodePage, K::Format}},
            {"pca", {&P::documentCodePage, K::Format}},
            {"deff", {&P::defaultFont, K::Format}},
            {"fonttbl", {&P::toDestination, K::Destination}},
            {"colortbl", {&P::toDestination, K::Destination}},
            {"field", {&P::fieldStart, K::Destination}},
            {"pict", {&P::pictureStart, K::Destination}},
            {"object", {&P::toDestination, K::Destination}},
            {"shppict", {&P::toDestination, K::Destination}},
        };
        // These names go to special(), which looks each one up again in its own map. A word added
        // here without an entry there produces nothing.
        for (const char* word : {"line", "tab", "cell", "emdash", "endash", "bullet", "lquote", "rquote",
                                 "ldblquote", "rdblquote", "emspace", "enspace", "qmspace", "zwj", "zwnj"})
            t.emplace(word, WordHandler{&P::special, K::Text});
        // Every underline style becomes a plain underline, because setUnderline only tells
        // "ulnone" apart.
        for (const char* word : {"uld", "uldash", "uldashd", "uldashdd", "uldb", "ulhwave", "ulldash", "ulth",
                                 "ulthd", "ulthdash", "ulthdashd", "ulthdashdd", "ulthldash", "ululdbwave",
                                 "ulw", "ulwave"})
            t.emplace(word, WordHandler{&P::setUnderline, K::Look});
        // Destinations that hold no visible text of the document.
        for (const char* word : {"stylesheet", "info", "listtable", "listoverridetable", "revtbl", "rsidtbl",
                                 "generator", "xmlnstbl", "nonshppict", "header", "headerl", "headerr",
                                 "headerf", "footer", "footerl", "footerr", "footerf", "footnote", "annotation",
                                 "atnid", "atnauthor", "themedata", "colorschememapping", "latentstyles",
                                 "datastore", "pgdsctbl", "filetbl", "mmathPr", "userprops", "docvar",
                                 "bkmkstart", "bkmkend", "pntext", "listpicture", "fchars", "lchars", "comment"})
            t.emplace(word, WordHandler{&P::toDestination, K::Destination});
        return t;
    }();
    return table;
}

// Each table is a function-local static, built once. A destination without a table gets kEmpty, so
// its words are ignored.
const Parser::WordTable& Parser::wordsFor(Destination dest)
{
    static const WordTable fontTable = {
        {"f", {&P::fontTableWord, K::Format}},
        {"fcharset", {&P::fontTableWord, K::Format}},
        {"cpg", {&P::fontTableWord, K::Format}},
        {"u", {&P::unicode, K::Text}},
        {"uc", {&P::unicodeSkip, K::Format}},
    };
    static const WordTable colorTable = {
        {"red", {&P::colorComponent, K::Format}},
        {"green", {&P::colorComponent, K::Format}},
        {"blue", {&P::colorComponent, K::Format}},
    };
    // The instruction group goes to FieldInstruction through toDestination. The result group goes
    // through fieldResult, which attaches the link before the visible text is read.
    static const WordTable field = {
        {"fldinst", {&P::toDestination, K::Destination}},
        {"fldrslt", {&P::fieldResult, K::Destination}},
    };
    static const WordTable instruction = {
        {"u", {&P::unicode, K::Text}},
        {"uc", {&P::unicodeSkip, K::Format}},
    };
    // Only pngblip and jpegblip name a kind that pictureWord keeps. Every other format word here
    // marks the picture as Kind::Other.
    static const WordTable picture = [] {
        WordTable t;
        for (const char* word : {"pngblip", "jpegblip", "emfblip", "wmetafile", "dibitmap", "wbitmap", "macpict",
                                 "pmmetafile", "picwgoal", "pichgoal", "picscalex", "picscaley"})
            t.emplace(word, WordHandler{&P::pictureWord, K::Format});
        return t;
    }();
    // All of these reach numberingWord. Only pnlvlblt and pnlvlcont are told apart, and every
    // other word means a numbered list.
    static const WordTable numbering = [] {
        WordTable t;
        for (const char* word : {"pnlvlblt", "pnlvlbody", "pnlvlcont", "pndec", "pnucltr", "pnlcltr", "pnucrm",
                                 "pnlcrm", "pnord", "pncard", "pnordt"})
            t.emplace(word, WordHandler{&P::numberingWord, K::Look});
        return t;
    }();
    // Inside \object only the \result group enters Body and shows. Anything else in the object
    // group finds no word here.
    static const WordTable object = {
        {"result", {&P::toDestination, K::Destination}},
    };
    switch (dest) {
    case Destination::Body: return bodyWords();
    case Destination::FontTable: return fontTable;
    case Destination::ColorTable: return colorTable;
    case Destination::Field: return field;
    case Destination::FieldInstruction: return instruction;
    case Destination::Picture: return picture;
    case Destination::Object: return object;
    case Destination::Numbering: return numbering;
    case Destination::Skip: break;
    }
    return kEmpty;
}

// Any name other than "b" or "i" lands on strike, so "striked" (double strike) is read as single
// strike.
void Parser::setFlag(const Token& t)
{
    CharProps& c = state().chr;
    const bool on = switchedOn(t);
    if (t.name == "b") c.bold = on;
    else if (t.name == "i") c.italic = on;
    else c.strike = on;
}

void Parser::setUnderline(const Token& t)
{
    state().chr.underline = t.name != "ulnone" && switchedOn(t);
}

// The parameter is not read: super gives 1, sub gives -1 and nosupersub gives 0.
void Parser::setVertical(const Token& t)
{
    state().chr.vertical = t.name == "super" ? 1 : t.name == "sub" ? -1 : 0;
}

void Parser::setFontSize(const Token& t)
{
    // Half-points; beyond what editors allow the value is cut to their range.
    state().chr.halfPoints = t.hasParam && t.param > 0 ? std::min(t.param, 3276) : 24;
}

// Index 0 and any index past the table give no colour, so "\cf0" or "\cf9" with a three-entry
// table leaves the run uncoloured. "cb" and "highlight" both set the background.
void Parser::setColor(const Token& t)
{
    std::optional<unsigned> color;
    if (t.param > 0 && static_cast<std::size_t>(t.param) < colors_.size()) color = colors_[t.param];
    if (t.name == "cf") state().chr.foreground = color;
    else state().chr.background = color;
}

void Parser::setFont(const Token& t)
{
    state().font = t.param;
}

// Character properties and the font go back to their defaults (the font to the one "\deff" named),
// while a link set by an enclosing field survives.
void Parser::plain(const Token&)
{
    // The link attribute belongs to the field, not to the run.
    CharProps& c = state().chr;
    const QString href = c.href;
    c = CharProps{};
    c.href = href;
    state().font = defaultFont_;
}

// All paragraph properties are reset, list kind included, so "\pard" ends any list formatting the
// group carried.
void Parser::paragraphDefaults(const Token&)
{
    state().para = ParaProps{};
}

// "ql", and any other name routed here, gives Left.
void Parser::setAlignment(const Token& t)
{
    ParaProps& p = state().para;
    if (t.name == "qc") p.alignment = Alignment::Center;
    else if (t.name == "qr") p.alignment = Alignment::Right;
    else if (t.name == "qj") p.alignment = Alignment::Justify;
    else p.alignment = Alignment::Left;
}

void Parser::setDirection(const Token& t)
{
    state().para.direction = t.name == "rtlpar" ? Direction::RightToLeft : Direction::LeftToRight;
}

// Values are clamped: "\li720" keeps 720, while "\li99999" becomes 31680 and "\fi-99999" becomes
// -31680.
void Parser::setIndent(const Token& t)
{
    // Twips; a page is at most 22 inches wide.
    const int twips = std::clamp(t.param, -31680, 31680);
    ParaProps& p = state().para;
    if (t.name == "li") p.leftIndent = twips;
    else if (t.name == "ri") p.rightIndent = twips;
    else p.firstIndent = twips;
}

// Space before and after cannot go negative ("\sb-120" gives 0), but "\sl" keeps its sign.
// lineMultiple is set only by "\slmult1", so "\slmult" with no parameter clears it.
void Parser::setSpacing(const Token& t)
{
    // Twips, at most 22 inches; a line is at most 100 times single.
    const int twips = std::clamp(t.hasParam ? t.param : 0, -31680, 31680);
    ParaProps& p = state().para;
    if (t.name == "sb") p.spaceBefore = std::max(twips, 0);
    else if (t.name == "sa") p.spaceAfter = std::max(twips, 0);
    else if (t.name == "sl") p.lineSpacing = twips;
    else p.lineMultiple = t.hasParam && t.param == 1;
}

// The level is kept to 0..8: "\ilvl12" gives 8, and "\ilvl-1" gives 0.
void Parser::setListLevel(const Token& t)
{
    state().para.listLevel = std::clamp(t.param, 0, 8);
}

void Parser::numberingWord(const Token& t)
{
    // Read in the {\*\pn} group; the paragraph takes the kind when the group closes.
    ListKind& kind = state().para.list;
    if (t.name == "pnlvlblt") kind = ListKind::Bullet;
    else if (t.name == "pnlvlcont") kind = ListKind::None;
    else kind = ListKind::Number;
}

// "\par", "\sect", "\page" and "\row" break the paragraph only in the body. In tables and
// instructions they are ignored.
void Parser::par(const Token&)
{
    if (state().dest == Destination::Body) paragraphBreak();
}

void Parser::special(const Token& t)
{
    static const WordMap<char16_t> characters = {
        {"line", 0x2028},  {"tab", u'\t'},     {"cell", u'\t'},    {"emdash", 0x2014},
        {"endash", 0x2013}, {"bullet", 0x2022}, {"lquote", 0x2018}, {"rquote", 0x2019},
        {"ldblquote", 0x201C}, {"rdblquote", 0x201D}, {"emspace", 0x2003}, {"enspace", 0x2002},
        {"qmspace", 0x2005}, {"zwj", 0x200D},  {"zwnj", 0x200C},
    };
    if (const char16_t* c = characters.find(t.name)) appendUnit(*c);
}

void Parser::unicode(const Token& t)
{
    // Written as a signed 16-bit number; some writers use the unsigned form instead.
    int value = t.param;
    if (value < 0) value += 0x10000;
    appendUnit(value >= 0 && value <= 0xFFFF ? static_cast<char16_t>(value) : char16_t(0xFFFD));
    fallbackLeft_ = state().uc;
}

void Parser::unicodeSkip(const Token& t)
{
    state().uc = std::clamp(t.param, 0, 16);
}

void Parser::documentCodePage(const Token& t)
{
    // pageFont_ is reset to INT_MIN whenever the document's code page is set, whatever the word.
    pageFont_ = INT_MIN;
    if (t.name == "ansicpg") {
        // "\ansicpg0", or a negative value, leaves the previous page in place. Plain "\ansi" falls
        // to the else branch and gives 1252.
        if (t.param > 0) docCodePage_ = t.param;
    } else if (t.name == "mac") {
        docCodePage_ = 10000;
    } else if (t.name == "pc") {
        docCodePage_ = 437;
    } else if (t.name == "pca") {
        docCodePage_ = 850;
    } else {
        docCodePage_ = 1252;
    }
}

void Parser::defaultFont(const Token& t)
{
    // Stored both for later "\plain" words and as the current font of this group.
    defaultFont_ = t.param;
    state().font = t.param;
}

// "shppict" and "result" lead back to Body, so their contents show. A name without a target, such
// as "stylesheet" or "info", enters Skip.
void Parser::toDestination(const Token& t)
{
    static const WordMap<Destination> targets = {
        {"fonttbl", Destination::FontTable}, {"colortbl", Destination::ColorTable},
        {"fldinst", Destination::FieldInstruction}, {"object", Destination::Object},
        {"shppict", Destination::Body}, {"result", Destination::Body}, {"pn", Destination::Numbering},
    };
    const Destination* target = targets.find(t.name);
    enter(target != nullptr ? *target : Destination::Skip);
}

void Parser::fontTableWord(const Token& t)
{
    // Each "\f" hands the entry built so far to commitFont before starting a new one. Charset and
    // code page restart at 0, so an entry without "\fcharset" keeps 0.
    if (t.name == "f") {
        commitFont();
        fontOpen_ = true;
        fontIndex_ = t.param;
        fontCharset_ = 0;
        fontCodePage_ = 0;
        fontName_.clear();
    } else if (t.name == "fcharset") {
        fontCharset_ = t.param;
    } else {
        fontCodePage_ = t.param;
    }
}

void Parser::colorComponent(const Token& t)
{
    // Components are clamped, so "\red300" gives 255.
    const int value = std::clamp(t.param, 0, 255);
    if (t.name == "red") red_ = value;
    else if (t.name == "green") green_ = value;
    else blue_ = value;
}

void Parser::fieldStart(const Token&)
{
    enter(Destination::Field);
    // Instructions only give links: a sink without formatting needs none of them.
    if (!formatting_ || instructions_.size() >= static_cast<std::size_t>(limits_.maxFields)) {
        state().field = -1;  // too many fields: the rest show their results without links
        return;
    }
    instructions_.emplace_back();
    // The group remembers its slot in instructions_, which fieldResult uses to find the collected
    // instruction text.
    state().field = static_cast<int>(instructions_.size()) - 1;
}

void Parser::fieldResult(const Token&)
{
    const int field = state().field;
    if (field >= 0) {
        const QString target = hyperlinkTarget(instructions_[field]);
        // The link is set on the result group's character state only when hyperlinkTarget finds a
        // non-empty target. Other field kinds show their result as plain text.
        if (!target.isEmpty()) state().chr.href = target;
    }
    enter(Destination::Body);
}

void Parser::pictureStart(const Token&)
{
    enter(Destination::Picture);
    // The picture and its hex-nibble state are reset at each \pict, so nothing from an earlier
    // picture carries over.
    picture_ = Picture{};
    pictureNibble_ = -1;
}

void Parser::pictureWord(const Token& t)
{
    using Kind = Picture::Kind;
    // Goal sizes below 0 give 0, and the scales are kept to 1..1000: "\picscalex0" gives 1.
    if (t.name == "pngblip") picture_.kind = Kind::Png;
    else if (t.name == "jpegblip") picture_.kind = Kind::Jpeg;
    else if (t.name == "picwgoal") picture_.goalWidth = std::max(t.param, 0);
    else if (t.name == "pichgoal") picture_.goalHeight = std::max(t.param, 0);
    else if (t.name == "picscalex") picture_.scaleX = std::clamp(t.param, 1, 1000);
    else if (t.name == "picscaley") picture_.scaleY = std::clamp(t.param, 1, 1000);
    else picture_.kind = Kind::Other;
}

}  // namespace corvada::rtf
