/*
 * Covers the drafts list file and its helpers. Entries are written one per CRLF-ended line, read
 * back with any line break, and replaced whole, so a save killed partway never leaves a truncated
 * file. The tests also check where the list lives for each forum, how a leading asterisk marks
 * entries whose title matches a post ignoring case, case-insensitive lookup, and the scratch pad's
 * tip text.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <random>
#include <set>
#include <sys/wait.h>
#include <unistd.h>

#include "drafts/draftslist.h"
#include "drafts/scratchpadtip.h"
#include "storage/atomicfile.h"
#include "support/recordingdialogs.h"
#include "support/tempdir.h"

namespace corvada {
namespace {

using Lines = std::vector<std::string>;

TEST(DraftsListFile, EveryEntryEndsInCrLf) {
    // Entries are written verbatim, so an existing asterisk or leading blank is kept, and an empty
    // list gives an empty file.
    EXPECT_EQ(formatDraftsList({"one", "*two", " three"}), "one\r\n*two\r\n three\r\n");
    EXPECT_EQ(formatDraftsList({}), "");
}

TEST(DraftsListFile, LoadAcceptsAnyLineBreakAndKeepsBlanks) {
    test::TempDir dir;
    const std::string path = dir.file("drafts.txt");
    // Mixed "\r\n", "\n" and lone "\r" breaks all split entries, and blanks inside an entry are
    // kept.
    test::spit(path, "one\r\n two \n*three\rfour\r\n");
    Lines entries{"old"};
    // Loading replaces the previous entries rather than appending to them.
    ASSERT_TRUE(loadDraftsList(path, entries));
    EXPECT_EQ(entries, (Lines{"one", " two ", "*three", "four"}));

    test::spit(path, "last line without break");
    ASSERT_TRUE(loadDraftsList(path, entries));
    EXPECT_EQ(entries, (Lines{"last line without break"}));
}

TEST(DraftsListFile, MissingFileKeepsTheEntries) {
    test::TempDir dir;
    Lines entries{"kept"};
    // A missing file returns false and leaves the vector untouched, so the caller keeps what it
    // had.
    EXPECT_FALSE(loadDraftsList(dir.file("none.txt"), entries));
    EXPECT_EQ(entries, (Lines{"kept"}));
}

TEST(DraftsListFile, SaveReplacesAndReportsFailure) {
    test::TempDir dir;
    const std::string path = dir.file("drafts.txt");
    // The old content is longer than the new, so a write that did not truncate would leave
    // trailing bytes behind.
    test::spit(path, "a much longer previous content\r\n");
    ASSERT_TRUE(saveDraftsListFile(path, {"*Posted", "Café"}).ok());
    EXPECT_EQ(test::slurp(path), "*Posted\r\nCafé\r\n");

    test::RecordingDialogs dialogs;
    const Status failed = saveDraftsListFile(dir.file("no/such/folder/drafts.txt"), {"x"});
    EXPECT_FALSE(failed.ok());
    EXPECT_EQ(failed.error(),
              "Cannot write file \"" + dir.file("no/such/folder/drafts.txt") + "\": No such file or directory");
    // A failed save reports its message through the Status and shows no dialog, which leaves
    // reporting to the caller.
    EXPECT_TRUE(dialogs.shown.empty());
}

TEST(DraftsListFile, ASaveKilledAtAnyPointLeavesTheOldOrTheNewListWhole) {
    test::TempDir dir;
    const std::string path = dir.file("drafts.txt");
    Lines shortList{"*Posted", "Harvest"};
    Lines longList;
    // 20000 entries make each long save large enough that a kill often lands in the middle of a
    // write.
    for (int n = 0; n < 20000; ++n) longList.push_back("Draft number " + std::to_string(n));
    const std::string shortText = formatDraftsList(shortList);
    const std::string longText = formatDraftsList(longList);
    ASSERT_TRUE(saveDraftsListFile(path, shortList).ok());

    // A fixed seed: the same kill points on every run.
    std::mt19937 random(7);
    std::set<std::string> seen;
    for (int run = 0; run < 30; ++run) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        // The child alternates long and short saves until it is killed, and exits with 1 if either
        // save fails.
        if (child == 0) {
            for (;;) {
                if (!saveDraftsListFile(path, longList).ok() || !saveDraftsListFile(path, shortList).ok()) _exit(1);
            }
        }
        // Waits 0.5 to 30 ms before SIGKILL, then reaps the child so its writes have stopped
        // before the file is read.
        usleep(std::uniform_int_distribution<useconds_t>(500, 30000)(random));
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
        const std::string now = test::slurp(path);
        EXPECT_TRUE(now == shortText || now == longText) << "run " << run << ": " << now.size() << " bytes";
        // Any content that is neither whole list is recorded as "cut", which the check after the
        // loop rejects.
        seen.insert(now == shortText ? "short" : now == longText ? "long" : "cut");
    }
    EXPECT_EQ(seen.count("cut"), 0u);
    // Only the killed writers' siblings lie beside it, and they are known as abandoned.
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
        if (entry.path() == path) continue;
        EXPECT_TRUE(isAbandonedSibling(entry.path().string())) << entry.path();
    }
}

TEST(DraftsListPath, ScratchPadListSitsBesideTheForums) {
    EXPECT_EQ(draftsListPath("/p/", "defaults"), "/p/data/forums/drafts.txt");
    EXPECT_EQ(draftsListPath("/p/", "ForumOne123"), "/p/data/forums/ForumOne123/drafts.txt");
}

TEST(MarkPosted, MarksFollowThePostTitlesIgnoringCase) {
    const Lines posts{"Hello", "Crème Brûlée", " spaced "};
    const Lines entries{"hello", "*gone", "**stray*", "CRÈME BRÛLÉE", "spaced", " spaced "};
    // Matching ignores case but not blanks: "spaced" stays unmarked while " spaced " matches its
    // post exactly. Every existing asterisk is stripped before marking, so "**stray*" becomes
    // "stray" and "*gone" loses its mark.
    EXPECT_EQ(markPosted(entries, posts),
              (Lines{"*hello", "gone", "stray", "*CRÈME BRÛLÉE", "spaced", "* spaced "}));
    EXPECT_EQ(markPosted({"*a"}, {}), (Lines{"a"}));
}

TEST(IndexOfIgnoringCase, FirstEqualEntry) {
    const Lines entries{"Alpha", "beta", "BETA"};
    EXPECT_EQ(indexOfIgnoringCase(entries, "BeTa"), 1);
    // Only whole entries match, so the prefix "alph" gives -1.
    EXPECT_EQ(indexOfIgnoringCase(entries, "alph"), -1);
    EXPECT_EQ(indexOfIgnoringCase({}, "x"), -1);
}

TEST(ScratchPadTip, FourLinesJoinedByLineFeeds) {
    const std::string tip = scratchPadTipRtf();
    const Lines lines = splitLines(tip);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(tip.find('\r'), std::string::npos);
    // With no trailing line feed, splitting yields exactly four lines.
    EXPECT_NE(tip.back(), '\n');
    EXPECT_EQ(lines[0],
              "{\\rtf1\\ansi\\ansicpg1252\\deff0\\nouicompat\\deflang1033{\\fonttbl{\\f0\\fnil"
              "\\fcharset0 Calibri;}}");
    EXPECT_EQ(lines[1], "{\\*\\generator Riched20 10.0.19041}\\viewkind4\\uc1");
    EXPECT_EQ(lines[2],
              "\\pard\\sa200\\sl276\\slmult1\\b\\f0\\fs22\\lang9 TIP: \\line\\b0\\i This tab is "
              "currently focused only on yourself. i.e. It is not showcasing any forum. So the "
              "only activity you can do now is to create/edit notes for yourself. If you want to "
              "work on a forum, you would need to go to the \"Forums\" tab and double-click on a "
              "forum name. No forums? Then go to the \"Create/Join\" tab and either create or "
              "join a forum!");
    EXPECT_EQ(lines[3], "};");
}

}  // namespace
}  // namespace corvada
