// The reply's reference in the sealed tag line: made, read back, kept out of the tags a member
// sees or types.
#include <gtest/gtest.h>

#include "posts/forumindex.h"
#include "posts/forumposts.h"
#include "posts/replytag.h"

namespace corvada {
namespace {

const std::string kCidV0 = "QmYwAPJzv5CZsnA625s3Xf2nemtYgPpHdWEz79ojWnPbdG";
const std::string kCidV1 = "bafkreihdwdcefgh4dqkjv67uzcmw7ojee6xedzdetojuzjevtenxquvyku";

TEST(ReplyTag, TheItemCarriesACidWithinTheTagLengthAndNothingElse) {
    EXPECT_EQ(replyTagItem(kCidV0), "~reply:" + kCidV0);
    EXPECT_LE(replyTagItem(kCidV1).size(), kMaxTagLength);
    EXPECT_EQ(replyParentCid(replyTagText({"news"}, kCidV1)), kCidV1);
    // What cannot be carried gives no item rather than a damaged one.
    EXPECT_EQ(replyTagItem(""), "");
    EXPECT_EQ(replyTagItem("Qm,x"), "");
    EXPECT_EQ(replyTagItem(std::string(kMaxTagLength, 'a')), "");
    // A reply's chosen tags cannot smuggle a second reference in.
    EXPECT_EQ(replyTagText({"news", "~reply:QmOther", "sport"}, kCidV0), "news,sport,~reply:" + kCidV0 + ",");
}

TEST(ReplyTag, ParentOfATagLine) {
    struct Case {
        std::string line;
        std::string parent;  // "" = none
    } cases[] = {
        {"news,~reply:" + kCidV0 + ",", kCidV0},
        {" ~reply:" + kCidV0 + " ,news", kCidV0},  // items are trimmed as a load trims them
        {"~REPLY:QmAbc,", "QmAbc"},                // the prefix ignores letter case
        {"news,sport,", ""},
        {"", ""},
        {"reply:QmAbc,", ""},
        {"~reply:,", ""},                        // no CID
        {"~reply:Qm Abc,", ""},                  // garbage
        {"~reply:../../etc/passwd,", ""},        // not letters and digits
        {"~reply:" + std::string(69, 'Q'), ""},  // longer than a tag can be
        {"~reply:QmA,~reply:QmB,", ""},          // two references: neither is believed
        {"~reply:QmA,~reply:QmA,", ""},          // the same one twice is forged too
        {"~reply:QmA,~reply:bad cid,", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(replyParentCid(c.line), c.parent) << c.line;
}

TEST(ReplyTag, TypedTagsCannotBeReservedItems) {
    struct Case {
        const char* typed;
        const char* tag;  // "" = refused
    } cases[] = {{"a,b", "a b"},     {"  news ", "news"}, {",", ""},          {"x,", "x "},
                 {"~reply:QmA", ""}, {" ~Reply:", ""},    {"~reply", "~reply"}, {"re ~reply:x", "re ~reply:x"}};
    for (const Case& c : cases) EXPECT_EQ(typedTag(c.typed), c.tag) << c.typed;
}

TEST(ReplyTag, LoadsAndTailsNeverListAReservedItemAsATag) {
    const std::string index = "10,0\nann\nnews,\nFirst\nQmA\n0\nbob\nnews,~reply:QmA,\nRe: First\nQmB\n0\n";
    LoadedIndex loaded = readIndex(index, "", nullptr);
    EXPECT_EQ(loaded.tags, std::vector<std::string>{"news"});
    // The record keeps its whole line: the reference is read from it.
    ASSERT_EQ(loaded.posts.size(), 2u);
    EXPECT_EQ(replyParentCid(loaded.posts[1].tags), "QmA");
    EXPECT_EQ(shownTagItems(loaded.posts[1].tags, true), std::vector<std::string_view>{"news"});

    ForumPosts f;
    f.load(std::move(loaded));
    f.append(f.header(), parseIndexTail("cid\nsport,~reply:QmB,\nRe: Re: First\nQmC\n0\n", ""));
    EXPECT_EQ(f.tags(), (std::vector<std::string>{"news", "sport"}));
}

}  // namespace
}  // namespace corvada
