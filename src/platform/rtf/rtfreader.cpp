#include "platform/rtf/rtf.h"

#include "platform/rtf/rtfcodepage.h"
#include "platform/rtf/rtfdocumentsink.h"
#include "platform/rtf/rtfparser.h"

#include <QStringDecoder>
#include <QTextDocument>

#include <vector>

namespace corvada {
namespace {

using rtf::CharProps;
using rtf::ParaProps;
using rtf::Picture;

bool isRtf(const QByteArray& bytes) { return bytes.startsWith("{\\rtf"); }

std::string_view view(const QByteArray& bytes)
{
    return std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

// Plain text is normally UTF-8; older files in the Western code page are shown as such.
QString plainText(const QByteArray& bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8.decode(bytes);
    if (!utf8.hasError()) {
        // Control characters never show, as in RTF; tabs and line ends stay.
        QString shown;
        shown.reserve(text.size());
        for (const QChar c : text) {
            const char16_t u = c.unicode();
            const bool control = (u < 0x20 && u != u'\t' && u != u'\n' && u != u'\r') || (u >= 0x7F && u < 0xA0);
            if (!control) shown += QChar(rtf::documentSafe(u));
        }
        return shown;
    }
    // The decoder drops control characters, so the line ends are kept here.
    rtf::CodePageDecoder decoder;
    QString out;
    std::string_view rest = view(bytes);
    while (!rest.empty()) {
        const std::size_t end = std::min(rest.find_first_of("\r\n"), rest.size());
        out += decoder.decode(rest.substr(0, end), 1252);
        if (end < rest.size()) out += QChar::fromLatin1(rest[end]);
        rest.remove_prefix(std::min(end + 1, rest.size()));
    }
    return out;
}

// Plain text as a document shows it: every kind of line end becomes "\n", no-break spaces
// become blanks (as QTextDocument::toPlainText() gives them).
QString asShown(QString text)
{
    text.replace(u"\r\n"_qs, u"\n"_qs);
    for (QChar& c : text) {
        if (c == u'\r' || c == QChar::LineSeparator || c == QChar::ParagraphSeparator) c = u'\n';
        else if (c == QChar::Nbsp) c = u' ';
    }
    return text;
}

// Collects the text as QTextDocument::toPlainText() would give it for the same document (once
// shownText() has turned line breaks and no-break spaces into what that gives).
class TextSink : public rtf::Sink {
public:
    explicit TextSink(qsizetype expected) { out_.reserve(static_cast<std::size_t>(expected)); }

    bool usesFormatting() const override { return false; }
    // Runs are a few characters each: a plain buffer takes them with the least ceremony.
    void text(const QString& text, const CharProps&) override
    {
        const auto* begin = reinterpret_cast<const char16_t*>(text.constData());
        out_.insert(out_.end(), begin, begin + text.size());
    }
    void picture(const Picture& picture, const CharProps& props) override
    {
        if (!picture.shown) text(rtf::picturePlaceholder(picture.size), props);
    }
    void paragraphEnd(const ParaProps&) override { out_.push_back(u'\n'); }
    void documentEnd(const ParaProps&) override {}

    // Line breaks and no-break spaces as toPlainText() gives them.
    QString shownText() const
    {
        QString text(reinterpret_cast<const QChar*>(out_.data()), static_cast<qsizetype>(out_.size()));
        text.replace(QChar::LineSeparator, u'\n');
        text.replace(QChar::Nbsp, u' ');
        return text;
    }

private:
    std::vector<char16_t> out_;
};

}  // namespace

RtfReadResult readRtf(const QByteArray& bytes, QTextDocument* doc, QColor linkColour)
{
    RtfReadResult result;
    if (doc == nullptr) return result;
    // Loading is not an edit the user could undo.
    const bool undo = doc->isUndoRedoEnabled();
    doc->setUndoRedoEnabled(false);
    doc->clear();
    if (!isRtf(bytes)) {
        doc->setPlainText(plainText(bytes));
    } else {
        result.wasRtf = true;
        rtf::DocumentSink sink(doc, linkColour.rgb() & 0xFFFFFFu);
        rtf::Parser parser(sink);
        result.warning = parser.parse(view(bytes));
    }
    doc->setUndoRedoEnabled(undo);
    return result;
}

QString rtfVisibleText(const QByteArray& bytes)
{
    if (!isRtf(bytes)) return asShown(plainText(bytes));
    TextSink sink(bytes.size());  // the text is rarely longer than its RTF
    rtf::Parser parser(sink);
    parser.parse(view(bytes));
    return sink.shownText();
}

}  // namespace corvada
