// The forum index the service sends (header line, then five lines per post, titles and tags
// possibly sealed). Properties: every complete five-line group is one post of a full load;
// authors come trimmed and no field holds a line break; the tags are distinct and sorted
// ignoring case; a filter load on one of those tags lists a non-empty subsequence of the
// full load's posts, each carrying the tag; a sealed field opens to what was sealed; the
// lines after the header read as a tail give the full load's posts; a text the client would
// complete with a tail holds exactly as many posts as the full load. Threads: no reserved item
// is listed as a tag; every post is listed once; a reply's parent is the first earlier listing
// of the id its tags name, one level up; threading a tail gives what threading the whole does.
#include <climits>

#include "fuzzpassphrase.h"
#include "fuzzsupport.h"
#include "posts/forumindex.h"
#include "posts/replytag.h"
#include "posts/storedindex.h"
#include "posts/tagset.h"
#include "posts/threads.h"
#include "storage/sealed.h"

using namespace corvada;
using namespace corvada::fuzz;

namespace {

bool hasLineBreak(const std::string& s) { return s.find_first_of("\r\n") != std::string::npos; }

// The header's second field as a plain 32-bit decimal integer (an optional sign, then digits,
// blanks around it ignored), or 0.
int32_t expectedOffset(std::string_view line) {
    const std::size_t comma = line.find(',');
    if (comma == std::string_view::npos) return 0;
    std::string_view field = line.substr(comma + 1);
    field = field.substr(0, field.find(','));
    while (!field.empty() && static_cast<unsigned char>(field.front()) <= 32) field.remove_prefix(1);
    while (!field.empty() && static_cast<unsigned char>(field.back()) <= 32) field.remove_suffix(1);
    const bool negative = !field.empty() && field.front() == '-';
    if (!field.empty() && (field.front() == '-' || field.front() == '+')) field.remove_prefix(1);
    if (field.empty()) return 0;
    long long value = 0;
    for (char c : field) {
        if (c < '0' || c > '9') return 0;
        value = value * 10 + (c - '0');
        if (value > 1LL << 32) return 0;
    }
    if (negative) value = -value;
    if (value < INT32_MIN || value > INT32_MAX) return 0;
    return static_cast<int32_t>(value);
}

bool samePost(const TMyRec& a, const TMyRec& b) {
    return a.author == b.author && a.tags == b.tags && a.title == b.title && a.cid == b.cid &&
           a.timestamp == b.timestamp;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text = bytesOf(data, size);
    const auto lines = splitIndexLines(text);
    const LoadedIndex full = readIndex(text, kPassphrase, nullptr);
    FUZZ_CHECK(full.hasHeader == !lines.empty(), "header presence");
    if (lines.empty()) return 0;
    FUZZ_CHECK(full.posts.size() == (lines.size() - 1) / 5,
               std::to_string(full.posts.size()) + " posts from " + std::to_string(lines.size()) +
                   " lines");
    const IndexHeader header = parseIndexHeader(lines[0]);
    FUZZ_CHECK(full.header.balance == header.balance && full.header.timeOffset == header.timeOffset,
               "header differs from its line");
    FUZZ_CHECK(header.timeOffset == expectedOffset(lines[0]),
               "offset " + std::to_string(header.timeOffset) + " read from " + printable(lines[0]));

    for (const TMyRec& post : full.posts) {
        FUZZ_CHECK(!hasLineBreak(post.author) && !hasLineBreak(post.cid) &&
                       !hasLineBreak(post.timestamp),
                   "a line break inside a field");
        FUZZ_CHECK(post.author.empty() || (static_cast<unsigned char>(post.author.front()) > 32 &&
                                           static_cast<unsigned char>(post.author.back()) > 32),
                   "author not trimmed: " + printable(post.author));
        FUZZ_CHECK(!post.ignored, "a fresh load marks a post ignored");
    }
    for (std::size_t i = 1; i < full.tags.size(); ++i)
        FUZZ_CHECK(tagLessIgnoringCase(full.tags[i - 1], full.tags[i]),
                   "tags not distinct and sorted: " + printable(full.tags[i - 1]) + " / " +
                       printable(full.tags[i]));

    if (!full.tags.empty()) {
        const std::vector<std::string> selected{full.tags[full.tags.size() / 2]};
        const LoadedIndex filtered = readIndex(text, kPassphrase, &selected);
        FUZZ_CHECK(!filtered.posts.empty(), "no post carries the tag " + printable(selected[0]));
        FUZZ_CHECK(filtered.tags.empty(), "a filter load gathered tags");
        std::size_t next = 0;
        for (const TMyRec& post : filtered.posts) {
            bool carries = false;
            for (auto item : splitTagItems(post.tags, true))
                carries = carries || tagEqualsIgnoringCase(item, selected[0]);
            FUZZ_CHECK(carries, "a filtered post lacks the tag: " + printable(post.tags));
            while (next < full.posts.size() && !samePost(full.posts[next], post)) ++next;
            FUZZ_CHECK(next < full.posts.size(), "a filtered post is not in the full load");
            ++next;
        }
    }

    const std::size_t headerEnd = text.find_first_of("\r\n");
    std::string_view afterHeader;
    if (headerEnd != std::string::npos) {
        const std::size_t skip = text.compare(headerEnd, 2, "\r\n") == 0 ? 2 : 1;
        afterHeader = std::string_view(text).substr(headerEnd + skip);
    }
    const std::vector<TMyRec> tail = parseIndexTail(afterHeader, kPassphrase);
    FUZZ_CHECK(tail.size() == full.posts.size(), "the tail reads another number of posts");
    for (std::size_t i = 0; i < tail.size(); ++i)
        FUZZ_CHECK(samePost(tail[i], full.posts[i]), "the tail reads another post");
    if (const auto posts = wellFormedPostCount(text))
        FUZZ_CHECK(*posts == full.posts.size(), "a well-formed index counts other posts");

    for (const std::string& tag : full.tags) FUZZ_CHECK(!isReservedTagItem(tag), "a reserved item listed as a tag");
    Threads threads;
    threads.build(full.posts);
    const std::vector<Threads::Row> rows = threads.rows();
    FUZZ_CHECK(rows.size() == full.posts.size(), "the threads list another number of posts");
    std::vector<bool> listed(full.posts.size());
    for (const Threads::Row& row : rows) {
        FUZZ_CHECK(!listed[row.pos], "a post listed twice in the threads");
        listed[row.pos] = true;
    }
    for (std::size_t pos = 0; pos < full.posts.size(); ++pos) {
        const int parent = threads.parentOf(pos);
        if (parent == Threads::kNone) {
            FUZZ_CHECK(threads.depthOf(pos) == 0, "a post without parent below another");
            continue;
        }
        const std::string_view named = replyParentCid(full.posts[pos].tags);
        FUZZ_CHECK(std::size_t(parent) < pos, "a parent listed after its reply");
        FUZZ_CHECK(full.posts[std::size_t(parent)].cid == named, "a parent of another id");
        for (std::size_t earlier = 0; earlier < std::size_t(parent); ++earlier)
            FUZZ_CHECK(full.posts[earlier].cid != named, "a parent that is not the first listing");
        FUZZ_CHECK(threads.depthOf(pos) == threads.depthOf(std::size_t(parent)) + 1, "a reply at another depth");
    }
    std::vector<TMyRec> growing(full.posts.begin(), full.posts.begin() + std::ptrdiff_t(full.posts.size() / 2));
    Threads grown;
    grown.build(growing);
    growing = full.posts;
    grown.append(growing);
    FUZZ_CHECK(grown.rows() == rows, "a tail threads otherwise than the whole index");

    const std::string field = lines.back().size() > 200 ? std::string(lines.back().substr(0, 200))
                                                        : std::string(lines.back());
    const std::string sealedField =
        std::string(kSealedFieldMarker) + sealString(kPassphrase, field);
    FUZZ_CHECK(openIndexField(sealedField, kPassphrase) == field, "sealed field does not open");
    return 0;
}
