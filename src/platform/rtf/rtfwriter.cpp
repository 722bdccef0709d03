#include "platform/rtf/rtf.h"

#include <QBuffer>
#include <QHash>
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

// Text as RTF, appended to out: the three special characters escaped, everything beyond ASCII
// as a signed \uN with "?" for readers that do not know Unicode. Runs of plain ASCII are copied
// in one piece.
void appendEscaped(QByteArray& out, QStringView text)
{
    const char16_t* p = reinterpret_cast<const char16_t*>(text.constData());
    const char16_t* const end = p + text.size();
    char plain[256];
    int n = 0;
    auto flush = [&] {
        out.append(plain, n);
        n = 0;
    };
    for (; p != end; ++p) {
        const char16_t u = *p;
        if (u >= 0x20 && u < 0x80 && u != u'\\' && u != u'{' && u != u'}') {
            plain[n++] = static_cast<char>(u);
            if (n == static_cast<int>(sizeof plain)) flush();
            continue;
        }
        flush();
        switch (u) {
        case u'\\': out += "\\\\"; continue;
        case u'{': out += "\\{"; continue;
        case u'}': out += "\\}"; continue;
        case u'\t': out += "\\tab "; continue;
        case u'\n':
        case 0x2028: out += "\\line "; continue;
        case 0x00A0: out += "\\~"; continue;
        case 0x2011: out += "\\_"; continue;
        case 0xFFFC: continue;  // an object (picture) is written on its own
        default: break;
        }
        if (u < 0x20) continue;
        appendUnicodeEscape(out, u);
    }
    flush();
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
    explicit Writer(const QTextDocument& doc) : doc_(doc)
    {
        fonts_ << doc.defaultFont().family();
        body_.reserve(doc.characterCount() + doc.characterCount() / 4 + 1024);
    }

    QByteArray write()
    {
        for (QTextBlock b = doc_.begin(); b.isValid(); b = b.next()) block(b);
        return header() + body_ + "}";
    }

private:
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

    void block(const QTextBlock& b)
    {
        const QTextBlockFormat f = b.blockFormat();
        body_ += "\\pard";
        const Qt::Alignment a = f.alignment() & Qt::AlignHorizontal_Mask;
        if (a & Qt::AlignHCenter) body_ += "\\qc";
        else if (a & Qt::AlignJustify) body_ += "\\qj";
        else if (a & Qt::AlignRight) body_ += "\\qr";
        if (f.layoutDirection() == Qt::RightToLeft) body_ += "\\rtlpar";
        else if (f.layoutDirection() == Qt::LeftToRight) body_ += "\\ltrpar";
        const QTextList* list = b.textList();
        if (list != nullptr) {
            body_ += listItem(b, *list);
        } else {
            const double left = f.leftMargin() + f.indent() * doc_.indentWidth();
            if (left != 0) body_ += "\\li" + number(twips(left));
            if (f.textIndent() != 0) body_ += "\\fi" + number(twips(f.textIndent()));
        }
        if (f.rightMargin() != 0) body_ += "\\ri" + number(twips(f.rightMargin()));
        if (f.topMargin() > 0) body_ += "\\sb" + number(twips(f.topMargin()));
        if (f.bottomMargin() > 0) body_ += "\\sa" + number(twips(f.bottomMargin()));
        body_ += lineSpacing(f);
        body_ += ' ';

        QString openLink;
        const QString text = b.text();
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat cf = fragment.charFormat();
            const QString href = cf.isAnchor() ? cf.anchorHref() : QString();
            if (href != openLink) {
                if (!openLink.isEmpty()) body_ += "}}}";
                if (!href.isEmpty())
                    body_ += "{\\field{\\*\\fldinst{HYPERLINK " + fieldArgument(href) + "}}{\\fldrslt{";
                openLink = href;
            }
            if (cf.isImageFormat()) images(fragment, cf.toImageFormat());
            else run(QStringView(text).mid(fragment.position() - b.position(), fragment.length()), cf,
                     fragment.charFormatIndex());
        }
        if (!openLink.isEmpty()) body_ += "}}}";
        body_ += "\\par\r\n";
    }

    // A list item in the paragraph-numbering form every RTF editor reads: the label as text for
    // readers that know no lists, the kind of list, the level, and the indents that hang the label
    // in front of the text.
    QByteArray listItem(const QTextBlock& b, const QTextList& list)
    {
        const QTextListFormat::Style style = list.format().style();
        const bool bullet = style == QTextListFormat::ListDisc || style == QTextListFormat::ListCircle ||
                            style == QTextListFormat::ListSquare;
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

    void run(QStringView text, const QTextCharFormat& f, int formatIndex)
    {
        body_ += '{';
        // A document has a handful of formats: the control words of each are made once.
        auto known = wordsOfFormat_.constFind(formatIndex);
        if (known == wordsOfFormat_.cend()) known = wordsOfFormat_.insert(formatIndex, words(f));
        body_ += *known;
        appendEscaped(body_, text);
        body_ += '}';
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
    QByteArray body_;
    QHash<int, QByteArray> wordsOfFormat_;
};

}  // namespace

QByteArray writeRtf(const QTextDocument& doc)
{
    return Writer(doc).write();
}

}  // namespace corvada
