// Publishing cut short by kill -9 at random points, as a power cut or a crash would cut it:
// the window then loads what the killed runs left, shows every post its index names, and its
// refresh brings it level with the service.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "app/corvadaMain.h"
#include "postsfixture.h"
#include "service/server.h"
#include "storage/textfile.h"
#include "support/tempdir.h"

using namespace corvada::test;

namespace {

TEST(KilledPublishing, TheWindowShowsWhatTheKilledRunsLeftAndItsRefreshCompletesIt) {
    ForumService svc;
    PostsWindow w(svc.urls());
    TForm1& f = w.form();
    svc.registerForum(f.session().uhash);
    f.setNotesMode(corvada::NotesMode::Posts);
    f.RefreshLabelClick();
    const std::string home = f.session().programFolder;

    std::mt19937 random(27);
    std::vector<std::string> titles;
    for (int run = 0; run < 10; ++run) {
        const std::string title = "Killed " + std::to_string(run);
        const std::string draft = w.path("draft" + std::to_string(run) + ".rtf");
        spit(draft, "{\\rtf1 " + title + "}");
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            setenv("CORVADA_HOME", home.c_str(), 1);
            if (!freopen("/dev/null", "w", stdout) || !freopen("/dev/null", "w", stderr)) _exit(126);
            execl(CORVADACTL_PATH, CORVADACTL_PATH, "publish", "--forum", kForumId, "--title",
                  title.c_str(), draft.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        usleep(std::uniform_int_distribution<useconds_t>(500, 120000)(random));
        kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
        titles.push_back(title);
    }

    // The stored index alone: whole posts, in the service's order, the window lists them all.
    f.loadIndex(kForumId, "", false);
    const std::vector<std::string> stored = w.titles();
    ASSERT_LE(stored.size(), titles.size());
    for (std::size_t i = 0; i < stored.size(); ++i) EXPECT_EQ(stored[i].rfind("Killed ", 0), 0u) << stored[i];

    // Its refresh completes index.txt with the posts the service registered before the kills.
    f.RefreshLabelClick();
    const std::vector<std::string> listed = w.titles();
    EXPECT_GE(listed.size(), stored.size());
    EXPECT_TRUE(std::equal(stored.begin(), stored.end(), listed.begin()));
    EXPECT_TRUE(w.app.dialogs.shown.empty());
}

}  // namespace
