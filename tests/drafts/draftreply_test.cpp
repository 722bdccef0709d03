#include <gtest/gtest.h>

#include "drafts/draftreply.h"
#include "support/tempdir.h"

using namespace corvada;
using corvada::test::TempDir;

namespace {

TEST(DraftReply, KeptBesideTheDocumentAndReadBack) {
    TempDir dir;
    const std::string draft = dir.path() + "0123456789abcdef0123456789abcdef.rtf";
    EXPECT_EQ(draftReplyPath(draft), dir.path() + "0123456789abcdef0123456789abcdef.reply");
    EXPECT_EQ(readDraftReply(draft).parentCid, "");  // no file: a plain draft

    ASSERT_TRUE(writeDraftReply(draft, {"QmParent1", {"news", "garden tools"}}).ok());
    EXPECT_EQ(test::slurp(draftReplyPath(draft)), "QmParent1\r\nnews\r\ngarden tools\r\n");
    const DraftReply back = readDraftReply(draft);
    EXPECT_EQ(back.parentCid, "QmParent1");
    EXPECT_EQ(back.tags, (std::vector<std::string>{"news", "garden tools"}));

    forgetDraftReply(draft);
    EXPECT_EQ(readDraftReply(draft).parentCid, "");
}

// A damaged or forged file makes a plain draft: nothing a reader of the index would refuse is
// ever sent, and a reserved item never comes back as a tag.
TEST(DraftReply, ADamagedFileAnswersNothing) {
    TempDir dir;
    const std::string draft = dir.path() + "d.rtf";
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},
        {"\r\nnews\r\n", ""},
        {"Qm/../x\r\n", ""},
        {std::string(80, 'a') + "\r\n", ""},
        {"~reply:QmX\r\n", ""},
        {"  QmOk \nnews\n~reply:QmOther\n\n", "QmOk"},
    };
    for (const auto& [bytes, parent] : cases) {
        test::spit(draftReplyPath(draft), bytes);
        const DraftReply reply = readDraftReply(draft);
        EXPECT_EQ(reply.parentCid, parent) << bytes;
        if (!parent.empty()) {
            EXPECT_EQ(reply.tags, std::vector<std::string>{"news"}) << bytes;
        }
    }
}

TEST(DraftReply, TitleStartsWithRe) {
    EXPECT_EQ(replyTitle("Harvest"), "Re: Harvest");
    EXPECT_EQ(replyTitle("  Re: Harvest "), "Re: Re: Harvest");
}

}  // namespace
