// Publishing a draft: local checks and every answer of the permit, the pinning service and the
// registration, against a scripted service; then the whole round trip against the reference
// service.
#include <gtest/gtest.h>

#include <QTest>

#include <mutex>
#include <random>

#include "app/corvadaMain.h"
#include "app/drafts/composer.h"
#include "ipfs/dagbuilder.h"
#include "ipfs/multibase.h"
#include "postsfixture.h"
#include "posts/postfiles.h"
#include "progresscancel.h"
#include "support/scriptedserver.h"
#include "support/slowserver.h"
#include "service/server.h"
#include "storage/config.h"
#include "storage/forumsecrets.h"
#include "storage/sealed.h"
#include "storage/textfile.h"

using namespace corvada::test;

namespace {

// A minimal RTF draft body. Its md5 keys the record that hashFile() locates, so the absence checks
// in the tests refer to exactly this text.
const std::string kDraft = "{\\rtf1\\ansi A draft worth posting}";

// Each tag is typed into the new-tag box and added, and its row is then selected if the list has
// it. Clearing the selection first leaves only the given tags selected.
void selectTags(TForm1& f, const std::vector<std::string>& tags) {
    f.tagsList->clearSelection();
    for (const auto& t : tags) {
        f.newTag->setText(QString::fromStdString(t));
        f.newTagBtnClick();
        int row = -1;
        if (TForm1::findListItem(f.tagsList, QString::fromStdString(t), row))
            f.tagsList->item(row)->setSelected(true);
    }
}

// One ScriptedServer answers all of the window's URLs, and requests are told apart by path:
// permit, Pinata, Infura and registration. SetUp scripts a fully successful publication, and each
// test overrides one route with srv.on to provoke a different answer.
class Publish : public ::testing::Test {
protected:
    // srv is declared before w, so it is constructed first and its url() is usable in this
    // initializer.
    Publish() : w({srv.url(), srv.url(), srv.url() + "/infura", srv.url() + "/ipfs/"}) {}

    void SetUp() override {
        // Only the exact word "pinata" selects the Pinata route (see
        // OnlyAnExactPinataPermitUsesPinata). The second line, token42, comes back as the Bearer
        // token of the upload.
        srv.on("/getPiPermit.php", ScriptedServer::Answer{200, "pinata\ntoken42"});
        srv.on("/pinning/pinFileToIPFS", pinnedAs("IpfsHash"));
        srv.on("/infura/api/v0/add", pinnedAs("Hash"));
        // The registration answers with the forum's new index. The client saves it as index.txt
        // and lists its one post, "Listed" with CID QmNew.
        srv.on("/setOnePostIndex.php",
               ScriptedServer::Answer{200, "9,0\n" + indexPost("Member1", "t", "Listed", "QmNew")});
        // The draft file is found by its title. Setting a title and a tag lets the default post
        // pass every local check without the "No tags?" question.
        w.writeDraft("My post", kDraft);
        w.form().postTitle->setText("My post");
        selectTags(w.form(), {"news"});
    }
    // Clicking the real button also exercises its connection to sendPostBtnClick.
    void post() { QTest::mouseClick(w.form().sendPostBtn, Qt::LeftButton); }
    // An honest pinning service: it answers the CID of the file it was sent, as CIDv0 or as
    // CIDv1 in base58btc.
    ScriptedServer::Responder pinnedAs(const std::string& key, bool base58v1 = false) {
        // The responder runs on the server's thread. It derives the CID from the uploaded
        // multipart "file" field, so its answer always matches what was sent. The base58 form is
        // "z" followed by the base58btc of the CIDv1 bytes.
        return [this, key, base58v1](const httplib::Request& req, httplib::Response& res) {
            const std::string& file = req.get_file_value("file").content;
            const std::string cid = base58v1 ? "z" + corvada::ipfs::base58btcEncode(corvada::ipfs::fileCid(file, 1).bytes())
                                             : corvada::ipfs::fileCid(file, 0).text();
            // The test thread reads pinnedAnswer through pinned() while the server thread writes
            // it, hence the shared mutex. It keeps the last answer so that tests can compare the
            // registration's pnt parameter with it.
            std::lock_guard lock(pinnedMutex);
            pinnedAnswer = "{\"" + key + "\":\"" + cid + "\"}";
            res.set_content(pinnedAnswer, "application/json");
        };
    }
    // Returns the last pinning answer, or an empty string before any upload.
    std::string pinned() {
        std::lock_guard lock(pinnedMutex);
        return pinnedAnswer;
    }
    // This is the record of already-published bytes, named by the md5 of kDraft under the program
    // folder. The failure tests expect it to be absent, which is what lets the same draft be sent
    // again.
    std::string hashFile() const {
        return corvada::hashFilePath(w.form().session().programFolder, corvada::md5Hex(kDraft));
    }

    std::mutex pinnedMutex;
    std::string pinnedAnswer;
    ScriptedServer srv;
    PostsWindow w;
};

// Two local refusals happen in turn: no forum is open ("defaults"), and then the title has no
// draft file. Neither reaches the server.
TEST_F(Publish, NothingIsSentWithoutAForumOrADraft) {
    // The missing draft's message names the editor the member configured.
    w.app.changeSession([](Session& s) { s.editorPath = "C:\\Tools\\TextMaker.exe"; });
    w.form().view.openForumId("defaults");
    w.form().sendPostBtnClick();
    w.form().view.openForumId(kForumId);
    w.form().postTitle->setText("Never written");
    w.form().sendPostBtnClick();
    EXPECT_EQ(w.app.dialogs.messages(),
              (std::vector<std::string>{
                  "Currently no Forum has been selected.\nThough you can create rough RTF files "
                  "here\nNone of them can be posted to the cloud",
                  "Sorry, but the following draft is not available: \n\n[Never written]\n\nDid you "
                  "save it? Our system creates a filename from the title and expects it to have an "
                  "extension of .rtf (such as files saved by TextMaker)"}));
    EXPECT_TRUE(srv.requests().empty());
}

// A draft of 500000 bytes gets past the size check and reaches the tag question, which proves it
// was accepted. A draft of 500001 bytes gets the size refusal instead. Neither sends a request.
TEST_F(Publish, SizeLimitIsFiveHundredThousandBytes) {
    w.form().tagsList->clearSelection();  // the tag question shows that the size passed
    w.writeDraft("My post", std::string(500000, 'x'));
    post();
    w.writeDraft("My post", std::string(500001, 'x'));
    post();
    ASSERT_EQ(w.app.dialogs.shown.size(), 2u);
    EXPECT_EQ(w.app.dialogs.shown[0].kind, "question");
    EXPECT_EQ(w.app.dialogs.shown[0].caption, "No tags?");
    EXPECT_EQ(w.app.dialogs.shown[0].text,
              "You have not set any tag!\nAre you sure you still want to post?");
    EXPECT_EQ(w.app.dialogs.shown[1].text, "Sorry, no post can be greater than 500000 bytes");
    EXPECT_TRUE(srv.requests().empty());
}

// The padded title "  My post " is registered trimmed. Two selected tags are sent as "news,sport,"
// with a trailing comma.
TEST_F(Publish, RegistersSealedTrimmedTitleAndTagTextThenLoadsTheNewIndex) {
    w.writeDraft("  My post ", kDraft);
    w.form().postTitle->setText("  My post ");
    selectTags(w.form(), {"news", "sport"});
    post();
    EXPECT_EQ(w.app.dialogs.messages(),
              std::vector<std::string>{std::string("Your post [My post] was published in the forum ") +
                                       kForumId});
    const auto requests = srv.requests();
    // The requests arrive in a fixed order: permit, upload, registration.
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[0].path, "/getPiPermit.php");
    // The permit's m is md5(uhash + forum id + n + permitSalt). The nonce n is read back from the
    // request, so any nonce passes.
    EXPECT_EQ(requests[0].param("m"),
              corvada::md5Hex(w.form().session().uhash + kForumId + requests[0].param("n") +
                              corvada::config().secrets.permitSalt));
    EXPECT_EQ(requests[0].param("ph"), corvada::passwordHashOf(kPassphrase));
    EXPECT_EQ(requests[1].path, "/pinning/pinFileToIPFS");
    EXPECT_EQ(requests[1].authorization, "Bearer token42");

    const auto& reg = requests[2];
    // In the CIDv0 case, pnt carries the pinning service's JSON answer unchanged.
    EXPECT_EQ(reg.param("pnt"), pinned());
    EXPECT_EQ(pinned().rfind("{\"IpfsHash\":\"Qm", 0), 0u) << pinned();
    // Sealed fields start with the five-character marker "!~!~!". The rest is unsealed with the
    // passphrase.
    ASSERT_EQ(reg.param("title").substr(0, 5), "!~!~!");
    EXPECT_EQ(corvada::unsealString(kPassphrase, reg.param("title").substr(5)), "My post");
    ASSERT_EQ(reg.param("tags").substr(0, 5), "!~!~!");
    EXPECT_EQ(corvada::unsealString(kPassphrase, reg.param("tags").substr(5)), "news,sport,");
    // The registration uses the permit's formula, but with registerSalt.
    EXPECT_EQ(reg.param("m"), corvada::md5Hex(w.form().session().uhash + kForumId + reg.param("n") +
                                           corvada::config().secrets.registerSalt));
    EXPECT_FALSE(reg.param("now").empty());

    // The window now lists the index the registration answered with, not the local draft.
    EXPECT_EQ(w.titles(), std::vector<std::string>{"Listed"});
    // The one post the index did not list before is the published one: selected and shown.
    ASSERT_NE(w.form().postsList->currentRow(), -1);
    EXPECT_TRUE(w.form().postsList->isRowSelected(w.form().postsList->currentRow()));
    EXPECT_TRUE(w.form().currentPostTitleEtc->text().startsWith("Listed - "));
    EXPECT_EQ(slurp(w.forumPath("index.txt")), "9,0\n" + indexPost("Member1", "t", "Listed", "QmNew"));
    // The record "Title: ...\nForum: ..." is written only after a successful registration.
    EXPECT_EQ(slurp(hashFile()), std::string("Title: My post\nForum: ") + kForumId);
    // No scratch file named with "pub" remains, so the sealed upload copy has been removed.
    EXPECT_TRUE(w.scratchFiles("pub").empty());
}

// "Post!" in the composer publishes its draft with the composer's title and typed tags (not the
// tags selected on the Notes tab), through the same flow.
TEST_F(Publish, TheComposerPublishesWithItsOwnTitleAndTags) {
    corvada::ComposerStart start;
    start.title = QStringLiteral("From the composer");
    // These typed tags must register as "Garden,news,". Spaces are trimmed, the empty piece is
    // dropped, and "garden" is dropped after "Garden", keeping the first spelling.
    start.tags = QStringLiteral(" Garden, news ,, garden");
    corvada::Composer* composer = w.form().openComposer(start);
    ASSERT_NE(composer, nullptr);
    QTest::keyClicks(composer->editor(), QStringLiteral("Written in Corvada"));
    QTest::mouseClick(composer->findChild<QPushButton*>(QStringLiteral("composerPostBtn")), Qt::LeftButton);
    EXPECT_EQ(w.app.dialogs.messages(),
              std::vector<std::string>{std::string("Your post [From the composer] was published in the forum ") +
                                       kForumId});
    const auto requests = srv.requests();
    ASSERT_EQ(requests.size(), 3u);
    const auto& reg = requests[2];
    EXPECT_EQ(corvada::unsealString(kPassphrase, reg.param("title").substr(5)), "From the composer");
    EXPECT_EQ(corvada::unsealString(kPassphrase, reg.param("tags").substr(5)), "Garden,news,");
    composer->close();
}

// Each permit refusal shows its text and stops before any upload. The third case shows that a
// free-text answer is displayed as it is, even though it contains a marker.
TEST_F(Publish, PermitRefusalsShowTheirTextsAndLeaveNothingBehind) {
    const std::string permission = std::string("Permission was not given for next step\nContact ") +
                                   kSupport + " if this error persists for no reason\n\n";
    const std::string members =
        "Currently there are not enough members in this forum\nPosting is allowed ONLY after the "
        "forum has at\nleast the minimum members mentioned in our documentation\n\n";
    const std::string viewer = "You are only a viewer\nViewers cannot post anything into this forum\n\n";
    const std::string quibs =
        "There are not enough Quibs currently\navailable in this forum for posting.\n\n";
    struct Case {
        std::string permit, message;
    } cases[] = {
        {"!2!\n!4!", viewer + quibs},
        {"!1!!2!", permission + members + viewer},
        {"Forum PAUSED by its creator !2!", "Forum PAUSED by its creator !2!"},
    };
    for (const auto& c : cases) {
        srv.on("/getPiPermit.php", ScriptedServer::Answer{200, c.permit});
        w.app.dialogs.clear();
        post();
        EXPECT_EQ(w.app.dialogs.messages(), std::vector<std::string>{c.message}) << c.permit;
    }
    // Three attempts give exactly three requests, every one of them to the permit.
    EXPECT_EQ(srv.paths(), std::vector<std::string>(3, "/getPiPermit.php"));
    EXPECT_TRUE(w.scratchFiles("pub").empty());
    EXPECT_FALSE(corvada::fileExists(hashFile()));
}

// The capitalised "Pinata" is not taken as Pinata, so the upload goes to the Infura route with no
// Authorization header, and publishing still succeeds.
TEST_F(Publish, OnlyAnExactPinataPermitUsesPinata) {
    srv.on("/getPiPermit.php", ScriptedServer::Answer{200, "Pinata\ntoken42"});
    post();
    const auto requests = srv.requests();
    ASSERT_GE(requests.size(), 2u);
    EXPECT_EQ(requests[1].path, "/infura/api/v0/add");
    EXPECT_EQ(requests[1].authorization, "");
    EXPECT_EQ(w.titles(), std::vector<std::string>{"Listed"});
}

TEST_F(Publish, PinningErrorStopsBeforeRegistration) {
    // A JSON error body and a blank body both give the same generic pinning error.
    for (const char* answer : {"{\"error\":{\"reason\":\"INVALID_CREDENTIALS\"}}", "  \r\n"}) {
        srv.on("/pinning/pinFileToIPFS", ScriptedServer::Answer{401, answer});
        w.app.dialogs.clear();
        post();
        EXPECT_EQ(w.app.dialogs.messages(),
                  std::vector<std::string>{
                      std::string("There was an error pinning to the IPFS cloud\nPlease contact ") +
                      kSupport});
    }
    for (const auto& path : srv.paths()) EXPECT_NE(path, "/setOnePostIndex.php");
    EXPECT_TRUE(w.scratchFiles("pub").empty());
    EXPECT_FALSE(corvada::fileExists(hashFile()));
}

TEST_F(Publish, FailedRegistrationRecordsNothingSoTheDraftCanBeSentAgain) {
    // An empty registration answer reads as a failure to get the index. It leaves no record and no
    // index.txt.
    srv.on("/setOnePostIndex.php", ScriptedServer::Answer{200, ""});
    post();
    EXPECT_EQ(w.app.dialogs.messages(),
              std::vector<std::string>{std::string("Could not get the index file for ") + kForumId +
                                       "\nPlease contact " + kSupport});
    EXPECT_FALSE(corvada::fileExists(hashFile()));
    EXPECT_FALSE(corvada::fileExists(w.forumPath("index.txt")));

    w.app.dialogs.clear();
    post();  // not refused as a duplicate: it asks for a permit again
    // Six requests means the second attempt went through permit, upload and registration again,
    // like the first.
    EXPECT_EQ(srv.paths().size(), 6u);
}

// A node that writes CIDv1 in base58btc ("zb2rh..."): the registration names the CID as this
// client writes it, so a service that reads only that form takes it.
TEST_F(Publish, TheRegistrationNamesTheCidInItsCanonicalText) {
    // This pinning service answers CIDv1 in base58btc.
    srv.on("/pinning/pinFileToIPFS", pinnedAs("IpfsHash", true));
    post();
    EXPECT_EQ(w.app.dialogs.messages(),
              std::vector<std::string>{std::string("Your post [My post] was published in the forum ") + kForumId});
    const auto registered = srv.requests("/setOnePostIndex.php");
    ASSERT_EQ(registered.size(), 1u);
    // The offsets strip {"IpfsHash":" (13 characters) and "} (2 characters), leaving the bare CID,
    // so the length is size minus 15.
    const std::string written = pinned().substr(13, pinned().size() - 15);
    ASSERT_EQ(written.substr(0, 5), "zb2rh") << pinned();
    // Parsing and re-printing the CID gives the base32 CIDv1 text. The registration's pnt must
    // carry that text, not the base58 form the node wrote.
    const std::string canonical = corvada::ipfs::parseCid(written)->text();
    EXPECT_EQ(canonical.substr(0, 7), "bafkrei");
    EXPECT_EQ(registered[0].param("pnt"), "{\"IpfsHash\":\"" + canonical + "\"}");
}

// Every reason the service gives for not registering reads in words that say what happened
// and whether anything was spent.
TEST_F(Publish, RegistrationRefusalsAreSaidInWords) {
    // Each case sets a status and an X-Corvada-Refusal reason. The single message must contain the
    // given words and must never fall back to the generic "Could not get the index file" text. An
    // unknown reason is quoted in parentheses.
    struct Case {
        int status;
        std::string reason, says;
    } cases[] = {
        {503, "the IPFS node did not answer in time; nothing was spent", "its IPFS node whether the post is stored"},
        {503, "the IPFS node failed to answer; nothing was spent", "the node is down, busy or failing"},
        {502, "the IPFS node's answer does not prove the content; nothing was spent",
         "does not show it holds the post"},
        {403, "the pinned content is unknown", "does not find the post among the pinned content"},
        {403, "this content is already registered in the forum", "already lists this post"},
        {403, "balance too low", "not enough Quibs in the forum"},
        {403, "posting refused: !2!", "You are only a viewer"},
        {400, "the pinning answer names no CID", "could not read the post's address"},
        {403, "a reason from a newer service", "did not register the post (a reason from a newer service)"},
    };
    for (const auto& c : cases) {
        srv.on("/setOnePostIndex.php", [c](const httplib::Request&, httplib::Response& res) {
            res.status = c.status;
            res.set_header("X-Corvada-Refusal", c.reason);
        });
        w.app.dialogs.clear();
        post();
        const auto messages = w.app.dialogs.messages();
        ASSERT_EQ(messages.size(), 1u) << c.reason;
        EXPECT_NE(messages[0].find(c.says), std::string::npos) << c.reason << "\n" << messages[0];
        EXPECT_EQ(messages[0].find("Could not get the index file"), std::string::npos) << messages[0];
    }
    // No refusal leaves a record of the draft's bytes.
    EXPECT_FALSE(corvada::fileExists(hashFile()));
}

// The whole round trip on the reference service: publish through both pinning stand-ins, find
// the posts listed, refuse the same bytes again, download one back.
TEST(PublishOnService, PostsAreListedRefusedAsDuplicatesAndDownloadable) {
    ForumService svc;  // permits alternate: Pinata first, then Infura
    PostsWindow w(svc.urls());
    // The window's member hash is registered in the forum, and the refresh loads it before
    // anything is posted.
    svc.registerForum(w.form().session().uhash);
    TForm1& f = w.form();
    f.RefreshLabelClick();

    w.writeDraft("Weekly report", kDraft);
    // The second draft differs by one trailing space, so its md5 and CID differ and it is not a
    // duplicate of the first.
    w.writeDraft("Second report", kDraft + " ");
    for (const char* title : {"Weekly report", "Second report"}) {
        f.postTitle->setText(title);
        selectTags(f, {"news", "sport"});
        f.sendPostBtnClick();
    }
    const std::string published = std::string("] was published in the forum ") + kForumId;
    EXPECT_EQ(w.app.dialogs.messages(),
              (std::vector<std::string>{"Your post [Weekly report" + published,
                                        "Your post [Second report" + published}));
    EXPECT_EQ(w.titles(), (std::vector<std::string>{"Weekly report", "Second report"}));
    // The post just published is the one selected and shown.
    EXPECT_EQ(f.postsList->currentRow(), 1);
    EXPECT_EQ(f.postsList->selectedRows().size(), 1u);
    EXPECT_TRUE(f.currentPostTitleEtc->text().startsWith("Second report - "));
    EXPECT_EQ(f.postTitle->text(), "Second report");
    w.app.dialogs.clear();
    EXPECT_EQ(w.record(0).tags, "news,sport,");
    // The saved index begins with the forum's current balance on the service; its first five
    // characters are compared.
    EXPECT_EQ(slurp(w.forumPath("index.txt")).substr(0, 5), std::to_string(*svc.service->balance(kForumId)).substr(0, 5));

    // The same bytes again: refused, naming what the first publication recorded.
    f.postTitle->setText("Weekly report");
    selectTags(f, {"news"});
    f.sendPostBtnClick();
    // The refusal quotes the record text that the first publication wrote.
    const std::string duplicate = std::string("The same content was previously uploaded:\n[Title: Weekly report\nForum: ") +
                                  kForumId + "]\n\nIf you still want to upload, please make some changes and try "
                                  "again. This system will NOT allow uploading exactly the same content that was "
                                  "previously used.";
    EXPECT_EQ(w.app.dialogs.messages(), std::vector<std::string>{duplicate});

    // Downloading the second post back gives the published bytes and records them.
    f.postsList->setCurrentRow(1);
    // The click shows the post's caption, and the double click downloads it to
    // downloaded/<cid>.rtf. It records a hash entry whose title is that caption.
    f.postsListClick();
    const QString caption = f.currentPostTitleEtc->text();
    f.postsListDblClick();
    EXPECT_EQ(slurp(w.forumPath("downloaded/" + w.record(1).cid + ".rtf")), kDraft + " ");
    const std::string recorded = "Title: " + caption.toStdString() + "\nForum: " + kForumId;
    EXPECT_EQ(slurp(corvada::hashFilePath(f.session().programFolder, corvada::md5Hex(kDraft + " "))), recorded);

    // A new draft with exactly the downloaded bytes cannot be published as new.
    w.app.dialogs.clear();
    // This draft has the very bytes just downloaded, so it is refused citing the download's
    // record, and the list keeps two posts.
    w.writeDraft("Copied", kDraft + " ");
    f.postTitle->setText("Copied");
    selectTags(f, {"news"});
    f.sendPostBtnClick();
    ASSERT_EQ(w.app.dialogs.messages().size(), 1u);
    EXPECT_NE(w.app.dialogs.messages()[0].find("[" + recorded + "]"), std::string::npos);
    EXPECT_EQ(w.titles().size(), 2u);
}

// A pinning service that names another address is shown as an error naming it, and the
// post goes no further: no registration, no record, the draft can be sent again.
TEST_F(Publish, APinningServiceNamingAnotherAddressIsReportedAndNothingRegistered) {
    // A fixed QmNew is not the CID of the uploaded draft, so the client must detect the mismatch.
    srv.on("/pinning/pinFileToIPFS", ScriptedServer::Answer{200, "{\"IpfsHash\":\"QmNew\"}"});
    post();
    // The error names the service as host:port, that is, the URL without its scheme.
    const std::string peer = srv.url().substr(std::string("http://").size());
    EXPECT_EQ(w.app.dialogs.texts("error"),
              std::vector<std::string>{"The pinning service Pinata (" + peer +
                                       ") answered with the address QmNew, which is not the address of the post "
                                       "it was sent. The post was not registered and nothing was spent."});
    EXPECT_TRUE(srv.requests("/setOnePostIndex.php").empty());
    EXPECT_FALSE(corvada::fileExists(hashFile()));
    EXPECT_TRUE(w.scratchFiles("pub").empty());
}

// Once the registration is sent, Cancel cannot stop it (the button says so by being disabled):
// the post is published and said so.
TEST_F(Publish, CancelDuringTheRegistrationStillPublishes) {
    const QuickProgress quick;
    const auto pressed = std::make_shared<CancelPress>();
    // The handler blocks until Cancel has been pressed, so the press comes while the registration
    // request is in flight. The shared CancelPress crosses from the server thread to the test.
    srv.on("/setOnePostIndex.php", [pressed](const ScriptedServer::Request&) {
        pressed->waitPressed();
        return ScriptedServer::Answer{200, "9,0\n" + indexPost("Member1", "t", "Listed", "QmNew")};
    });
    cancelNextProgress(pressed, QStringLiteral("Registering"));
    post();
    ASSERT_TRUE(pressed->pressed);
    // The button was already disabled when it was pressed.
    EXPECT_FALSE(pressed->buttonEnabled);
    EXPECT_EQ(w.app.dialogs.messages(),
              std::vector<std::string>{std::string("Your post [My post] was published in the forum ") +
                                       kForumId});
    EXPECT_EQ(w.titles(), std::vector<std::string>{"Listed"});
    EXPECT_EQ(slurp(hashFile()), std::string("Title: My post\nForum: ") + kForumId);
}

// Letters that sealing cannot compress, so the upload stays as large as the draft.
std::string randomText(std::size_t size) {
    // The fixed seed makes the text identical on every run.
    std::mt19937 random(7);
    std::uniform_int_distribution<int> letter('a', 'z');
    std::string text(size, ' ');
    for (char& c : text) c = char(letter(random));
    return text;
}

// The pinning service takes part of the upload and stalls; Cancel comes during the upload, before
// the registration: nothing is spent, the service's index and the window stay as they were.
TEST(PublishOnService, CancelDuringTheUploadSpendsNothing) {
    const QuickProgress quick;
    ForumService svc("pinata");
    // Both pinning URLs point to the stalling server, so whichever route the permit picks, the
    // upload stalls there.
    SlowServer pinning({"{}", true, 1000, 64 * 1024});
    PostsWindow::Urls urls = svc.urls();
    urls.pinata = pinning.url();
    urls.infura = pinning.url();
    PostsWindow w(urls);
    svc.registerForum(w.form().session().uhash);
    TForm1& f = w.form();
    f.RefreshLabelClick();
    ASSERT_TRUE(w.app.dialogs.shown.empty());
    // The balance, index and label are snapshotted before posting, so that afterwards the test can
    // show the cancel changed none of them.
    const long balance = svc.service->balance(kForumId).value();
    const std::string index = slurp(w.forumPath("index.txt"));
    const QString balanceText = f.balanceQuibsLabel->text();
    // At 400000 letters plus the RTF wrapper, the draft stays under the 500000-byte limit.
    const std::string draftText = "{\\rtf1 " + randomText(400000) + "}";
    const std::string draft = w.writeDraft("Never sent", draftText);
    f.postTitle->setText("Never sent");
    selectTags(f, {"news"});
    // The snapshot of every scratch file lets the test show that the sealed copy is removed on
    // cancel.
    const auto scratchBefore = w.scratchFiles("");

    const auto press = cancelNextProgress(QStringLiteral("Uploading"), true);
    f.sendPostBtnClick();
    const auto ended = std::chrono::steady_clock::now();
    ASSERT_TRUE(press->pressed);
    // The time from the press until sendPostBtnClick returns must stay within kCancelEndsWithin.
    EXPECT_LT(ended - press->at, kCancelEndsWithin);
    EXPECT_TRUE(w.app.dialogs.shown.empty());
    EXPECT_EQ(svc.service->balance(kForumId).value(), balance);
    // The service's log shows the registration was never called.
    EXPECT_EQ(svc.requestLog().find("setOnePostIndex"), std::string::npos);
    EXPECT_EQ(slurp(w.forumPath("index.txt")), index);
    EXPECT_EQ(slurp(draft), draftText);
    EXPECT_FALSE(corvada::fileExists(corvada::hashFilePath(f.session().programFolder, corvada::md5Hex(draftText))));
    EXPECT_EQ(w.scratchFiles(""), scratchBefore) << "the sealed copy is gone";
    EXPECT_EQ(f.balanceQuibsLabel->text(), balanceText);
    EXPECT_EQ(f.postTitle->text(), "Never sent");
    EXPECT_TRUE(w.titles().empty());

    // The service lists nothing new.
    f.RefreshLabelClick();
    EXPECT_TRUE(w.app.dialogs.shown.empty());
    EXPECT_TRUE(w.titles().empty());
    EXPECT_EQ(f.balanceQuibsLabel->text(), balanceText);
}

}  // namespace
