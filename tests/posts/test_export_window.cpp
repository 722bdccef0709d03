// The window's Export action: it says what leaves the sealed store before anything is chosen or
// written, and exports the open forum to the chosen folder.
#include <gtest/gtest.h>

#include <QAction>
#include <QListWidget>

#include "app/corvadaMain.h"
#include "postsfixture.h"
#include "app/posts/exportaction.h"
#include "storage/textfile.h"
#include "support/tempdir.h"

using namespace corvada;
using namespace corvada::test;

namespace {

// The open forum with one downloaded post.
struct ForumToExport {
    ForumToExport() {
        EXPECT_TRUE(writeTextFile(w.forumPath("index.txt"),
                                  "5,0\n" + indexPost("ann", "tag", "Kept words", "QmKept"))
                        .ok());
        EXPECT_TRUE(writeTextFile(w.forumPath("downloaded/QmKept.rtf"), "{\\rtf1\\ansi heron\\par}").ok());
    }
    PostsWindow w;
    TempDir out;
};

}  // namespace

TEST(ExportWindow, PostsListOffersExportThatFirstSaysWhatLeavesTheSealedStore) {
    ForumToExport e;
    QAction* action = e.w.form().postsList->findChild<QAction*>("exportForumAction");
    ASSERT_NE(action, nullptr);
    EXPECT_TRUE(e.w.form().postsList->actions().contains(action));
    e.w.app.dialogs.answerNext(false);  // declined after reading what leaves: no folder is asked
    action->trigger();
    ASSERT_EQ(e.w.app.dialogs.shown.size(), 1u);
    EXPECT_EQ(e.w.app.dialogs.shown[0].kind, "question");
    EXPECT_NE(e.w.app.dialogs.shown[0].text.find("unsealed"), std::string::npos);
    EXPECT_NE(e.w.app.dialogs.shown[0].text.find("forum passphrase"), std::string::npos);
}

TEST(ExportWindow, ExportsTheOpenForumToTheChosenFolder) {
    ForumToExport e;
    struct Case {
        const char* why;
        std::vector<bool> answers;  // go on, add a PDF
        std::string folder;         // what the folder dialog gives
        bool written, pdf;
    };
    const std::string target = e.out.path() + "x";
    const std::vector<Case> cases = {
        {"folder dialog cancelled", {true}, "", false, false},
        {"without a PDF", {true, false}, target, true, false},
        {"with a PDF", {true, true}, target, true, true},
    };
    for (const Case& c : cases) {
        e.w.app.dialogs.clear();
        for (bool a : c.answers) e.w.app.dialogs.answerNext(a);
        exportOpenForum(e.w.app.home.path(), kForumId, [&] { return c.folder; });
        EXPECT_EQ(fileExists(target + "/posts/QmKept.html"), c.written) << c.why;
        EXPECT_EQ(fileExists(target + "/" + kForumId + ".pdf"), c.pdf) << c.why;
        const auto messages = e.w.app.dialogs.messages();
        if (c.written) {
            ASSERT_EQ(messages.size(), 1u) << c.why;
            EXPECT_NE(messages[0].find("Exported 1 post to " + target), std::string::npos) << messages[0];
        } else {
            EXPECT_TRUE(messages.empty()) << c.why;
        }
    }
    e.w.app.dialogs.clear();
    exportOpenForum(e.w.app.home.path(), "defaults", [&] { return target; });
    EXPECT_EQ(e.w.app.dialogs.messages().size(), 1u);  // the scratch pad is no forum to export
}
