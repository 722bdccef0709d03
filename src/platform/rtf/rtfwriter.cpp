#include "platform/rtf/rtf.h"

#include <QBuffer>
#include <QImage>
#include <QPixmap>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextImageFormat>
#include <QTextList>
#include <QUrl>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

namespace corvada {
namespace {

constexpr double kTwipsPerPixel = 15.0;  // 1440 twips an inch, 96 pixels an inch

int twips(double pixels) { return static_cast<int>(std::lround(pixels * kTwipsPerPixel)); }

QByteArray number(long long n) { return QByteArray::number(n); }

void appendUnicodeEscape(QByteArray& out, char16_t u)
{
    // A signed 16-bit number, written without a temporary: most non-ASCII letters are one each.
    char buffer[12] = "\\u";
    const int value = u > 0x7FFF ? static_cast<int>(u) - 0x10000 : static_cast<int>(u);
    const auto end = std::to_chars(buffer + 2, buffer + sizeof buffer - 1, value).ptr;
    *end = '?';
    out.append(buffer, end + 1 - buffer);
}

QByteArray unicodeEscape(char16_t u)
{
    QByteArray out;
    appendUnicodeEscape(out, u);
    return out;
}

// The most one character of text takes as RTF: "\u-32768?".
constexpr qsizetype kMaxEscapedChar = 9;

// Text as RTF, written from at on (room for kMaxEscapedChar bytes a character): the three special
// characters escaped, everything beyond ASCII as a signed \uN with "?" for readers that do not
// know Unicode. Returns where it ended.
char* escapeInto(char* at, QStringView text)
{
    auto put = [&at](const char* word, size_t length) {
        std::memcpy(at, word, length);
        at += length;
    };
    const char16_t* p = reinterpret_cast<const char16_t*>(text.constData());
    const char16_t* const end = p + text.size();
    for (; p != end; ++p) {
        const char16_t u = *p;
        if (u >= 0x20 && u < 0x80 && u != u'\\' && u != u'{' && u != u'}') {
            *at++ = static_cast<char>(u);
            continue;
        }
        switch (u) {
        case u'\\': put("\\\\", 2); continue;
        case u'{': put("\\{", 2); continue;
        case u'}': put("\\}", 2); continue;
        case u'\t': put("\\tab ", 5); continue;
        case u'\n':
        case 0x2028: put("\\line ", 6); continue;
        case 0x00A0: put("\\~", 2); continue;
        case 0x2011: put("\\_", 2); continue;
        case 0xFFFC: continue;  // an object (picture) is written on its own
        default: break;
        }
        if (u < 0x20) continue;
        // A signed 16-bit number: most non-ASCII letters are one each.
        put("\\u", 2);
        const int value = u > 0x7FFF ? static_cast<int>(u) - 0x10000 : static_cast<int>(u);
        at = std::to_chars(at, at + 6, value).ptr;
        *at++ = '?';
    }
    return at;
}

// Text as RTF, appended to out: grown once for the worst case and cut back after.
void appendEscaped(QByteArray& out, QStringView text)
{
    const qsizetype start = out.size();
    out.resize(start + text.size() * kMaxEscapedChar);
    char* const first = out.data();
    out.resize(escapeInto(first + start, text) - first);
}

// A run as a group, appended to out: its control words, then its text.
void appendRun(QByteArray& out, const QByteArray& words, QStringView text)
{
    const qsizetype start = out.size();
    out.resize(start + 2 + words.size() + text.size() * kMaxEscapedChar);
    char* const first = out.data();
    char* at = first + start;
    *at++ = '{';
    std::memcpy(at, words.constData(), static_cast<size_t>(words.size()));
    at = escapeInto(at + words.size(), text);
    *at++ = '}';
    out.resize(at - first);
}

QByteArray escapeText(const QString& text)
{
    QByteArray out;
    out.reserve(text.size());
    appendEscaped(out, text);
    return out;
}

// Text for a destination that reads only characters and \uN (the font table, field
// instructions): it knows no \tab, \~, \_ or \line, so those characters are written as \uN
// there. A line feed is a line break, as in the text.
QByteArray escapeForPlainDestination(const QString& text)
{
    QByteArray out;
    out.reserve(text.size());
    qsizetype from = 0;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        const char16_t u = i < text.size() ? (text[i] == u'\n' ? char16_t(0x2028) : text[i].unicode()) : 0;
        const bool special = u == u'\t' || u == 0x00A0 || u == 0x2011 || u == 0x2028;
        if (!special && i < text.size()) continue;
        appendEscaped(out, text.mid(from, i - from));  // the characters between take the text's escapes
        if (special) appendUnicodeEscape(out, u);
        from = i + 1;
    }
    return out;
}

QByteArray escapeFontName(QString name)
{
    name.remove(u';');  // it ends the entry
    return escapeForPlainDestination(name);
}

// Field instructions quote their argument; inside the quotes \ and " are escaped for the field.
QByteArray fieldArgument(const QString& address)
{
    QString quoted;
    for (const QChar c : address) {
        if (c == u'\\' || c == u'"') quoted += u'\\';
        quoted += c;
    }
    return '"' + escapeForPlainDestination(quoted) + '"';
}

QImage imageOf(const QTextDocument& doc, const QTextImageFormat& f)
{
    const QVariant v = doc.resource(QTextDocument::ImageResource, QUrl(f.name()));
    if (v.typeId() == QMetaType::QImage) return v.value<QImage>();
    if (v.typeId() == QMetaType::QPixmap) return v.value<QPixmap>().toImage();
    if (v.typeId() == QMetaType::QByteArray) return QImage::fromData(v.toByteArray());
    return {};
}

class Writer {
public:
    explicit Writer(const QTextDocument& doc) : doc_(doc), text_(doc.toRawText())
    {
        fonts_ << doc.defaultFont().family();
        body_.reserve(doc.characterCount() + doc.characterCount() / 2 + 4096);
    }

    QByteArray write()
    {
        for (QTextBlock b = doc_.begin(); b.isValid(); b = b.next()) block(b);
        body_ += '}';
        body_.prepend(header());  // in the body's own buffer when it has the room
        return std::move(body_);
    }

private:
    // What a paragraph format writes, made once per format: a document has a handful.
    struct Paragraph {
        bool made = false;
        QByteArray opening;  // \pard, the alignment and the direction
        const QTextList* list = nullptr;
        bool numbered = false;
        QByteArray item;     // a bulleted list's item: the same for each
        QByteArray indents;  // outside lists
        QByteArray closing;  // the right indent, the spacing and the blank that ends the words
    };

    // What a character format writes. Its control words are made when text first needs them,
    // so that the font and colour tables list what is used in the order it is met.
    struct Run {
        bool made = false;
        bool image = false;
        QString href;         // the link it is part of; empty outside links
        QByteArray linkOpening;  // the field that makes it a link
        bool worded = false;
        QByteArray words;
    };

    QByteArray header() const
    {
        QByteArray h = "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl";
        for (int i = 0; i < fonts_.size(); ++i) {
            h += "{\\f" + number(i) + "\\fnil\\fcharset0 " + escapeFontName(fonts_[i]) + ";}";
        }
        h += "}\r\n";
        if (!colors_.isEmpty()) {
            h += "{\\colortbl ;";
            for (const QRgb c : colors_)
                h += "\\red" + number(qRed(c)) + "\\green" + number(qGreen(c)) + "\\blue" + number(qBlue(c)) + ';';
            h += "}\r\n";
        }
        return h + "\\viewkind4\\uc1 \r\n";
    }

    int fontIndex(const QString& family)
    {
        qsizetype i = fonts_.indexOf(family);
        if (i < 0) {
            fonts_ << family;
            i = fonts_.size() - 1;
        }
        return static_cast<int>(i);
    }

    int colorIndex(const QColor& color)
    {
        const QRgb rgb = color.rgb() & 0xFFFFFF;
        qsizetype i = colors_.indexOf(rgb);
        if (i < 0) {
            colors_ << rgb;
            i = colors_.size() - 1;
        }
        return static_cast<int>(i) + 1;  // entry 0 is the automatic colour
    }

    Paragraph& paragraphOf(const QTextBlock& b)
    {
        const auto index = static_cast<size_t>(b.blockFormatIndex());
        if (index >= paragraphs_.size()) paragraphs_.resize(index + 1);
        Paragraph& p = paragraphs_[index];
        if (p.made) return p;
        p.made = true;
        const QTextBlockFormat f = b.blockFormat();
        p.opening = "\\pard";
        const Qt::Alignment a = f.alignment() & Qt::AlignHorizontal_Mask;
        if (a & Qt::AlignHCenter) p.opening += "\\qc";
        else if (a & Qt::AlignJustify) p.opening += "\\qj";
        else if (a & Qt::AlignRight) p.opening += "\\qr";
        if (f.layoutDirection() == Qt::RightToLeft) p.opening += "\\rtlpar";
        else if (f.layoutDirection() == Qt::LeftToRight) p.opening += "\\ltrpar";
        p.list = b.textList();  // the list a block is in is its format's
        if (p.list != nullptr) {
            p.numbered = !isBullet(*p.list);
            if (!p.numbered) p.item = listItem(b, *p.list);
        } else {
            const double left = f.leftMargin() + f.indent() * doc_.indentWidth();
            if (left != 0) p.indents += "\\li" + number(twips(left));
            if (f.textIndent() != 0) p.indents += "\\fi" + number(twips(f.textIndent()));
        }
        if (f.rightMargin() != 0) p.closing += "\\ri" + number(twips(f.rightMargin()));
        if (f.topMargin() > 0) p.closing += "\\sb" + number(twips(f.topMargin()));
        if (f.bottomMargin() > 0) p.closing += "\\sa" + number(twips(f.bottomMargin()));
        p.closing += lineSpacing(f);
        p.closing += ' ';
        return p;
    }

    Run& runOf(const QTextFragment& fragment)
    {
        const auto index = static_cast<size_t>(fragment.charFormatIndex());
        if (index >= runs_.size()) runs_.resize(index + 1);
        Run& r = runs_[index];
        if (!r.made) {
            const QTextCharFormat f = fragment.charFormat();
            r.image = f.isImageFormat();
            if (f.isAnchor()) r.href = f.anchorHref();
            if (!r.href.isEmpty())
                r.linkOpening = "{\\field{\\*\\fldinst{HYPERLINK " + fieldArgument(r.href) + "}}{\\fldrslt{";
            r.made = true;
        }
        return r;
    }

    void block(const QTextBlock& b)
    {
        const Paragraph& p = paragraphOf(b);
        body_ += p.opening;
        if (p.list == nullptr) body_ += p.indents;
        else body_ += p.numbered ? listItem(b, *p.list) : p.item;
        body_ += p.closing;

        QString openLink;
        int position = b.position();  // a block's fragments follow each other without a gap
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const int at = position;
            position += fragment.length();
            Run& r = runOf(fragment);
            if (r.href != openLink) {
                if (!openLink.isEmpty()) body_ += "}}}";
                body_ += r.linkOpening;
                openLink = r.href;
            }
            if (r.image) {
                images(fragment, fragment.charFormat().toImageFormat());
                continue;
            }
            if (!r.worded) {
                r.words = words(fragment.charFormat());
                r.worded = true;
            }
            appendRun(body_, r.words, QStringView(text_).mid(at, fragment.length()));
        }
        if (!openLink.isEmpty()) body_ += "}}}";
        body_ += "\\par\r\n";
    }

    static bool isBullet(const QTextList& list)
    {
        const QTextListFormat::Style style = list.format().style();
        return style == QTextListFormat::ListDisc || style == QTextListFormat::ListCircle ||
               style == QTextListFormat::ListSquare;
    }

    // A list item in the paragraph-numbering form every RTF editor reads: the label as text for
    // readers that know no lists, the kind of list, the level, and the indents that hang the label
    // in front of the text.
    QByteArray listItem(const QTextBlock& b, const QTextList& list)
    {
        const bool bullet = isBullet(list);
        const int level = std::clamp(list.format().indent() - 1, 0, 8);
        QByteArray out = "{\\pntext\\f0 " + (bullet ? unicodeEscape(0x2022) : escapeText(list.itemText(b))) + "\\tab}";
        out += bullet ? "{\\*\\pn\\pnlvlblt\\pnf0\\pnindent0{\\pntxtb" + unicodeEscape(0x2022) + "}}"
                      : QByteArray("{\\*\\pn\\pnlvlbody\\pnf0\\pnindent0\\pnstart1\\pndec{\\pntxta.}}");
        if (level > 0) out += "\\ilvl" + number(level);
        out += "\\li" + number(360 * (level + 2)) + "\\fi-360";
        return out;
    }

    // \sl as common editors write it: "\sl276\slmult1" for 1.15 lines, "\sl-300" for exactly 20 px.
    QByteArray lineSpacing(const QTextBlockFormat& f)
    {
        const double height = f.lineHeight();
        switch (f.lineHeightType()) {
        case QTextBlockFormat::ProportionalHeight:
            if (height <= 0 || height == 100) return {};
            return "\\sl" + number(static_cast<int>(std::lround(height * 240.0 / 100.0))) + "\\slmult1";
        case QTextBlockFormat::MinimumHeight:
            return height > 0 ? "\\sl" + number(twips(height)) + "\\slmult0" : QByteArray();
        case QTextBlockFormat::FixedHeight:
            return height > 0 ? "\\sl-" + number(twips(height)) + "\\slmult0" : QByteArray();
        default:
            return {};
        }
    }

    QByteArray words(const QTextCharFormat& f)
    {
        QByteArray words;
        if (f.fontWeight() > QFont::Medium) words += "\\b";
        if (f.fontItalic()) words += "\\i";
        if (f.fontUnderline()) words += "\\ul";
        if (f.fontStrikeOut()) words += "\\strike";
        if (f.verticalAlignment() == QTextCharFormat::AlignSuperScript) words += "\\super";
        if (f.verticalAlignment() == QTextCharFormat::AlignSubScript) words += "\\sub";
        // Always named, so that what was written reads back to the same runs: a reader gives every
        // run a font, the default one if nothing else.
        const QStringList families = f.fontFamilies().toStringList();
        const bool named = !families.isEmpty() && !families.front().isEmpty();
        words += "\\f" + number(named ? fontIndex(families.front()) : 0);
        // A run without a size of its own shows at the document's default size, which RTF's
        // own default (12 pt) need not be.
        const double points = f.fontPointSize() > 0 ? f.fontPointSize() : doc_.defaultFont().pointSizeF();
        if (points > 0) words += "\\fs" + number(std::lround(points * 2));
        if (f.foreground().style() != Qt::NoBrush) words += "\\cf" + number(colorIndex(f.foreground().color()));
        if (f.background().style() != Qt::NoBrush) words += "\\highlight" + number(colorIndex(f.background().color()));
        if (!words.isEmpty()) words += ' ';
        return words;
    }

    // Every picture is written as PNG, whatever it was read from.
    void images(const QTextFragment& fragment, const QTextImageFormat& f)
    {
        const QImage image = imageOf(doc_, f);
        if (image.isNull()) return;
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        if (!image.save(&buffer, "PNG")) return;
        double w = f.width() > 0 ? f.width() : image.width();
        double h = f.height() > 0 ? f.height() : image.height();
        if (f.width() > 0 && f.height() <= 0) h = w * image.height() / image.width();
        if (f.height() > 0 && f.width() <= 0) w = h * image.width() / image.height();
        QByteArray pict = "{\\pict\\pngblip\\picw" + number(image.width()) + "\\pich" + number(image.height()) +
                          "\\picwgoal" + number(twips(w)) + "\\pichgoal" + number(twips(h)) + "\r\n";
        const QByteArray hex = png.toHex();
        for (qsizetype i = 0; i < hex.size(); i += 128) pict += hex.mid(i, 128) + "\r\n";
        pict += '}';
        const QByteArray group = '{' + words(f) + pict + '}';
        for (qsizetype i = 0; i < fragment.length(); ++i) body_ += group;
    }

    const QTextDocument& doc_;
    QStringList fonts_;
    QList<QRgb> colors_;
    const QString text_;  // the document's text, where a fragment's position is its place
    QByteArray body_;
    std::vector<Paragraph> paragraphs_;  // by block format index
    std::vector<Run> runs_;              // by character format index
};

}  // namespace

QByteArray writeRtf(const QTextDocument& doc)
{
    return Writer(doc).write();
}

}  // namespace corvada
