// corvadactl search: one line per result (forum, title, snippet), best first, and its exit codes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <sys/wait.h>

#include "drafts/draftnames.h"
#include "search/searchservice.h"
#include "searchfixture.h"

namespace corvada::test {
namespace {

class SearchCommand : public ::testing::Test {
protected:
    void SetUp() override {
        writeFixture(dir.path());
        writeDocument(dir.file("data/forums/F1/index.txt"),
                      "header\nalice\nnews\nCafe review\nQmCafe\n1700000000\n"
                      "bob\nnews\nSoup notes\nQmPho\n1700000100\n");
        // The fixture's draft "plan" under the name the program gives a draft titled "Crawl plan".
        std::filesystem::rename(dir.file(kDrafts + "plan.rtf"), draftPath(dir.path(), "F1", "Crawl plan"));
        writeDocument(dir.file("data/forums/F1/drafts.txt"), "Crawl plan\n");
    }
    int ctl(const std::string& args) {
        const std::string command = "CORVADA_HOME='" + dir.path() + "' '" CORVADACTL_PATH "' search " + args +
                                    " >'" + dir.file("stdout") + "' 2>'" + dir.file("stderr") + "'";
        const int raw = std::system(command.c_str());
        return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    }
    std::string out() { return slurp(dir.file("stdout")); }
    TempDir dir;
};

TEST_F(SearchCommand, PrintsForumTitleAndSnippetBestFirst) {
    ASSERT_EQ(ctl("--forum F1 --posts viet"), 0) << slurp(dir.file("stderr"));
    EXPECT_EQ(out(), "F1\tSoup notes\tPhở ở [Việt] Nam is a soup; we ate it by the river bank.\n");
    ASSERT_EQ(ctl("cafe"), 0);
    EXPECT_EQ(out(), "F1\tCafe review\tWe met at the [café] near the river. The [café] was warm.\n"
                     "F1\tCrawl plan\tPlan: a [cafe] crawl along the river.\n");
    ASSERT_EQ(ctl("--drafts cafe"), 0);
    EXPECT_EQ(out(), "F1\tCrawl plan\tPlan: a [cafe] crawl along the river.\n");
    ASSERT_EQ(ctl("apples"), 0);
    EXPECT_EQ(out(), "defaults\tnot found\tShopping list: pears, [apples].\n");
}

// The first search builds the index from the files; a post the program keeps afterwards is found
// (its writer tells the index), and a forum left is not listed though the index still holds it.
TEST_F(SearchCommand, BuildsTheIndexOnceAndLeavesOutALeftForum) {
    ASSERT_EQ(ctl("otters"), 1);
    EXPECT_EQ(out(), "");
    const std::string kept = dir.file(kPosts + "QmOtter.rtf");
    writeDocument(kept, rtf("Otters again."));
    ASSERT_TRUE(tellIndex(dir.path(), {kept}).ok());
    EXPECT_EQ(ctl("otters"), 0);
    std::filesystem::remove_all(dir.file("data/forums/F1"));
    EXPECT_EQ(ctl("otters"), 1);
    EXPECT_EQ(out(), "");
    EXPECT_EQ(ctl("apples"), 0);
}

TEST_F(SearchCommand, BadArgumentsExitWithTwo) {
    for (const char* args : {"", "--posts --drafts river", "--forum", "--forum '../x' river", "--wrong river", "'  '"}) {
        SCOPED_TRACE(args);
        EXPECT_EQ(ctl(args), 2);
    }
}

}  // namespace
}  // namespace corvada::test
