// Every file writer of the program under injected I/O faults (libfiu's POSIX wrappers are
// preloaded by the test's environment): the old content must stay whole, no sibling may be left
// in the folder, and the error must name the file.
#include <gtest/gtest.h>

#include <fiu-control.h>
#include <fiu.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "storage/atomicfile.h"
#include "storage/error.h"
#include "storage/sealed.h"
#include "storage/textfile.h"
#include "storage/workspace.h"
#include "support/tempdir.h"

using namespace corvada;
using corvada::test::slurp;
using corvada::test::spit;

namespace {

const char kPassphrase[] = "heron";

std::set<std::string> namesIn(const std::string& folder) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

unsigned modeOf(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 ? (st.st_mode & 0777) : 0;
}

// A writer replaces target with new content and hands back its error text ("" on success).
struct Writer {
    const char* name;
    std::function<std::string(const std::string& target, const std::string& folder)> write;
    bool readsBeforeWriting;  // a failing open would stop it before it writes anything
};

std::string errorOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const Error& e) {
        return e.what();
    }
    return "";
}

const Writer kWriters[] = {
    {"text file",
     [](const std::string& target, const std::string&) {
         return writeTextFile(target, "new drafts list\nsecond line\n").error();
     },
     false},
    {"sealed file",
     [](const std::string& target, const std::string&) {
         return errorOf([&] { sealBytesToFile(kPassphrase, "new secret", target); });
     },
     false},
    {"unsealed plain file",
     [](const std::string& target, const std::string& folder) {
         // The sealed source lies in a scratch folder outside the one inspected.
         return errorOf([&] { unsealFile(kPassphrase, folder, target); });
     },
     true},
};

struct Fault {
    const char* point;
    int err;
};

const Fault kFaults[] = {
    {"posix/io/oc/open", ENOSPC},    {"posix/io/oc/open", EIO},
    {"posix/io/rw/write", ENOSPC},   {"posix/io/rw/write", EIO},
    {"posix/io/sync/fsync", ENOSPC}, {"posix/io/sync/fsync", EIO},
    {"posix/io/dir/rename", ENOSPC}, {"posix/io/dir/rename", EIO},
};

class AtomicFileFaults : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(fiu_init(0), 0); }
};

}  // namespace

TEST_F(AtomicFileFaults, EachWriterKeepsTheOldFileWholeAndNamesItOnEveryFault) {
    test::TempDir sources;
    const std::string sealedSource = sources.file("post.sealed");
    sealBytesToFile(kPassphrase, "new plain document", sealedSource);

    for (const Writer& writer : kWriters) {
        for (const Fault& fault : kFaults) {
            if (writer.readsBeforeWriting && std::strcmp(fault.point, "posix/io/oc/open") == 0) continue;
            SCOPED_TRACE(std::string(writer.name) + " / " + fault.point + " / " + std::strerror(fault.err));
            test::TempDir dir;
            const std::string target = dir.file("drafts.txt");
            spit(target, "old content that must survive");
            ASSERT_EQ(chmod(target.c_str(), 0640), 0);

            ASSERT_EQ(fiu_enable(fault.point, 1, reinterpret_cast<void*>(std::intptr_t{fault.err}), 0), 0);
            const std::string error = writer.write(target, sealedSource);
            fiu_disable(fault.point);

            EXPECT_NE(error.find(target), std::string::npos) << error;
            EXPECT_NE(error.find(std::strerror(fault.err)), std::string::npos) << error;
            EXPECT_EQ(slurp(target), "old content that must survive");
            EXPECT_EQ(modeOf(target), 0640u);
            EXPECT_EQ(namesIn(dir.path()), std::set<std::string>{"drafts.txt"});
        }
    }
}

TEST_F(AtomicFileFaults, ANewFileThatCannotBeWrittenLeavesNothingBehind) {
    for (const Fault& fault : kFaults) {
        SCOPED_TRACE(std::string(fault.point) + " / " + std::strerror(fault.err));
        test::TempDir dir;
        ASSERT_EQ(fiu_enable(fault.point, 1, reinterpret_cast<void*>(std::intptr_t{fault.err}), 0), 0);
        const Status written = replaceFileAtomically(dir.file("index.txt"), "whole index");
        fiu_disable(fault.point);
        EXPECT_FALSE(written.ok());
        EXPECT_TRUE(namesIn(dir.path()).empty());
    }
}

TEST_F(AtomicFileFaults, WithoutFaultsTheFileIsReplacedKeepingItsModeAndNoSibling) {
    test::TempDir dir;
    const std::string target = dir.file("passw.txt");
    spit(target, "a much longer old content than the new one");
    ASSERT_EQ(chmod(target.c_str(), 0600), 0);
    ASSERT_TRUE(replaceFileAtomically(target, "new").ok());
    EXPECT_EQ(slurp(target), "new");
    EXPECT_EQ(modeOf(target), 0600u);
    ASSERT_TRUE(replaceFileAtomically(dir.file("fresh.txt"), "", 0600).ok());
    EXPECT_EQ(modeOf(dir.file("fresh.txt")), 0600u);
    EXPECT_EQ(namesIn(dir.path()), (std::set<std::string>{"passw.txt", "fresh.txt"}));
}

TEST(AbandonedSibling, OnlyASiblingOfADeadProcessIsAbandoned) {
    const pid_t child = fork();
    if (child == 0) _exit(0);
    ASSERT_GT(child, 0);
    waitpid(child, nullptr, 0);
    const std::string dead = std::to_string(child);
    const std::string alive = std::to_string(getppid());
    const struct {
        std::string path;
        bool abandoned;
    } cases[] = {
        {"/d/drafts.txt.new-" + dead + "-0-0", true},
        {"/d/drafts.txt.new-" + dead + "-12-3", true},
        {"/d/drafts.txt.new-" + alive + "-0-0", false},
        {"/d/drafts.txt.new-" + std::to_string(getpid()) + "-0-0", false},
        {"/d/drafts.txt", false},
        {"/d/drafts.txt.new-" + dead + "-0", false},
        {"/d/drafts.txt.new-" + dead + "-0-0x", false},
        {"/d/.new-" + dead + "-0-0", false},
        {"/d.new-" + dead + "-0-0/drafts.txt", false},
    };
    for (const auto& c : cases) EXPECT_EQ(isAbandonedSibling(c.path), c.abandoned) << c.path;

    // The start of the program clears what a killed run left, and only that.
    test::TempDir home;
    std::filesystem::create_directories(home.file("data/forums/F1"));
    spit(home.file("data/forums/F1/index.txt"), "index");
    spit(home.file("data/forums/F1/index.txt.new-" + dead + "-0-0"), "ind");
    spit(home.file("data/forums/F1/index.txt.new-" + alive + "-0-0"), "being written");
    protectWorkspace(home.path());
    EXPECT_EQ(namesIn(home.file("data/forums/F1")),
              (std::set<std::string>{"index.txt", "index.txt.new-" + alive + "-0-0"}));
}

namespace {

// The calls a replacement makes, in order, as libfiu's points see them (none made to fail).
std::vector<std::string> traced;

int traceCall(const char* name, int*, void**, unsigned*) {
    traced.emplace_back(name);
    return 0;
}

std::vector<std::string> traceOf(const std::function<void()>& action) {
    traced.clear();
    for (const char* point : {"posix/io/sync/fsync", "posix/io/dir/rename"})
        EXPECT_EQ(fiu_enable_external(point, 1, nullptr, 0, traceCall), 0);
    action();
    for (const char* point : {"posix/io/sync/fsync", "posix/io/dir/rename"}) fiu_disable(point);
    return traced;
}

}  // namespace

// Whatever writes the new content, it is flushed to disk before a rename puts it under the
// file's name, and the folder after: a power cut never leaves the name on an empty file.
TEST_F(AtomicFileFaults, EveryReplacementFlushesTheNewFileBeforeTheRename) {
    const std::vector<std::string> flushRenameFlush{"posix/io/sync/fsync", "posix/io/dir/rename",
                                                    "posix/io/sync/fsync"};
    test::TempDir dir;
    const std::string target = dir.file("Qm1.rtf");
    spit(target, "kept before");
    EXPECT_EQ(traceOf([&] { ASSERT_TRUE(replaceFileAtomically(target, "kept again").ok()); }), flushRenameFlush);

    // A post kept offline is unsealed beside its place, then moved over it.
    const std::string part = dir.file("Qm1.rtf.part");
    spit(part, "kept once more");
    EXPECT_EQ(traceOf([&] { ASSERT_TRUE(moveFileDurably(part, target).ok()); }), flushRenameFlush);
    EXPECT_EQ(slurp(target), "kept once more");

    // A flush that fails leaves both files as they were.
    spit(part, "not on disk");
    for (int err : {ENOSPC, EIO}) {
        ASSERT_EQ(fiu_enable("posix/io/sync/fsync", 1, reinterpret_cast<void*>(std::intptr_t{err}), 0), 0);
        const Status moved = moveFileDurably(part, target);
        fiu_disable("posix/io/sync/fsync");
        EXPECT_FALSE(moved.ok());
        EXPECT_NE(moved.error().find(std::strerror(err)), std::string::npos) << moved.error();
        EXPECT_EQ(slurp(target), "kept once more");
        EXPECT_EQ(slurp(part), "not on disk");
    }
}
