/*
 * Converts snippets marked with kMatchStart and kMatchEnd into highlighted HTML or one bracketed
 * line, and builds such marked snippets from plain text for substring matches. substringSnippet
 * picks the earliest term found and passes its position to snippetAround, which cuts a window
 * around it.
 */
#include "search/snippettext.h"

#include <algorithm>

#include "search/searchindex.h"

namespace corvada {

QString snippetHtml(const std::string& snippet) {
    // Escaping comes first, so the tags put in for the marks stay live while the document's own
    // text stays escaped.
    QString html = QString::fromStdString(snippet).toHtmlEscaped();
    // Dark letters on the yellow mark whatever the palette's text colour, so a match stays
    // readable on a dark desktop.
    html.replace(QChar(kMatchStart), QStringLiteral("<b style=\"background-color:#ffe45c;color:#000000\">"));
    html.replace(QChar(kMatchEnd), QStringLiteral("</b>"));
    return html;
}

std::string snippetLine(const std::string& snippet) {
    std::string line = snippet;
    for (char& c : line) {
        if (c == kMatchStart) c = '[';
        else if (c == kMatchEnd) c = ']';
        else if (c == '\t' || c == '\n' || c == '\r') c = ' ';
    }
    return line;
}

std::string snippetAround(const QString& text, qsizetype at, qsizetype length, int width) {
    // No term was found, so the snippet is the start of the text with its whitespace collapsed.
    if (at < 0) return text.left(width).simplified().toStdString();
    // Centres the match: at=100, length=10, width=60 gives from=75 and to=135.
    const qsizetype from = std::max<qsizetype>(0, at - (width - length) / 2);
    const qsizetype to = std::min(text.size(), from + std::max<qsizetype>(width, length));
    QString out = from > 0 ? QStringLiteral("…") : QString();
    out += text.mid(from, at - from) + QChar(kMatchStart) + text.mid(at, length) + QChar(kMatchEnd) +
           text.mid(at + length, to - at - length);
    if (to < text.size()) out += QStringLiteral("…");
    for (QChar& c : out)
        if (c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QLatin1Char('\t')) c = QLatin1Char(' ');
    return out.toStdString();
}

std::string substringSnippet(const QString& text, const std::vector<QString>& terms, int width) {
    qsizetype at = -1;
    qsizetype length = 0;
    for (const QString& term : terms) {
        const qsizetype found = text.indexOf(term);
        // The earliest position wins; on a tie the term listed first is kept.
        if (found >= 0 && (at < 0 || found < at)) {
            at = found;
            length = term.size();
        }
    }
    return snippetAround(text, at, length, width);
}

}  // namespace corvada
