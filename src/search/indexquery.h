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

// One word or "quoted phrase" of a query: what a document must hold for it. The words index holds
// no CJK letters, so a term that mixes them with others ("第3章", "Qt6で") is matched in two parts:
// the rest through the words index, each run of CJK letters as a substring of the CJK text.
struct QueryTerm {
    std::string words;         // FTS5 phrase over the words index (" *" after it: a prefix); "" none
    std::vector<QString> cjk;  // substrings that must all occur in the CJK text
    bool operator==(const QueryTerm&) const = default;
};

// A member's query. Words are found wherever they occur, in any order; "quoted words" only next to
// each other; a word ending in * finds every word it begins; "a OR b" either; "-word" and
// "NOT word" leave out the documents that hold it. Letter case and accents are ignored.
struct IndexQuery {
    // A document matches when each group has a term it holds, and it holds no excluded term.
    std::vector<std::vector<QueryTerm>> groups;
    std::vector<QueryTerm> excluded;

    // Nothing to find: no group (a query of exclusions alone finds nothing).
    bool empty() const { return groups.empty(); }
    // The part the words index answers alone, as one FTS5 expression: the words of every group of
    // one term, every OR group of words only, and the excluded words-only terms. "" when no group
    // has words (NOT needs something to leave things out of).
    std::string wordsMatch() const;
};

IndexQuery parseIndexQuery(const QString& text);

}  // namespace corvada
