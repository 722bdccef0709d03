#pragma once
// What a member types into the search box, turned into what the full-text index understands.
#include <string>
#include <vector>

#include <QString>

namespace corvada {

// True for a letter of a script written without spaces between words (Chinese, Japanese, Korean),
// which the index finds by substring rather than by word.
bool isCjk(char32_t c);
bool hasCjk(const QString& text);

// The runs of CJK letters in text, one per line: what the substring index holds of a document.
QString cjkRuns(const QString& text);

// A member's query. Words are found wherever they occur, in any order; "quoted words" only next to
// each other; a word ending in * finds every word it begins. Letter case and accents are ignored.
// Terms with CJK letters are matched as substrings of the document's CJK text.
struct IndexQuery {
    std::string wordsMatch;           // FTS5 query over the words index; empty: none
    std::vector<QString> cjkTerms;    // substrings that must all occur in the CJK text
    bool empty() const { return wordsMatch.empty() && cjkTerms.empty(); }
};

IndexQuery parseIndexQuery(const QString& text);

}  // namespace corvada
