/*
 * Keeps index.txt and its mark file in agreement. storedIndex trusts the mark only when
 * markedIndex finds the file size unchanged and the digest of the last five lines matching; that
 * check reads at most 256 KiB from the end of the file. Otherwise storedIndex reads the whole
 * file, counts its posts with wellFormedPostCount and rewrites the mark. storeWholeIndex and
 * applyIndexTail replace index.txt atomically and then rewrite the mark. They delete the mark
 * instead when the write failed or the text has no countable posts, so a later storedIndex does
 * not take a mark made for other text.
 */
#include "posts/storedindex.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <memory>

#include "storage/atomicfile.h"
#include "storage/textfile.h"

namespace corvada {
namespace {

// The end of the index is read to check the mark: far more than one post's five lines can be.
constexpr long long kEndWindow = 256 * 1024;
// A mark file larger than this is refused without being read.
constexpr long long kMaxMarkBytes = 256;

// Where the last `lines` lines of text begin (text ends with LF), or npos when it has fewer.
std::size_t lastLinesStart(std::string_view text, std::size_t lines) {
    // Requires non-empty text ending in LF. Example: "a\nb\nc\n" with 2 lines starts at the final
    // LF (5), steps to 3, then to 1, and returns 2, giving "b\nc\n".
    std::size_t end = text.size() - 1;  // the final LF
    for (; lines > 0; --lines) {
        // Reaching the start of the text with exactly one line still wanted means that line begins
        // at 0; if more are wanted, there are too few lines.
        if (end == 0) return lines == 1 ? 0 : std::string_view::npos;
        const std::size_t lf = text.rfind('\n', end - 1);
        if (lf == std::string_view::npos) return lines == 1 ? 0 : std::string_view::npos;
        end = lf;
    }
    return end + 1;
}

std::string lastPostDigest(std::string_view text) {
    // Callers pass text holding at least one whole post, so its last five lines are that post.
    return protocol::postDigest(text.substr(lastLinesStart(text, 5)));
}

// Whole five-line groups, every line ended by one LF.
bool wholeGroups(std::string_view posts) {
    if (posts.empty()) return true;
    if (posts.back() != '\n' || posts.find('\r') != std::string_view::npos) return false;
    // Example: 10 LFs make two posts.
    return std::count(posts.begin(), posts.end(), '\n') % 5 == 0;
}

std::string readRange(const std::string& path, long long from, long long count) {
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"),
                                                         std::fclose);
    // A missing file or a failed seek gives "", which callers reject by its size.
    if (!file || std::fseek(file.get(), long(from), SEEK_SET) != 0) return "";
    std::string bytes(std::size_t(count), '\0');
    // Shrunk to what was actually read, so a short read shows as a short result.
    bytes.resize(std::fread(bytes.data(), 1, bytes.size(), file.get()));
    return bytes;
}

struct Mark {
    long long bytes = -1;
    std::size_t posts = 0;
    std::string digest;
};

std::optional<Mark> readMark(const ForumFolder& folder) {
    if (fileSize(folder.indexMark()) > kMaxMarkBytes) return std::nullopt;
    const std::string text = readFileBytes(folder.indexMark());
    Mark mark;
    const char* at = text.data();
    const char* end = text.data() + text.size();
    auto bytes = std::from_chars(at, end, mark.bytes);
    // The mark reads "<bytes> <posts> <digest>\n", each number followed by exactly one space:
    // "1234 3 abc\n" gives 1234, 3 and "abc".
    if (bytes.ec != std::errc() || bytes.ptr == end || *bytes.ptr != ' ') return std::nullopt;
    auto posts = std::from_chars(bytes.ptr + 1, end, mark.posts);
    if (posts.ec != std::errc() || posts.ptr == end || *posts.ptr != ' ') return std::nullopt;
    mark.digest = std::string(posts.ptr + 1, end);
    if (!mark.digest.empty() && mark.digest.back() == '\n') mark.digest.pop_back();
    return mark;
}

void writeMark(const ForumFolder& folder, const StoredIndex& stored) {
    // Only a shortcut: without it the next refresh reads the whole index once.
    (void)replaceFileAtomically(folder.indexMark(), std::to_string(stored.bytes) + " " +
                                              std::to_string(stored.held.posts) + " " +
                                              stored.held.digest + "\n", 0600);
}

// The mark, when it still describes index.txt: same size and same last post.
std::optional<StoredIndex> markedIndex(const ForumFolder& folder, long long size) {
    auto mark = readMark(folder);
    // A mark with zero posts is never used, just as storedIndex refuses an index without posts.
    if (!mark || mark->bytes != size || mark->posts == 0) return std::nullopt;
    // Files under 256 KiB are read whole here.
    const long long window = std::min(size, kEndWindow);
    const std::string end = readRange(folder.indexFile(), size - window, window);
    // A short read, or a file not ending in LF, does not fit the mark.
    if (end.size() != std::size_t(window) || end.back() != '\n') return std::nullopt;
    // npos means the window holds fewer than five lines.
    const std::size_t start = lastLinesStart(end, 5);
    // A whole file of five lines would be a post without a header.
    if (start == std::string::npos || (start == 0 && window == size)) return std::nullopt;
    if (protocol::postDigest(std::string_view(end).substr(start)) != mark->digest)
        return std::nullopt;
    // The post count comes from the mark, so no lines are counted.
    return StoredIndex{{mark->posts, mark->digest}, size};
}

}  // namespace

std::optional<std::size_t> wellFormedPostCount(std::string_view text) {
    if (text.empty() || text.back() != '\n' || text.find('\r') != std::string_view::npos)
        return std::nullopt;
    const auto lines = std::size_t(std::count(text.begin(), text.end(), '\n'));
    // One header line plus five per post: 11 lines give 2 posts, and 1 line gives 0. Text ending
    // in LF has at least one line, so lines - 1 cannot wrap.
    if ((lines - 1) % 5 != 0) return std::nullopt;
    return (lines - 1) / 5;
}

std::optional<StoredIndex> storedIndex(const ForumFolder& folder) {
    const long long size = fileSize(folder.indexFile());
    // A missing or empty index gives nullopt.
    if (size <= 0) return std::nullopt;
    if (auto marked = markedIndex(folder, size)) return marked;
    bool read = false;
    const std::string text = readFileBytes(folder.indexFile(), &read);
    const auto posts = read ? wellFormedPostCount(text) : std::nullopt;
    // A header-only index gets no StoredIndex and no mark.
    if (!posts || *posts == 0) return std::nullopt;
    StoredIndex stored{{*posts, lastPostDigest(text)}, (long long)text.size()};
    // Rebuilt so the next call can skip the full read; a failure to write it is ignored.
    writeMark(folder, stored);
    return stored;
}

Status storeWholeIndex(const ForumFolder& folder, const std::string& text) {
    Status written = replaceFileAtomically(folder.indexFile(), text, 0600);
    // The mark is written only after a successful write; otherwise it is deleted.
    const auto posts = written.ok() ? wellFormedPostCount(text) : std::nullopt;
    if (posts && *posts > 0)
        writeMark(folder, {{*posts, lastPostDigest(text)}, (long long)text.size()});
    else
        deleteFile(folder.indexMark());
    return written;
}

std::optional<TailApplied> applyIndexTail(const ForumFolder& folder, const StoredIndex& stored,
                                          std::string_view answer) {
    const std::size_t headerEnd = answer.find('\n');
    // An answer without even a header line is no tail.
    if (headerEnd == std::string_view::npos) return std::nullopt;
    const std::string_view header = answer.substr(0, headerEnd + 1);
    const std::string_view posts = answer.substr(headerEnd + 1);
    if (header.find('\r') != std::string_view::npos || !wholeGroups(posts)) return std::nullopt;
    // index.txt changed size since stored was read, so it is left untouched.
    if (fileSize(folder.indexFile()) != stored.bytes) return std::nullopt;

    if (posts.empty()) {
        const std::string start = readRange(folder.indexFile(), 0, std::min<long long>(stored.bytes, 4096));
        // A tail with no posts and the same header changes nothing: changed stays false. Only the
        // first 4096 bytes are compared, so a longer header falls through to a rewrite.
        if (start.substr(0, start.find('\n') + 1) == header) return TailApplied{};
    }
    bool read = false;
    const std::string old = readFileBytes(folder.indexFile(), &read);
    // The size is checked again after the full read, in case the file changed in between.
    if (!read || (long long)old.size() != stored.bytes) return std::nullopt;
    const std::size_t oldHeaderEnd = old.find('\n') + 1;

    TailApplied applied;
    applied.changed = true;
    applied.index.reserve(header.size() + old.size() - oldHeaderEnd + posts.size());
    // The answer's header replaces the old one, the old posts follow, and the new posts come last.
    applied.index.append(header).append(old, oldHeaderEnd).append(posts);
    applied.newPostLines = std::string(posts);
    Status written = replaceFileAtomically(folder.indexFile(), applied.index, 0600);
    if (written.ok()) {
        // Example: 10 LFs in the tail add 2 posts. The mark takes the last new post's digest, or
        // keeps the old one when nothing was added.
        const std::size_t added = std::size_t(std::count(posts.begin(), posts.end(), '\n')) / 5;
        writeMark(folder, {{stored.held.posts + added,
                            posts.empty() ? stored.held.digest : lastPostDigest(posts)},
                           (long long)applied.index.size()});
    } else {
        // Still reported as changed, with the new text in index; the error goes to writeError and
        // the mark is dropped.
        deleteFile(folder.indexMark());
        applied.writeError = written.error();
    }
    return applied;
}

}  // namespace corvada
