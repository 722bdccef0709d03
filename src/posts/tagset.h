#pragma once
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace corvada {

// Tags match and sort with ASCII letters compared regardless of case; other bytes compare as
// they are (tags are UTF-8 and are never case-folded beyond ASCII).
bool tagEqualsIgnoringCase(std::string_view a, std::string_view b);
bool tagLessIgnoringCase(std::string_view a, std::string_view b);

// Items of a tag line split at ",", empty items dropped. With trimItems each item is trimmed and
// items that trim to nothing are dropped too (how a load reads a line); without it items keep
// their blanks (how showing and filtering compare them).
std::vector<std::string_view> splitTagItems(std::string_view tags, bool trimItems);

// Where a tag goes in a list kept sorted ignoring case: the first position whose entry sorts
// after it.
template <class List, class TextOf>
int sortedTagPosition(const List& list, int count, std::string_view tag, TextOf textOf) {
    int lo = 0, hi = count;
    while (lo < hi) {
        int mid = lo + (hi - lo) / 2;
        if (tagLessIgnoringCase(tag, textOf(list, mid)))
            hi = mid;
        else
            lo = mid + 1;
    }
    return lo;
}

// The distinct tags of a forum, first spelling wins, kept sorted ignoring case.
class TagSet {
public:
    // False when an entry equal to tag (case ignored) is already there.
    bool add(std::string_view tag);
    bool contains(std::string_view tag) const { return tags_.count(tag) != 0; }
    std::vector<std::string> sorted() const { return {tags_.begin(), tags_.end()}; }

private:
    struct Less {
        using is_transparent = void;
        bool operator()(std::string_view a, std::string_view b) const {
            return tagLessIgnoringCase(a, b);
        }
    };
    std::set<std::string, Less> tags_;
};

// The tag text sent with a new post: each tag followed by ",".
std::string tagText(const std::vector<std::string>& selectedTags);

}  // namespace corvada
