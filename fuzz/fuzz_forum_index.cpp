// The forum index the service sends (header line, then five lines per post, titles and tags
// possibly sealed). Properties: every complete five-line group is one post of a full load;
// authors come trimmed and no field holds a line break; the tags are distinct and sorted
// ignoring case; a filter load on one of those tags lists a non-empty subsequence of the
// full load's posts, each carrying the tag; a sealed field opens to what was sealed.
#include "fuzzpassphrase.h"
#include "fuzzsupport.h"
#include "posts/forumindex.h"
#include "posts/tagset.h"
#include "storage/sealed.h"

using namespace corvada;
using namespace corvada::fuzz;

namespace {

bool hasLineBreak(const std::string& s) { return s.find_first_of("\r\n") != std::string::npos; }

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

    const std::string field = lines.back().size() > 200 ? std::string(lines.back().substr(0, 200))
                                                        : std::string(lines.back());
    const std::string sealedField =
        std::string(kSealedFieldMarker) + sealString(kPassphrase, field);
    FUZZ_CHECK(openIndexField(sealedField, kPassphrase) == field, "sealed field does not open");
    return 0;
}
