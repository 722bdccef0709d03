#pragma once
// Small helpers for the service's HTML pages.
#include <string>

namespace corvada::service {

// Escapes &, <, >, " and ' so outside text can sit in element content and attribute values.
std::string htmlEscape(const std::string& text);

// A complete HTML document with the given title and body markup.
std::string htmlPage(const std::string& title, const std::string& bodyMarkup);

}  // namespace corvada::service
