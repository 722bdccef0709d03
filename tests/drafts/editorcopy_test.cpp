// A draft's plaintext copy for the external editor, left in the scratch folder by a program
// killed while the editor ran: the next start seals it back into its draft and removes it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>

#include "drafts/editorcopy.h"
#include "storage/privatefile.h"
#include "storage/textfile.h"
#include "support/tempdir.h"

namespace corvada {
namespace {

using Names = std::vector<std::string>;

const unsigned char kKey[PrivateKeyVault::kKeySize] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16,
                                                       17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32};
const unsigned char kOtherKey[PrivateKeyVault::kKeySize] = {9};

// Each test has a scratch folder of its own and the folder's key in memory.
class LeftEditorCopies : public ::testing::Test {
protected:
    void SetUp() override {
        if (const char* tmp = std::getenv("TMPDIR")) oldTmp_ = tmp;
        setenv("TMPDIR", tmp_.path().c_str(), 1);
        PrivateKeyVault::unlock(kKey);
    }
    void TearDown() override {
        PrivateKeyVault::setUnprotected();
        if (oldTmp_) setenv("TMPDIR", oldTmp_->c_str(), 1);
        else unsetenv("TMPDIR");
    }
    std::string draft(const test::TempDir& folder, const std::string& title, const std::string& text) {
        std::filesystem::create_directories(folder.file("data/edits"));
        const std::string path = folder.file("data/edits/" + title + ".rtf");
        EXPECT_TRUE(writePrivateFile(path, text).ok());
        return path;
    }
    Names scratchFiles() const {
        Names names;
        for (const auto& [name, bytes] : test::filesUnder(scratchFolder())) names.push_back(name);
        return names;
    }
    test::TempDir tmp_, folder_;

private:
    std::optional<std::string> oldTmp_;
};

TEST_F(LeftEditorCopies, AreSealedBackIntoTheirDraftsAndRemoved) {
    const struct {
        const char* what;
        std::function<void(const EditorCopy&)> editorLeft;  // what the editor had done when the program died
        std::string draftAfter;
        bool writtenBack;
    } cases[] = {
        {"a saved copy", [](const EditorCopy& c) { test::spit(c.copy, "{\\rtf1 otters at dawn}"); }, "{\\rtf1 otters at dawn}", true},
        {"a copy left as it was given", [](const EditorCopy&) {}, "{\\rtf1 heron draft}", true},
        {"a copy the program had not filled", [](const EditorCopy& c) { test::spit(c.copy, ""); }, "{\\rtf1 heron draft}", false},
        {"a copy the editor removed", [](const EditorCopy& c) { deleteFile(c.copy); }, "{\\rtf1 heron draft}", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = draft(folder_, "Heron title", "{\\rtf1 heron draft}");
        auto copy = makeEditorCopy(path);
        ASSERT_TRUE(copy.ok()) << copy.error();
        EXPECT_EQ(copy.value().copy.rfind(scratchFolder() + "edit-", 0), 0u);
        EXPECT_EQ(test::slurp(copy.value().copy), "{\\rtf1 heron draft}");
        // Only the copy is plain: the record naming the draft is sealed.
        EXPECT_TRUE(isPrivateSealed(test::slurp(copy.value().record)));
        c.editorLeft(copy.value());

        const Names written = sealBackLeftEditorCopies(folder_.path());
        EXPECT_EQ(written, c.writtenBack ? Names{path} : Names{});
        EXPECT_EQ(readPrivateFile(path), c.draftAfter);
        EXPECT_TRUE(isPrivateSealed(test::slurp(path)));
        EXPECT_EQ(scratchFiles(), Names{});
    }
}

// Copies of another program folder stay for it, whether their record opens with this key or not;
// with the key not in memory nothing is touched.
TEST_F(LeftEditorCopies, OfAnotherFolderOrWhileLockedStay) {
    test::TempDir other;
    ASSERT_TRUE(makeEditorCopy(draft(other, "Theirs", "{\\rtf1 theirs}")).ok());
    PrivateKeyVault::unlock(kOtherKey);
    ASSERT_TRUE(makeEditorCopy(draft(other, "Sealed otherwise", "{\\rtf1 other key}")).ok());
    PrivateKeyVault::unlock(kKey);
    const std::string mine = draft(folder_, "Mine", "{\\rtf1 mine}");
    auto copy = makeEditorCopy(mine);
    ASSERT_TRUE(copy.ok());
    test::spit(copy.value().copy, "{\\rtf1 mine, edited}");
    ASSERT_EQ(scratchFiles().size(), 6u);

    PrivateKeyVault::lock();
    EXPECT_EQ(sealBackLeftEditorCopies(folder_.path()), Names{});
    EXPECT_EQ(scratchFiles().size(), 6u);

    PrivateKeyVault::unlock(kKey);
    EXPECT_EQ(sealBackLeftEditorCopies(folder_.path()), Names{mine});
    EXPECT_EQ(readPrivateFile(mine), "{\\rtf1 mine, edited}");
    EXPECT_EQ(scratchFiles().size(), 4u);
    EXPECT_EQ(readPrivateFile(other.file("data/edits/Theirs.rtf")), "{\\rtf1 theirs}");
}

}  // namespace
}  // namespace corvada
