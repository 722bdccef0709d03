/*
 * Checks how a forum folder's index.txt is measured and grown. storedIndex counts the five-line
 * posts after a header line and digests the last one, then writes a mark of size, count and digest
 * that later calls reuse only while it still fits the file. applyIndexTail appends a tail's posts
 * under the tail's header, but only when the tail is whole posts and index.txt is still the file a
 * given StoredIndex described.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "posts/storedindex.h"
#include "protocol/indextail.h"
#include "storage/textfile.h"
#include "support/tempdir.h"

namespace corvada {
namespace {

// One post as five newline-ended lines; an index ending in post n must report postDigest(post(n))
// as its digest.
std::string post(int n) {
    return "--\ntags\ntitle " + std::to_string(n) + "\nQm" + std::to_string(n) + "\n17\n";
}
// A header line, then posts 1 to posts; index(0) is the header alone, which storedIndex refuses.
std::string index(int posts, const std::string& header = "100,0\n") {
    std::string text = header;
    for (int n = 1; n <= posts; ++n) text += post(n);
    return text;
}

TEST(StoredIndex, NamesThePostsAndTheLastDigestOfAnIndexAsTheServiceWritesIt) {
    struct Case {
        const char* what;
        std::string text;
        std::optional<std::size_t> posts;
        std::string lastPost;
    } cases[] = {
        {"one post", index(1), 1, post(1)},
        {"three posts", index(3), 3, post(3)},
        {"empty first line of a post", "1,0\n\ntags\nt\nQm1\n17\n", 1, "\ntags\nt\nQm1\n17\n"},
        {"header only", index(0), std::nullopt, ""},
        {"no final line break", index(2).substr(0, index(2).size() - 1), std::nullopt, ""},
        {"half a post", index(2) + "--\ntags\n", std::nullopt, ""},
        {"CR LF", "1,0\r\n--\r\ntags\r\nt\r\nQm1\r\n17\r\n", std::nullopt, ""},
        {"five lines, no header", post(1), std::nullopt, ""},
    };
    // A fresh folder per case, so no mark left by an earlier case is reused.
    for (const auto& c : cases) {
        test::TempDir dir;
        const ForumFolder folder(dir.path());
        test::spit(folder.indexFile(), c.text);
        const auto stored = storedIndex(folder);
        ASSERT_EQ(stored.has_value(), c.posts.has_value()) << c.what;
        if (!stored) continue;
        EXPECT_EQ(stored->held.posts, *c.posts) << c.what;
        EXPECT_EQ(stored->held.digest, protocol::postDigest(c.lastPost)) << c.what;
        EXPECT_EQ(stored->bytes, (long long)c.text.size()) << c.what;
        // The mark written on the way gives the same answer without reading the whole index.
        EXPECT_EQ(storedIndex(folder)->held.digest, stored->held.digest) << c.what;
    }
}

TEST(StoredIndex, AMarkIsTrustedOnlyWhileItFitsTheIndex) {
    test::TempDir dir;
    const ForumFolder folder(dir.path());
    ASSERT_TRUE(storeWholeIndex(folder, index(3)).ok());
    ASSERT_EQ(storedIndex(folder)->held.posts, 3u);

    // The same size, another last post: the mark's digest no longer fits, the index is read.
    std::string other = index(3);
    // Turns the last post's closing "17" into "19": the file keeps its size, so only the digest
    // can show the change.
    other[other.size() - 2] = '9';
    test::spit(folder.indexFile(), other);
    auto stored = storedIndex(folder);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->held.digest, protocol::postDigest(other.substr(other.size() - post(3).size())));

    // A mark that lies about the count is caught by the size.
    test::spit(folder.indexFile(), index(2));
    // A mark in the rebuilt form below, "size count digest", claiming three posts for a file
    // holding two.
    test::spit(folder.indexMark(), std::to_string(index(3).size()) + " 3 " + stored->held.digest);
    EXPECT_EQ(storedIndex(folder)->held.posts, 2u);

    // A damaged mark is rebuilt.
    test::spit(folder.indexMark(), "garbage");
    EXPECT_EQ(storedIndex(folder)->held.posts, 2u);
    EXPECT_EQ(test::slurp(folder.indexMark()),
              std::to_string(index(2).size()) + " 2 " + protocol::postDigest(post(2)) + "\n");
}

TEST(StoredIndex, ATailCompletesTheIndexOnlyWhenItIsWholePostsAndTheIndexIsUnchanged) {
    test::TempDir dir;
    const ForumFolder folder(dir.path());
    ASSERT_TRUE(storeWholeIndex(folder, index(2)).ok());
    const StoredIndex stored = *storedIndex(folder);

    // Refused tails: no line break at all, a post cut off after two lines, and a CR LF header;
    // each must leave index.txt byte for byte as it was.
    const std::string notTails[] = {"no line break", "90,0\n--\ntags\n", "90,0\r\n" + post(3)};
    for (const std::string& bad : notTails) {
        EXPECT_FALSE(applyIndexTail(folder, stored, bad)) << bad;
        EXPECT_EQ(test::slurp(folder.indexFile()), index(2));
    }
    // A header with no posts is accepted but reports nothing changed.
    const auto same = applyIndexTail(folder, stored, "100,0\n");
    ASSERT_TRUE(same);
    EXPECT_FALSE(same->changed);

    // The tail's header "90,0" replaces "100,0" and its posts follow the old ones, so the file
    // becomes index(4, "90,0\n"); newPostLines holds only the two appended posts.
    const auto grown = applyIndexTail(folder, stored, "90,0\n" + post(3) + post(4));
    ASSERT_TRUE(grown);
    EXPECT_TRUE(grown->changed);
    EXPECT_EQ(grown->index, index(4, "90,0\n"));
    EXPECT_EQ(test::slurp(folder.indexFile()), index(4, "90,0\n"));
    EXPECT_EQ(grown->newPostLines, post(3) + post(4));
    const auto after = storedIndex(folder);
    EXPECT_EQ(after->held.posts, 4u);
    EXPECT_EQ(after->held.digest, protocol::postDigest(post(4)));

    // index.txt changed since it was read: the tail is not applied to it.
    EXPECT_FALSE(applyIndexTail(folder, stored, "80,0\n" + post(5)));
    EXPECT_EQ(test::slurp(folder.indexFile()), index(4, "90,0\n"));
}

}  // namespace
}  // namespace corvada
