// Sealing an existing program folder: every private file sealed once, nothing else touched, and
// a conversion killed at any point leaves each file whole and is finished by the next run.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <map>
#include <random>
#include <string>

#include "storage/folderupgrade.h"
#include "storage/privatefile.h"
#include "storage/programfolder.h"
#include "storage/textfile.h"
#include "storage/workspace.h"
#include "support/tempdir.h"

using namespace corvada;
using namespace corvada::test;

namespace {

const unsigned char kKey[32] = {3, 1, 4, 1, 5, 9, 2, 6, 5, 3, 5, 8, 9, 7, 9, 3,
                                2, 3, 8, 4, 6, 2, 6, 4, 3, 3, 8, 3, 2, 7, 9, 5};

struct VaultReset {
    ~VaultReset() { PrivateKeyVault::setUnprotected(); }
};

// Words every private file of the fixture holds, so that plaintext left anywhere is found.
std::string secretWords(const std::string& name) { return "SECRET-" + name + "-WORDS "; }

struct Fixture {
    std::map<std::string, std::string> privateFiles;  // relative path -> plain bytes
    std::map<std::string, std::string> otherFiles;    // stays as it is
    std::string presealed;                            // a private file sealed before the run
};

// An old program folder: two forums, notes, records beside hashes, and kept posts of
// posts + 1 sizes, some large, so that a run takes long enough to be killed in the middle.
Fixture makeOldFolder(const std::string& home, int posts) {
    createWorkspace(home);
    Fixture f;
    auto priv = [&](const std::string& relative, std::string bytes) {
        bytes = secretWords(relative) + bytes;
        spit(home + relative, bytes);
        f.privateFiles[relative] = bytes;
    };
    priv("data/hashes/0123456789abcdef0123456789abcdef.txt", "Title: Heron\nForum: BirdsOfGoa12");
    priv("data/edits/Shopping.rtf", "{\\rtf1 binoculars}");
    // What a note carries beside it, as kept now and as the composer of earlier versions kept it.
    priv("data/edits/Shopping.info", "tags=birds\r\n");
    priv("data/edits/Lists.composer", "tags=birds\r\n");
    priv("data/forums/drafts.txt", "Shopping\r\n");
    for (const std::string forum : {"BirdsOfGoa12", "Rivers4567890"}) {
        const std::string dir = "data/forums/" + forum + "/";
        for (const std::string sub : {"", "edits/", "downloaded/"}) createFolder(home + dir + sub);
        for (const std::string name : {"passw.txt", "editorCredentials.txt", "viewerCredentials.txt", "seen.txt",
                                       "lastread.txt", "published.txt", "drafts.txt", "description.rtf"})
            priv(dir + name, "line of " + name + "\n");
        priv(dir + "edits/Kingfisher.rtf", "{\\rtf1 a draft}");
        // A reply draft's parent and tags, and the same kept by earlier versions.
        priv(dir + "edits/Kingfisher.info", "parent=QmParent\r\ntags=birds\r\n");
        priv(dir + "edits/Heron.reply", "QmParent\r\nbirds\r\n");
        priv(dir + "edits/Heron.composer", "tags=birds\r\nparent=QmParent\r\n");
        for (const std::string name : {"index.txt", "indexmark.txt", "postsorder.txt", "introduced.txt"}) {
            spit(home + dir + name, "kept as it is: " + name);
            f.otherFiles[dir + name] = "kept as it is: " + name;
        }
    }
    for (int i = 0; i <= posts; ++i)
        priv("data/forums/BirdsOfGoa12/downloaded/post" + std::to_string(i) + ".rtf",
             std::string(i % 10 == 0 ? 400000 : 20000, char('a' + i % 26)));
    for (const std::string other : {"corvada.ini", "data/newForum.rtf", "data/prefetch.txt", "minimCount.txt"}) {
        spit(home + other, "kept as it is: " + other);
        f.otherFiles[other] = "kept as it is: " + other;
    }
    // Written by a client that already had the key: passed over.
    f.presealed = "data/forums/Rivers4567890/downloaded/sealedbefore.rtf";
    const std::string plain = secretWords(f.presealed);
    EXPECT_TRUE(writePrivateFile(home + f.presealed, plain).ok());
    f.privateFiles[f.presealed] = plain;
    return f;
}

// Every private file whole, plain as it was or sealed around the same bytes; the rest untouched.
void expectWhole(const std::string& home, const Fixture& f, bool allSealed) {
    for (const auto& [relative, plain] : f.privateFiles) {
        const std::string bytes = slurp(home + relative);
        if (!allSealed && bytes == plain) continue;
        ASSERT_TRUE(isPrivateSealed(bytes)) << relative << " is neither its old nor its new form";
        EXPECT_EQ(openPrivateBytes(kKey, bytes), plain) << relative;
    }
    for (const auto& [relative, bytes] : f.otherFiles) EXPECT_EQ(slurp(home + relative), bytes) << relative;
}

}  // namespace

TEST(FolderUpgrade, SealsEveryPrivateFileOnceAndNothingElse) {
    VaultReset reset;
    TempDir dir;
    PrivateKeyVault::unlock(kKey);
    const Fixture f = makeOldFolder(dir.path(), 3);
    const std::string presealed = slurp(dir.path() + f.presealed);
    EXPECT_EQ(privateFilesOf(dir.path()).size(), f.privateFiles.size());

    std::vector<std::pair<size_t, size_t>> steps;
    ASSERT_TRUE(convertProgramFolder(dir.path(), [&](size_t done, size_t total) { steps.emplace_back(done, total); })
                    .ok());
    expectWhole(dir.path(), f, true);
    EXPECT_EQ(slurp(dir.path() + f.presealed), presealed);
    ASSERT_FALSE(steps.empty());
    EXPECT_EQ(steps.back(), std::make_pair(f.privateFiles.size(), f.privateFiles.size()));
    EXPECT_FALSE(conversionUnfinished(dir.path()));
    for (const auto& [relative, bytes] : filesUnder(dir.path()))
        EXPECT_EQ(bytes.find("SECRET-"), std::string::npos) << relative;

    // A second run finds nothing to do; every reader opens the files.
    const auto before = filesUnder(dir.path());
    ASSERT_TRUE(convertProgramFolder(dir.path()).ok());
    EXPECT_EQ(filesUnder(dir.path()), before);
    EXPECT_EQ(readPrivateFile(dir.path() + "data/forums/drafts.txt"), f.privateFiles.at("data/forums/drafts.txt"));
}

TEST(FolderUpgrade, RefusedWhileLockedWithNothingChanged) {
    VaultReset reset;
    TempDir dir;
    makeOldFolder(dir.path(), 1);
    const auto before = filesUnder(dir.path());
    for (const bool locked : {false, true}) {
        if (locked) PrivateKeyVault::lock();
        const Status s = convertProgramFolder(dir.path());
        EXPECT_FALSE(s.ok());
        EXPECT_NE(s.error().find("locked"), std::string::npos) << s.error();
        EXPECT_EQ(filesUnder(dir.path()), before);
    }
}

// The conversion in a child process, killed with SIGKILL at random points 30 times; after each
// kill every file is whole in one of its two forms, and the next run (here, in this process)
// finishes with nothing lost, no plaintext and no sibling left.
TEST(FolderUpgrade, KilledAtRandomPointsThenFinishedLosesNothing) {
    VaultReset reset;
    PrivateKeyVault::unlock(kKey);
    constexpr int kPosts = 300;
    // How long a whole run takes here, so that the kills fall inside the work.
    std::chrono::microseconds whole{};
    {
        TempDir timing;
        makeOldFolder(timing.path(), kPosts);
        const auto start = std::chrono::steady_clock::now();
        ASSERT_TRUE(convertProgramFolder(timing.path()).ok());
        whole = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
    }
    TempDir dir;
    const Fixture f = makeOldFolder(dir.path(), kPosts);
    std::mt19937 random(20261214);
    std::uniform_int_distribution<long> delay(0, std::max<long>(1, whole.count() / 20));
    int killedMidway = 0;
    for (int kill = 0; kill < 30; ++kill) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) _exit(convertProgramFolder(dir.path()).ok() ? 0 : 1);
        usleep(useconds_t(delay(random)));
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        if (WIFSIGNALED(status) && conversionUnfinished(dir.path())) ++killedMidway;
        SCOPED_TRACE("after kill " + std::to_string(kill));
        expectWhole(dir.path(), f, false);
        if (HasFatalFailure()) return;
    }
    // Most kills must have cut a run short, or the test says nothing about them.
    EXPECT_GE(killedMidway, 15) << "a whole run took " << whole.count() << " us";

    ASSERT_TRUE(convertProgramFolder(dir.path()).ok());
    expectWhole(dir.path(), f, true);
    EXPECT_FALSE(conversionUnfinished(dir.path()));
    for (const auto& [relative, bytes] : filesUnder(dir.path())) {
        EXPECT_EQ(relative.find(".new-"), std::string::npos) << relative;
        EXPECT_EQ(bytes.find("SECRET-"), std::string::npos) << relative;
    }
    EXPECT_EQ(filesUnder(dir.path()).size(),
              f.privateFiles.size() + f.otherFiles.size());
}
