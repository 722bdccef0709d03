/*
 * Turns a rich-text document into paragraph HTML plus the pictures it uses. postBodyHtml hands the
 * document to a short-lived BodyWriter, which walks every block in order and writes one <p> per
 * block. blockStyle and charStyle turn block and run formats into inline CSS, runText escapes the
 * text of a run, and keptHref decides which runs stay links. Pictures are stored once per resource
 * name, and later uses point at the same file.
 */
#include "posts/export/posthtml.h"

#include <QFont>
#include <QHash>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextImageFormat>
#include <QUrl>

#include "platform/linksafety.h"
#include "posts/export/htmltext.h"

namespace corvada {
namespace {

// Fixed notation with one decimal, so 12.0 is written "12.0" and 3.14159 is written "3.1".
QString number(double value) { return QString::number(value, 'f', 1); }

QString blockStyle(const QTextBlockFormat& f) {
    QString style;
    // Only the horizontal bits count, and centre is tested before right and justify, so the first
    // match wins.
    const Qt::Alignment a = f.alignment() & Qt::AlignHorizontal_Mask;
    if (a & Qt::AlignHCenter) style += QLatin1String("text-align:center;");
    else if (a & Qt::AlignRight) style += QLatin1String("text-align:right;");
    else if (a & Qt::AlignJustify) style += QLatin1String("text-align:justify;");
    // Zero margins and indent are left out, so a plain paragraph ends up with no style attribute
    // at all.
    if (f.leftMargin() != 0) style += QLatin1String("margin-left:") + number(f.leftMargin()) + QLatin1String("px;");
    if (f.rightMargin() != 0) style += QLatin1String("margin-right:") + number(f.rightMargin()) + QLatin1String("px;");
    if (f.textIndent() != 0) style += QLatin1String("text-indent:") + number(f.textIndent()) + QLatin1String("px;");
    return style;
}

QString charStyle(const QTextCharFormat& f) {
    QString style;
    // Any weight from DemiBold up is written as plain bold; lighter weights add nothing.
    if (f.fontWeight() >= QFont::DemiBold) style += QLatin1String("font-weight:bold;");
    if (f.fontItalic()) style += QLatin1String("font-style:italic;");
    // Underline and strike-out share one declaration, so a run with both gets "text-decoration:
    // underline line-through;".
    if (f.fontUnderline() || f.fontStrikeOut()) {
        style += QLatin1String("text-decoration:");
        if (f.fontUnderline()) style += QLatin1String(" underline");
        if (f.fontStrikeOut()) style += QLatin1String(" line-through");
        style += u';';
    }
    if (f.verticalAlignment() == QTextCharFormat::AlignSuperScript) style += QLatin1String("vertical-align:super;");
    if (f.verticalAlignment() == QTextCharFormat::AlignSubScript) style += QLatin1String("vertical-align:sub;");
    // A colour is written only when the format itself sets a brush that paints, so runs without
    // their own colour stay unstyled.
    if (f.hasProperty(QTextFormat::ForegroundBrush) && f.foreground().style() != Qt::NoBrush)
        style += QLatin1String("color:") + f.foreground().color().name() + u';';
    if (f.hasProperty(QTextFormat::BackgroundBrush) && f.background().style() != Qt::NoBrush)
        style += QLatin1String("background-color:") + f.background().color().name() + u';';
    if (f.hasProperty(QTextFormat::FontPointSize) && f.fontPointSize() > 0)
        style += QLatin1String("font-size:") + number(f.fontPointSize()) + QLatin1String("pt;");
    // Only the first family is used, after filtering by cssFontFamily; a name that filters down to
    // nothing adds no declaration.
    const QStringList families = f.fontFamilies().toStringList();
    if (!families.isEmpty()) {
        const QString family = cssFontFamily(families.front());
        if (!family.isEmpty()) style += QLatin1String("font-family:'") + family + QLatin1String("';");
    }
    return style;
}

// Text of a run: escaped, with the reader's line breaks as <br/>.
QString runText(const QString& text) {
    // A run "a<LS>b" becomes "a<br/>b". Each piece is escaped on its own, so the inserted tags are
    // never escaped.
    const QStringList lines = text.split(QChar::LineSeparator);
    QString out;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (i > 0) out += QLatin1String("<br/>");
        out += htmlEscaped(lines[i]);
    }
    return out;
}

// The address written for a link, or "" when the run is no link we keep.
QString keptHref(const QTextCharFormat& f) {
    if (!f.isAnchor() || !isOpenableLink(f.anchorHref())) return {};
    // Strict parsing, and the encoded form is pure ASCII, so the attribute holds only
    // percent-encoded bytes before it is escaped.
    return QString::fromLatin1(QUrl(f.anchorHref(), QUrl::StrictMode).toEncoded());
}

class BodyWriter {
public:
    BodyWriter(const QTextDocument& doc, QString stem) : doc_(doc), stem_(std::move(stem)) {}

    // write moves body_ out, so each writer yields one body and must not be asked twice.
    PostBody write() {
        for (QTextBlock block = doc_.begin(); block.isValid(); block = block.next()) writeBlock(block);
        return std::move(body_);
    }

private:
    void writeBlock(const QTextBlock& block) {
        const QTextBlockFormat format = block.blockFormat();
        const QString style = blockStyle(format);
        // Each paragraph keeps its direction as the window shows it: the post's, else its text's.
        const Qt::LayoutDirection direction = format.layoutDirection();
        // An explicit direction is written as rtl or ltr; any other value leaves the choice to the
        // browser with auto.
        body_.html += QLatin1String("<p dir=\"") +
                      (direction == Qt::RightToLeft   ? QLatin1String("rtl")
                       : direction == Qt::LeftToRight ? QLatin1String("ltr")
                                                      : QLatin1String("auto")) +
                      u'"';
        body_.html += style.isEmpty() ? QStringLiteral(">") : QLatin1String(" style=\"") + style + QLatin1String("\">");
        // A block's length counts its closing separator, so a length of 1 means no text; the <br/>
        // keeps the empty paragraph one line high.
        if (block.length() <= 1) body_.html += QLatin1String("<br/>");  // an empty line stays a line
        // openHref is the link now open. Neighbouring fragments with the same address share one
        // <a>, and a change closes the old link before the new one opens.
        QString openHref;
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.isValid()) continue;
            const QTextCharFormat format = fragment.charFormat();
            const QString href = keptHref(format);
            if (href != openHref) {
                if (!openHref.isEmpty()) body_.html += QLatin1String("</a>");
                if (!href.isEmpty()) body_.html += QLatin1String("<a href=\"") + htmlEscaped(href) + QLatin1String("\">");
                openHref = href;
            }
            // Each character of an image fragment is one picture, so a fragment of length 2 writes
            // two <img>. Pictures sit inside any open link but get no span.
            if (format.isImageFormat()) {
                for (int i = 0; i < fragment.length(); ++i) writePicture(format.toImageFormat());
                continue;
            }
            const QString style = charStyle(format);
            const QString text = runText(fragment.text());
            body_.html += style.isEmpty() ? text
                                          : QLatin1String("<span style=\"") + style + QLatin1String("\">") + text +
                                                QLatin1String("</span>");
        }
        // The open link is closed here, so a link never runs across paragraphs.
        if (!openHref.isEmpty()) body_.html += QLatin1String("</a>");
        body_.html += QLatin1String("</p>\n");
    }

    void writePicture(const QTextImageFormat& f) {
        // A resource name seen before reuses its file, so a picture used twice is stored once.
        QString file = files_.value(f.name());
        if (file.isEmpty()) {
            const QImage image = doc_.resource(QTextDocument::ImageResource, QUrl(f.name())).value<QImage>();
            // An image that cannot be loaded becomes placeholder text and is not recorded, so a
            // later use of the same name tries to load it again.
            if (image.isNull()) {
                body_.html += QLatin1String("[picture]");
                return;
            }
            // Numbered by the pictures stored so far: with stem "post7", the first is post7-1.png
            // and the next distinct one is post7-2.png.
            file = stem_ + u'-' + QString::number(body_.pictures.size() + 1) + QLatin1String(".png");
            files_.insert(f.name(), file);
            body_.pictures.push_back({file, image});
        }
        body_.html += QLatin1String("<img src=\"") + htmlEscaped(file) + QLatin1String("\" alt=\"picture\"");
        // Sizes are rounded to whole pixels and left out when zero or unset.
        if (f.width() > 0) body_.html += QLatin1String(" width=\"") + QString::number(qRound(f.width())) + u'"';
        if (f.height() > 0) body_.html += QLatin1String(" height=\"") + QString::number(qRound(f.height())) + u'"';
        body_.html += QLatin1String("/>");
    }

    // A reference only: the document must outlive the writer, which postBodyHtml ensures by using
    // a temporary.
    const QTextDocument& doc_;
    const QString stem_;
    PostBody body_;
    QHash<QString, QString> files_;  // image resource name -> file written for it
};

}  // namespace

PostBody postBodyHtml(const QTextDocument& doc, const QString& pictureStem) {
    return BodyWriter(doc, pictureStem).write();
}

}  // namespace corvada
