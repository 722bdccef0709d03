#include "service/html.h"

namespace corvada::service {

std::string htmlEscape(const std::string& text) {
    std::string out;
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
    return "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\"><title>" +
           htmlEscape(title) + "</title></head>\n<body>\n<h1>" + htmlEscape(title) + "</h1>\n" +
           bodyMarkup + "\n</body></html>\n";
}

}  // namespace corvada::service
