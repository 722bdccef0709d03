// A whole journey on computers whose program folders have their local key in memory, against
// the reference service: a forum created, joined, a draft written in the external editor and
// published, the forum kept offline and searched. Then every byte of every file under both
// program folders and the scratch folder (SQLite pages, journals and logs included) is looked
// through for what must not be readable without the key: a post's words, a draft's words,
// titles, the forum passphrase and the lines of the credential texts.
#include <gtest/gtest.h>

#include <QAction>
#include <QTest>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <memory>
#include <optional>
#include <utility>

#include "app/corvadaMain.h"
#include "app/creationDesc.h"
#include "app/searchForums.h"
#include "computer.h"
#include "drafts/draftsguikit.h"
#include "forums/credentials.h"
#include "forums/forumrequests.h"
#include "net/transport.h"
#include "search/searchservice.h"
#include "service/server.h"
#include "storage/forumsecrets.h"
#include "storage/privatefile.h"
#include "storage/sealed.h"
#include "storage/sharedsecrets.h"
#include "storage/textfile.h"

using namespace corvada::test;
using corvada::service::Service;
using Messages = std::vector<std::string>;

namespace {

const std::string kForum = "OrchardLedger";
const unsigned char kKey[corvada::PrivateKeyVault::kKeySize] = {
    0x5a, 0x13, 0xc7, 0x88, 0x02, 0xfe, 0x41, 0x9b, 0x6d, 0x30, 0xa4, 0x17, 0xe9, 0x55, 0x2c, 0x71,
    0x08, 0xbd, 0x93, 0x4f, 0x66, 0xd2, 0x1a, 0x85, 0xc3, 0x39, 0x7e, 0xf0, 0x24, 0x9a, 0x5f, 0xb6};

// Words that occur nowhere but in what the member writes, so any file holding one leaks it.
const std::string kPostTitle = "Quincegrove tally";
const std::string kPostText = "Overwintered medlars beneath burlap, sixteen crates.";
const std::string kDraftTitle = "Heronmere musings";
const std::string kDraftText = "Clandestine nightjars nesting by the sluice.";

std::string rtfDocument(const std::string& text) {
    return "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fnil\\fcharset0 Calibri;}}\n"
           "\\pard\\f0\\fs22 " + text + "\\par\n}\n";
}

std::string lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

// A secret and its name for the report. Words are looked for without regard to case (the
// search index keeps them lower-cased).
struct Secret {
    std::string what;
    std::string text;
};

// What anyone can read of a file's bytes with the README alone: the bytes, and what opens with
// the public [SECRETS] passphrases, whole or line by line, twice over (a credential text holds
// a sealed passphrase line).
void readableWithPublicKnowledge(const std::string& bytes, int depth, std::vector<std::string>* out) {
    out->push_back(bytes);
    if (depth == 0) return;
    std::vector<std::string> pieces{corvada::trim(bytes)};
    for (size_t start = 0, end; start < bytes.size(); start = end + 1) {
        end = bytes.find('\n', start);
        if (end == std::string::npos) end = bytes.size();
        pieces.push_back(corvada::trim(bytes.substr(start, end - start)));
    }
    for (const char* passphrase : {corvada::defaults::kSecretFilePassphrase, corvada::defaults::kCredentialsPassphrase})
        for (const std::string& piece : pieces) {
            std::string plain;
            if (piece.size() >= 16 && corvada::unsealBytes(passphrase, piece, &plain))
                readableWithPublicKnowledge(plain, depth - 1, out);
        }
}

// Every "file: secret" found under the folders.
std::vector<std::string> leaks(const std::vector<std::string>& folders, const std::vector<Secret>& secrets) {
    std::vector<std::string> found;
    for (const std::string& folder : folders)
        for (const auto& [name, bytes] : filesUnder(folder)) {
            std::vector<std::string> readable;
            readableWithPublicKnowledge(bytes, 2, &readable);
            for (const Secret& secret : secrets)
                for (const std::string& text : readable)
                    if (lower(text).find(lower(secret.text)) != std::string::npos) {
                        found.push_back(folder + name + ": " + secret.what +
                                        (&text == &readable.front() ? "" : " (opened with a public passphrase)"));
                        break;
                    }
        }
    return found;
}

class PrivateJourney : public ::testing::Test {
protected:
    PrivateJourney() {
        if (const char* tmp = std::getenv("TMPDIR")) oldTmp = tmp;
        setenv("TMPDIR", scratch.path().c_str(), 1);
        corvada::PrivateKeyVault::unlock(kKey);
        service = startJourneyService(corvada::service::Options{}.postingCostQuibs);
        editor = std::make_unique<StandInEditor>(editorControl);
        creator = std::make_unique<Computer>(journeyIni(*service), "creator");
        member = std::make_unique<Computer>(journeyIni(*service), "member");
    }
    ~PrivateJourney() override {
        creator.reset();
        member.reset();
        corvada::PrivateKeyVault::setUnprotected();
        if (oldTmp) setenv("TMPDIR", oldTmp->c_str(), 1);
        else unsetenv("TMPDIR");
    }

    TempDir scratch;
    std::optional<std::string> oldTmp;
    std::unique_ptr<Service> service;
    TempDir editorControl;
    std::unique_ptr<StandInEditor> editor;
    std::unique_ptr<Computer> creator, member;
};

TEST_F(PrivateJourney, NoKnownPlaintextInAnyFileOfTheProgramOrScratchFolders) {
    // ---- The creator creates the forum.
    creator->use();
    TForm1& cf = creator->f();
    ASSERT_EQ(creator->createForum(kForum, service->mintQuibs(100000),
                                   QStringLiteral("An orchard's ledger. What ripened, what rotted, what the birds took."),
                                   QStringLiteral("orchard@upi")),
              Messages{"Success. The forum is now created!"});
    const auto passphrase = corvada::readSealedText(creator->forumPath(kForum, "passw.txt"));
    ASSERT_TRUE(passphrase.ok()) << passphrase.error();
    const std::string editorCredentials =
        corvada::trim(corvada::readPrivateFile(creator->forumPath(kForum, "editorCredentials.txt")));
    const std::string viewerCredentials =
        corvada::trim(corvada::readPrivateFile(creator->forumPath(kForum, "viewerCredentials.txt")));
    ASSERT_FALSE(editorCredentials.empty());

    // ---- The member joins with the editor credentials; a third member joins by request, so
    // the forum may post.
    member->use();
    TForm1& mf = member->f();
    member->showTab(mf.TabSheet1);
    mf.joinForumId->setText(QString::fromStdString(kForum));
    mf.joinQuibCode->setText(QString::fromStdString(service->mintQuibs(10000)));
    mf.forumCredentials->setPlainText(QString::fromStdString(editorCredentials));
    mf.joinForumBtn->click();
    ASSERT_EQ(member->takeMessages(), Messages{"Congrats! You have now joined the forum!"});
    const std::string role = corvada::readCredentialText(editorCredentials).roleHash;
    const corvada::JoinRequest third{"", kForum, service->mintQuibs(10000), role, corvada::md5Hex("third member"),
                                     corvada::unixTimeText()};
    ASSERT_EQ(corvada::postForm(service->baseUrl() + "/joinForum.php", corvada::joinFields(third)),
              corvada::joinConfirmation(third.n));

    // ---- The member writes two drafts in the external editor and publishes one.
    ASSERT_NO_FATAL_FAILURE(member->openForum(kForum));
    ASSERT_NO_FATAL_FAILURE(member->showDrafts());
    for (const auto& [title, text] : {std::pair{kPostTitle, kPostText}, std::pair{kDraftTitle, kDraftText}}) {
        editor->willWrite(rtfDocument(text));
        mf.postTitle->setText(QString::fromStdString(title));
        mf.editPostBtn->click();
        EXPECT_EQ(member->takeMessages(), Messages{});
        EXPECT_TRUE(mf.currentPost->toPlainText().contains(QString::fromStdString(text))) << title;
    }
    ASSERT_NO_FATAL_FAILURE(member->showPosts());
    mf.tagsList->clearSelection();
    mf.newTag->setText(QStringLiteral("orchard"));
    mf.newTagBtn->click();
    const auto tag = mf.tagsList->findItems(QStringLiteral("orchard"), Qt::MatchExactly);
    ASSERT_EQ(tag.size(), 1);
    tag.first()->setSelected(true);
    mf.postTitle->setText(QString::fromStdString(kPostTitle));
    mf.sendPostBtn->click();
    EXPECT_EQ(member->takeMessages(),
              Messages{"Your post [" + kPostTitle + "] was published in the forum " + kForum});

    // ---- The creator opens the forum, keeps it offline and finds the post by its words.
    ASSERT_NO_FATAL_FAILURE(creator->openForum(kForum));
    ASSERT_NO_FATAL_FAILURE(creator->showPosts());
    cf.RefreshLabelClick();
    ASSERT_EQ(cf.postsList->count(), 1);
    QAction* keep = nullptr;
    for (QAction* action : cf.postsList->actions())
        if (action->objectName() == QStringLiteral("keepForumOfflineAction")) keep = action;
    ASSERT_NE(keep, nullptr);
    keep->trigger();
    const Messages kept = creator->takeMessages();
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_NE(kept[0].find("kept for offline reading"), std::string::npos) << kept[0];
    ASSERT_EQ(filesUnder(creator->forumPath(kForum, "downloaded/")).size(), 1u);
    creator->f().searchIndex()->flush();
    cf.searchBtn->click();
    TForm5& search = creator->app.search();
    search.searchEdit->setText(QStringLiteral("medlars burlap"));
    search.Search->click();
    ASSERT_EQ(search.searchResults->count(), 1);
    EXPECT_EQ(search.searchResults->item(0)->text().toStdString(), kPostTitle);
    EXPECT_EQ(creator->takeMessages(), Messages{});
    // The member searches the drafts too, through the index.
    member->use();
    ASSERT_NO_FATAL_FAILURE(member->showDrafts());
    member->f().searchIndex()->flush();
    const auto drafts = member->f().searchIndex()->search(
        member->forumPath(kForum, "edits/"), QStringLiteral("nightjars"), 10);
    ASSERT_TRUE(drafts.has_value());
    EXPECT_EQ(drafts->size(), 1u);

    // ---- Nothing of it is readable in any file without the key.
    std::vector<Secret> secrets = {
        {"the post's words", "medlars beneath burlap"}, {"a post word as the index keeps it", "overwintered"},
        {"the draft's words", "nightjars nesting"},     {"a draft word as the index keeps it", "clandestine"},
        {"the post's title", kPostTitle},               {"the draft's title", kDraftTitle},
        {"the forum passphrase", passphrase.value()},
    };
    for (const std::string& text : {editorCredentials, viewerCredentials})
        for (const std::string& line : corvada::credentialFieldLines(text))
            if (corvada::trim(line).size() >= 8) secrets.push_back({"a credential line", corvada::trim(line)});
    const std::vector<std::string> found =
        leaks({creator->path(""), member->path(""), corvada::scratchFolder()}, secrets);
    std::string report;
    for (const std::string& leak : found) report += "\n  " + leak;
    EXPECT_TRUE(found.empty()) << "plaintext found:" << report;
}

}  // namespace
