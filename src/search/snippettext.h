#pragma once
// A result's snippet as the window and corvadactl show it.
#include <string>
#include <vector>

#include <QString>

namespace corvada {

// HTML with the matched words highlighted; everything else escaped.
QString snippetHtml(const std::string& snippet);

// One line of plain text with the matched words in [brackets]: tabs and line ends become spaces.
std::string snippetLine(const std::string& snippet);

// A snippet of about width letters of text around the length letters at `at`, marked as the
// index marks its matches; the start of text, unmarked, when at is -1.
std::string snippetAround(const QString& text, qsizetype at, qsizetype length, int width);

// A snippet around the first of terms found in text: for substring matches (CJK), which FTS5
// cannot mark.
std::string substringSnippet(const QString& text, const std::vector<QString>& terms, int width);

}  // namespace corvada
