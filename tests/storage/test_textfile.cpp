/*
 * Tests the plain file helpers: trimming, and reading text files with line breaks normalised and
 * Ctrl-Z ending the text. It also covers writing exact bytes with a Status that names the file on
 * failure, and private scratch files in a per-user folder under TMPDIR. The remaining tests cover
 * existence, size, deletion and single-level folder creation, and RecordingDialogs confirms that
 * writing shows no dialog.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "storage/textfile.h"
#include "support/recordingdialogs.h"
#include "support/tempdir.h"

using namespace corvada;
using corvada::test::slurp;
using corvada::test::spit;

TEST(Trim, RemovesCodesZeroTo32AtBothEndsOnly) {
    // The explicit length keeps the leading NUL, which would otherwise end the C string.
    EXPECT_EQ(trim(std::string("\0\t \x01" "a b\r\n\x20", 9)), "a b");
    EXPECT_EQ(trim(" \x1f "), "");
    EXPECT_EQ(trim("\x7f" "x\x80"), "\x7f" "x\x80");  // 127 and above are kept
}

TEST(ReadTextFile, LineBreaksControlZAndTrimming) {
    struct Case {
        const char* name;
        std::string bytes;
        std::string expected;
    } cases[] = {
        {"no line break", "abc", "abc"},
        {"CR LF and blank lines", "  a\r\nb\r\n\r\n", "a\nb"},
        {"lone CR", "a\rb", "a\nb"},
        {"LF CR is two breaks", "a\n\rb", "a\n\nb"},
        {"Ctrl-Z ends the file", std::string("a\x1a" "b"), "a"},
        {"Ctrl-Z first", std::string("\x1a" "abc"), ""},
        {"inner blanks kept", "a  \n  b", "a  \n  b"},
        {"NUL inside a line kept", std::string("a\0b", 3), std::string("a\0b", 3)},
        {"empty", "", ""},
    };
    // Each case writes raw bytes and reads them back. CR LF and a lone CR become LF, LF followed
    // by CR counts as two breaks, Ctrl-Z ends the text, and the ends are trimmed, so trailing
    // blank lines go.
    corvada::test::TempDir dir;
    for (const auto& c : cases) {
        const std::string path = dir.file("t.txt");
        spit(path, c.bytes);
        EXPECT_EQ(readTextFile(path), c.expected) << c.name;
    }
    // A missing file reads as empty text rather than as an error.
    EXPECT_EQ(readTextFile(dir.file("missing.txt")), "");
}

TEST(WriteTextFile, WritesExactBytesAndRoundTrips) {
    corvada::test::TempDir dir;
    corvada::test::RecordingDialogs dialogs;
    ASSERT_TRUE(writeTextFile(dir.file("e.txt"), "").ok());
    // Empty text makes a zero-byte file, with no line break added.
    EXPECT_EQ(fileSize(dir.file("e.txt")), 0);
    ASSERT_TRUE(writeTextFile(dir.file("a.txt"), "abc").ok());
    EXPECT_EQ(slurp(dir.file("a.txt")), "abc");
    const std::string text = "first line\nsecond\n\nfourth";
    ASSERT_TRUE(writeTextFile(dir.file("r.txt"), text).ok());
    // Writing adds no line-break translation, so reading back gives the same text.
    EXPECT_EQ(readTextFile(dir.file("r.txt")), text);
    // Truncates a longer existing file.
    ASSERT_TRUE(writeTextFile(dir.file("r.txt"), "x").ok());
    EXPECT_EQ(slurp(dir.file("r.txt")), "x");
    EXPECT_TRUE(dialogs.shown.empty());
}

TEST(WriteTextFile, FailsNamingTheFileWithTheSystemErrorTextAndShowsNothing) {
    corvada::test::TempDir dir;
    corvada::test::RecordingDialogs dialogs;
    const corvada::Status written = writeTextFile(dir.file("no-such-folder/x.txt"), "abc");
    EXPECT_FALSE(written.ok());
    // The error text is the quoted path followed by the system's message for the failed open.
    EXPECT_EQ(written.error(),
              "Cannot write file \"" + dir.file("no-such-folder/x.txt") + "\": No such file or directory");
    EXPECT_TRUE(dialogs.shown.empty());
}

TEST(MakeTempFile, CreatesDistinctPrivateFilesInAPrivateFolder) {
    corvada::test::TempDir dir;
    setenv("TMPDIR", dir.path().c_str(), 1);
    const std::string a = makeTempFile("ee");
    const std::string b = makeTempFile("ee");
    ASSERT_FALSE(a.empty());
    ASSERT_FALSE(b.empty());
    EXPECT_NE(a, b);
    EXPECT_TRUE(fileExists(a));
    EXPECT_TRUE(fileExists(b));
    EXPECT_EQ(fileSize(a), 0);
    const std::string folder = scratchFolder();
    // The scratch folder is TMPDIR followed by corvada-<uid>/, so dir.path() must end in a slash
    // for this to match.
    EXPECT_EQ(folder, dir.path() + "corvada-" + std::to_string(getuid()) + "/");
    // Each file starts with the given prefix inside that folder.
    EXPECT_EQ(a.rfind(folder + "ee", 0), 0u) << a;
    struct stat st {};
    ASSERT_EQ(stat(folder.c_str(), &st), 0);
    // The folder is 0700 and each file is 0600, so only the owner can list or read them.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    ASSERT_EQ(stat(a.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    unsetenv("TMPDIR");
}

TEST(MakeTempFile, RefusesAScratchFolderOthersCanEnter) {
    corvada::test::TempDir dir;
    setenv("TMPDIR", dir.path().c_str(), 1);
    const std::string folder = dir.path() + "corvada-" + std::to_string(getuid());
    // Creates the expected folder name ahead of time, open to everyone; chmod sets 0777 whatever
    // the umask is.
    ASSERT_EQ(mkdir(folder.c_str(), 0777), 0);
    chmod(folder.c_str(), 0777);
    // An empty path means the scratch file was refused.
    EXPECT_EQ(makeTempFile("aa"), "");
    // A symbolic link planted under that name is refused too.
    rmdir(folder.c_str());
    ASSERT_EQ(mkdir(dir.file("elsewhere").c_str(), 0700), 0);
    ASSERT_EQ(symlink(dir.file("elsewhere").c_str(), folder.c_str()), 0);
    EXPECT_EQ(makeTempFile("aa"), "");
    unsetenv("TMPDIR");
}

TEST(FileHelpers, ExistenceDeletionAndFolders) {
    corvada::test::TempDir dir;
    EXPECT_TRUE(createFolder(dir.file("sub")));
    EXPECT_FALSE(createFolder(dir.file("sub")));        // exists already
    // A missing parent makes createFolder fail, because it creates one level only.
    EXPECT_FALSE(createFolder(dir.file("a/b")));        // single level only
    EXPECT_TRUE(folderExists(dir.file("sub")));
    EXPECT_FALSE(fileExists(dir.file("sub")));
    spit(dir.file("f"), "12345");
    EXPECT_TRUE(fileExists(dir.file("f")));
    EXPECT_EQ(fileSize(dir.file("f")), 5);
    bool ok = false;
    EXPECT_EQ(readFileBytes(dir.file("f"), &ok), "12345");
    EXPECT_TRUE(ok);
    EXPECT_TRUE(deleteFile(dir.file("f")));
    EXPECT_FALSE(fileExists(dir.file("f")));
    // Deleting a file that is already gone still reports success.
    EXPECT_TRUE(deleteFile(dir.file("f")));  // already gone
    // fileSize gives -1 for a missing file.
    EXPECT_EQ(fileSize(dir.file("f")), -1);
    readFileBytes(dir.file("f"), &ok);
    // readFileBytes reports the failure through the flag.
    EXPECT_FALSE(ok);
}
