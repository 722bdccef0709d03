#pragma once
// The stored index (index.txt) as the start of the next answer: what a refresh or a
// registration tells the service it holds, and completing the stored index with an answer that
// carries only the later posts. index.txt always stays byte for byte what a whole answer would
// have been. A small mark file beside it (indexmark.txt) keeps its size, post count and last
// post's digest, so asking costs no read of the whole index; the mark is checked against the
// index's size and last post, and rebuilt from the index when it does not fit. No widgets.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "protocol/indextail.h"
#include "storage/programfolder.h"
#include "storage/status.h"

namespace corvada {

struct StoredIndex {
    protocol::HeldIndex held;
    long long bytes = 0;  // the size of index.txt when it was read
};

// What index.txt holds, when it is exactly as the service writes an index (a header line, then
// whole five-line groups, every line ended by a single LF) with at least one post; nullopt
// otherwise (the service is then asked for the whole index).
std::optional<StoredIndex> storedIndex(const ForumFolder& folder);

// Stores a whole index answer as index.txt, with its mark.
Status storeWholeIndex(const ForumFolder& folder, const std::string& text);

struct TailApplied {
    bool changed = false;      // false: the answer changed nothing and index.txt was left alone
    std::string index;         // the whole new index text when changed, else ""
    std::string newPostLines;  // the posts after the held ones, five lines each
    std::string writeError;    // "" when index.txt was written (or did not need to be)
};

// Completes index.txt with an answer that holds the header and the posts after stored.held;
// nullopt, with index.txt untouched, when the answer is not such a tail or index.txt changed
// since stored was read.
std::optional<TailApplied> applyIndexTail(const ForumFolder& folder, const StoredIndex& stored,
                                          std::string_view answer);

// Whether text is a header line and whole five-line groups, each line ended by one LF, and
// how many posts it holds.
std::optional<std::size_t> wellFormedPostCount(std::string_view text);

}  // namespace corvada
