#include "search/snippettext.h"

#include "search/searchindex.h"

namespace corvada {

QString snippetHtml(const std::string& snippet) {
    QString html = QString::fromStdString(snippet).toHtmlEscaped();
    html.replace(QChar(kMatchStart), QStringLiteral("<b style=\"background-color:#ffe45c\">"));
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

}  // namespace corvada
