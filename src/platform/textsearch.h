#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <QString>

namespace corvada {

struct TextSearchOptions {
    bool caseSensitive = false;      // off: letter case is ignored
    bool regularExpression = false;  // on: the text is a Perl/ECMAScript-style pattern
};

// A search text prepared once and matched against many documents. The text is only ever
// matched in this process; it never reaches a command line.
class TextMatcher {
public:
    TextMatcher(const std::string& text, TextSearchOptions options);
    ~TextMatcher();
    // Another matcher for the same text, for use on another thread.
    std::unique_ptr<TextMatcher> copy() const;
    TextMatcher(const TextMatcher&) = delete;
    TextMatcher& operator=(const TextMatcher&) = delete;

    // False for an empty text or a malformed pattern: such a search finds nothing.
    bool valid() const;
    // The raw bytes of a file. Without letter case only ASCII letters are folded here, as the
    // bytes have no known encoding; ^ and $ match at line ends.
    bool matchesBytes(std::string_view bytes) const;
    // Decoded text (for example the visible text of a document), with full Unicode folding.
    bool matchesText(const QString& text) const;
    // Where the text first matches in text: offset and length in UTF-16 units; none without a match.
    std::optional<std::pair<qsizetype, qsizetype>> findInText(const QString& text) const;

private:
    struct Impl;
    std::unique_ptr<Impl> d_;
};

// Names (not paths) of the regular files directly in folder whose name ends in ".rtf", sorted
// by byte value. A missing folder gives an empty list.
std::vector<std::string> listRtfFiles(const std::string& folder);

// Names of the ".rtf" files of folder (sorted) whose bytes match; a file that does not match
// raw is still listed when alsoMatches(bytes, matcher) says so. Unreadable files are skipped.
// The files are shared out among several threads, each with its own copy of the matcher (the
// one alsoMatches is given), so alsoMatches must be safe to call from several threads at once.
using AlsoMatches = std::function<bool(std::string_view bytes, const TextMatcher& matcher)>;
std::vector<std::string> searchRtfFiles(const std::string& folder, const TextMatcher& matcher,
                                        const AlsoMatches& alsoMatches = {});

}  // namespace corvada
