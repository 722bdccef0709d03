/*
 * Tests the workspace setup, using only results on disk: how the program folder is found, how the
 * data tree is created around folders and files that already exist, the exact placeholder welcome
 * document and when it is written, and that everything under data/ is readable only by its owner.
 * Each test works in its own temporary folder. RecordingDialogs is installed where a test must
 * show that no dialog appears.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>

#include "storage/textfile.h"
#include "storage/workspace.h"
#include "support/recordingdialogs.h"
#include "support/tempdir.h"

using namespace corvada;
using corvada::test::slurp;
using corvada::test::spit;

TEST(Workspace, ProgramFolderComesFromCorvadaHomeOrTheExecutable) {
    // CORVADA_HOME is accepted with or without a trailing slash, and both forms must come back
    // with exactly one slash at the end.
    setenv("CORVADA_HOME", "/some/where", 1);
    EXPECT_EQ(programFolder(), "/some/where/");
    setenv("CORVADA_HOME", "/some/where/", 1);
    EXPECT_EQ(programFolder(), "/some/where/");
    // Without the variable, the folder is the one holding the running test binary, which the
    // test_storage check confirms.
    unsetenv("CORVADA_HOME");
    const std::string own = programFolder();
    ASSERT_FALSE(own.empty());
    EXPECT_EQ(own.back(), '/');
    EXPECT_TRUE(fileExists(own + "test_storage"));
}

TEST(Workspace, CreatesTheTreeAndLeavesExistingFoldersAlone) {
    test::TempDir home;
    // A data folder and a forums folder with files in them exist before createWorkspace runs, so
    // the test shows it only adds what is missing and leaves files in place.
    ASSERT_TRUE(createFolder(home.file("data")));
    spit(home.file("data/other.txt"), "keep");
    ASSERT_TRUE(createFolder(home.file("data/forums")));
    spit(home.file("data/forums/drafts.txt"), "a draft");
    createWorkspace(home.path());
    for (const char* f : {"data", "data/edits", "data/forums", "data/hashes"})
        EXPECT_TRUE(folderExists(home.file(f))) << f;
    EXPECT_EQ(slurp(home.file("data/other.txt")), "keep");
    EXPECT_EQ(slurp(home.file("data/forums/drafts.txt")), "a draft");
}

TEST(Workspace, FolderThatCannotBeMadeIsIgnored) {
    test::TempDir home;
    // A plain file named data blocks every folder below it, and createWorkspace must return
    // quietly rather than throw.
    spit(home.file("data"), "a file where the folder should be");
    EXPECT_NO_THROW(createWorkspace(home.path()));
    EXPECT_FALSE(folderExists(home.file("data/edits")));
}

TEST(Workspace, PlaceholderIsByteExact) {
    const std::string expected =
        "{\\rtf1\\ansi\\ansicpg1252\\deff0\\nouicompat\\deflang1033{\\fonttbl{\\f0\\fnil\\fcharset0 "
        "Calibri;}}\n"
        "{\\colortbl ;\\red0\\green0\\blue255;}\n"
        "{\\*\\generator Riched20 10.0.19041}\\viewkind4\\uc1\n"
        "\\pard\\sa200\\sl276\\slmult1\\f0\\fs22\\lang9 This installation was only partial. This "
        "is just a placeholder. Get the correct download from {{\\field{\\*\\fldinst{HYPERLINK "
        "https://site.example }}{\\fldrslt{https://site.example\\ul0\\cf0}}}}\\f0\\fs22  \\par\n"
        "}";
    EXPECT_EQ(placeholderWelcomeRtf("https://site.example"), expected);
    // Pinning the length also guards the expected literal itself against an accidental edit.
    EXPECT_EQ(expected.size(), 421u);
}

TEST(Workspace, WelcomeDocumentIsWrittenOnlyWhenMissing) {
    test::TempDir home;
    test::RecordingDialogs dialogs;
    createWorkspace(home.path());
    EXPECT_TRUE(ensureWelcomeDocument(home.path(), "https://a.example").ok());
    EXPECT_EQ(slurp(home.file("data/newForum.rtf")), placeholderWelcomeRtf("https://a.example"));
    spit(home.file("data/newForum.rtf"), "{\\rtf1 mine}");
    EXPECT_TRUE(ensureWelcomeDocument(home.path(), "https://a.example").ok());
    EXPECT_EQ(slurp(home.file("data/newForum.rtf")), "{\\rtf1 mine}");
    EXPECT_TRUE(dialogs.shown.empty());
}

TEST(Workspace, UnwritableWelcomeDocumentIsAnErrorTextNotAMessage) {
    test::TempDir home;
    test::RecordingDialogs dialogs;
    // createWorkspace never runs here, so data/ is missing; the returned text carries the path and
    // the system's reason.
    const Status written = ensureWelcomeDocument(home.path(), "https://a.example");  // no data/
    EXPECT_FALSE(written.ok());
    EXPECT_EQ(written.error(),
              "Cannot write file \"" + home.file("data/newForum.rtf") + "\": No such file or directory");
    EXPECT_TRUE(dialogs.shown.empty());
}

namespace {

// Returns the permission bits of path itself (lstat does not follow a symlink), masked with 07777
// to drop the file type; returns 0 when path cannot be examined.
mode_t modeOf(const std::string& path) {
    struct stat st {};
    return lstat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

}  // namespace

// Forum secrets, credentials, drafts and unsealed posts live under data/: whatever the umask,
// what is already there is tightened and what comes later is made private.
TEST(Workspace, EverythingUnderDataIsPrivateToTheUser) {
    test::TempDir home;
    // A umask of 022 would leave new folders at 0755 and files at 0644, so the 0700 and 0600
    // expected below can only come from the code under test.
    const mode_t before = umask(022);
    ASSERT_TRUE(createFolder(home.file("data")));
    ASSERT_TRUE(createFolder(home.file("data/forums")));
    ASSERT_TRUE(createFolder(home.file("data/forums/F1")));
    spit(home.file("data/forums/F1/passw.txt"), "sealed");
    chmod(home.file("data/forums/F1/passw.txt").c_str(), 0644);
    spit(home.file("data/forums/F1/script"), "#!/bin/sh\n");
    chmod(home.file("data/forums/F1/script").c_str(), 0755);
    spit(home.file("outside.txt"), "not ours to change");
    chmod(home.file("outside.txt").c_str(), 0644);
    // data/link points outside data/, so protectWorkspace must leave the file it points to
    // unchanged.
    ASSERT_EQ(symlink(home.file("outside.txt").c_str(), home.file("data/link").c_str()), 0);

    protectWorkspace(home.path());
    EXPECT_EQ(modeOf(home.file("data")), 0700u);
    EXPECT_EQ(modeOf(home.file("data/forums/F1")), 0700u);
    EXPECT_EQ(modeOf(home.file("data/forums/F1/passw.txt")), 0600u);
    // The owner keeps execute on a file that had it: 0755 becomes 0700, while 0644 becomes 0600.
    EXPECT_EQ(modeOf(home.file("data/forums/F1/script")), 0700u);
    EXPECT_EQ(modeOf(home.file("outside.txt")), 0644u);  // links are not followed

    // Folders and files made after protectWorkspace must also come out private, under the same 022
    // umask.
    createWorkspace(home.path());
    EXPECT_EQ(modeOf(home.file("data/edits")), 0700u);
    ASSERT_TRUE(writeTextFile(home.file("data/edits/new.rtf"), "{\\rtf1 x}").ok());
    EXPECT_EQ(modeOf(home.file("data/edits/new.rtf")), 0600u);
    umask(before);
}
