#pragma once
// A result's snippet as the window and corvadactl show it.
#include <string>

#include <QString>

namespace corvada {

// HTML with the matched words highlighted; everything else escaped.
QString snippetHtml(const std::string& snippet);

// One line of plain text with the matched words in [brackets]: tabs and line ends become spaces.
std::string snippetLine(const std::string& snippet);

}  // namespace corvada
