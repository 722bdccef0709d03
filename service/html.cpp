/*
 * Builds the service's HTML as strings. htmlEscape turns the five markup-significant characters
 * into entities. htmlPage and card escape the titles and headings they are given, but never the
 * markup passed to them.
 */
#include "service/html.h"

#include "service/stylesheet.h"

namespace corvada::service {

std::string htmlEscape(const std::string& text) {
    std::string out;
    // The input size is the least the output can take; each escape grows the string further.
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&#39;"; break;
        default: out += c;
        }
    }
    return out;
}

std::string htmlPage(const std::string& title, const std::string& bodyMarkup) {
    return "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">"
           "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
           "<title>" + htmlEscape(title) + "</title>"
           "<link rel=\"stylesheet\" href=\"" + kStylesheetPath + "\"></head>\n"
           "<body>\n<header class=\"masthead\"><p>Corvada</p></header>\n<main>\n<h1>" +
           htmlEscape(title) + "</h1>\n" + bodyMarkup + "\n</main>\n</body></html>\n";
}

std::string card(const std::string& heading, const std::string& markup) {
    // An empty heading gives a plain div, so no empty h2 is written.
    if (heading.empty()) return "<div class=\"card\">\n" + markup + "\n</div>\n";
    return "<section class=\"card\">\n<h2>" + htmlEscape(heading) + "</h2>\n" + markup +
           "\n</section>\n";
}

}  // namespace corvada::service
