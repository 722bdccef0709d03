#pragma once
// Small helpers for the service's HTML pages.
#include <string>

namespace corvada::service {

// Escapes &, <, >, " and ' so outside text can sit in element content and attribute values.
std::string htmlEscape(const std::string& text);

// A complete HTML document: the service's masthead, the title as the page's heading, then
// the body markup. It links the service's own stylesheet and nothing else.
std::string htmlPage(const std::string& title, const std::string& bodyMarkup);

// One panel of a page: a section with an h2 heading (none when empty) around the markup.
std::string card(const std::string& heading, const std::string& markup);

}  // namespace corvada::service
