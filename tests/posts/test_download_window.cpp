// Downloading a post through the gateway, against a scripted service and gateway.
#include <gtest/gtest.h>

#include <QTest>

#include "app/corvadaMain.h"
#include "ipfs/car.h"
#include "ipfs/dagbuilder.h"
#include "ipfs/multibase.h"
#include "net/scopedconfig.h"
#include "postsfixture.h"
#include "posts/postfiles.h"
#include "posts/verifiedfetch.h"
#include "progresscancel.h"
#include "search/searchservice.h"
#include "support/indexedsearch.h"
#include "support/scriptedserver.h"
#include "support/slowserver.h"
#include "storage/config.h"
#include "storage/forumsecrets.h"
#include "storage/sealed.h"
#include "storage/textfile.h"

using namespace corvada::test;

namespace {

// Plain RTF that the fixture seals with the forum passphrase before serving; its md5 names the
// hash record file, and its text is what the post pane must show.
const std::string kRtf = "{\\rtf1\\ansi Hello from IPFS}";
// Compared whole against the question box, so every word and line break must match.
const char* kAskAgain =
    "This file is already on your disk\nDownloading again will overwrite it\n\nIt will be "
    "surprising if you got anything different as the IPFS cloud is quite immutable (i.e always "
    "the same)";

// The CIDv0 Kubo gives a file, and the gateway answering it as a CAR archive as Kubo does.
std::string serveAsKubo(ScriptedServer& srv, const std::string& file) {
    const corvada::ipfs::FileDag dag = corvada::ipfs::buildFileDag(file, 0);
    // Routes are keyed by path; the client's format=car travels as a query parameter, as the first
    // test checks.
    srv.on("/ipfs/" + dag.root.text(),
           ScriptedServer::Answer{200, corvada::ipfs::writeCar(dag.root, dag.blocks)});
    return dag.root.text();
}

// Fixture: one posts window whose membership service and gateway are the same scripted server,
// with one sealed post served, loaded and selected before each test.
class Download : public ::testing::Test {
protected:
    // Using srv.url() here works only because srv is declared above w and so is built first;
    // swapping the two members would read a server not yet constructed.
    Download() : w({srv.url(), "", "", srv.url() + "/ipfs/"}) {}

    void SetUp() override {
        // Answers with the exact expected value; a test that needs a padded, changed or empty
        // answer calls answerVerification again and the later route takes over.
        answerVerification([](std::string v) { return v; });
        good = serveAsKubo(srv, corvada::sealBytes(kPassphrase, kRtf));
        loadPost(good);
    }
    void answerVerification(std::function<std::string(std::string)> shape) {
        // The expected answer is the md5 hex of the request's n parameter joined with the
        // configured salt; shape may rewrite it before it is sent.
        srv.on("/verifyuserforum.php", [shape](const ScriptedServer::Request& r) {
            return ScriptedServer::Answer{
                200, shape(corvada::md5Hex(r.param("n") + corvada::config().secrets.verifySalt))};
        });
    }
    void loadPost(const std::string& cid) {
        // The index text is a "5,0" header line followed by one post line; selecting row 0 and
        // clicking it shows the post as a user would before any download.
        w.form().loadIndex(kForumId, "5,0\n" + indexPost("Member1", "t", "Good post", cid, "0"), false);
        w.form().postsList->setCurrentRow(0);
        w.form().postsListClick();
        // Dropping any box from loading lets each test count only the boxes its own download
        // causes.
        w.app.dialogs.clear();
    }
    std::string local() const { return local(good); }
    std::string local(const std::string& cid) const {
        // Downloaded documents live under the forum folder as downloaded/<cid>.rtf.
        return w.forumPath("downloaded/" + cid + ".rtf");
    }
    std::string hashFile() const {
        // The record is keyed by the md5 of the plain RTF, not of the sealed bytes the gateway
        // serves.
        return corvada::hashFilePath(w.form().session().programFolder, corvada::md5Hex(kRtf));
    }

    ScriptedServer srv;
    PostsWindow w;
    std::string good;
};

TEST_F(Download, FetchesUnsealsShowsAndRecordsTheDocument) {
    ASSERT_NE(w.form().searchIndex(), nullptr);
    w.form().searchIndex()->wait();  // the start-up check is over before the post arrives
    answerVerification([](std::string v) { return v + "\r\n"; });  // trimmed before comparing
    // A real double click: press and release, then the second press arrives as a double click.
    const QPoint at = PostsWindow::rowCenter(w.form().postsList, 0);
    QTest::mouseClick(w.form().postsList->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseDClick(w.form().postsList->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    // No box at all: verification passed despite the CRLF, and nothing was on disk to ask about.
    EXPECT_TRUE(w.app.dialogs.shown.empty());
    EXPECT_EQ(slurp(local()), kRtf);
    EXPECT_EQ(w.form().currentPost->toPlainText().trimmed(), "Hello from IPFS");
    // Timestamp "0" is exactly midnight, so the caption carries the date alone in the system
    // locale's short form.
    EXPECT_EQ(w.form().currentPostTitleEtc->text(), "Good post - " + QLocale::system().toString(
                                                                          QDate(1970, 1, 1), QLocale::ShortFormat));
    // The record holds two lines: the caption after "Title: " and the forum id after "Forum: ".
    EXPECT_EQ(slurp(hashFile()), "Title: " + w.form().currentPostTitleEtc->text().toStdString() +
                                     "\nForum: " + kForumId);
    // The scratch files with the dlp prefix used during the download must all be gone after
    // success.
    EXPECT_TRUE(w.scratchFiles("dlp").empty());
    const auto requests = srv.requests();
    // Exactly one membership check and then one gateway fetch; any retry or extra probe fails
    // here.
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].param("u"), w.form().session().uhash);
    EXPECT_EQ(requests[0].param("ph"), corvada::passwordHashOf(kPassphrase));
    EXPECT_EQ(requests[0].param("fid"), kForumId);
    EXPECT_EQ(requests[1].path, "/ipfs/" + good);
    EXPECT_EQ(requests[1].param("format"), "car");
    // The tooltip names the gateway base that actually served the post.
    EXPECT_EQ(w.form().currentPostTitleEtc->toolTip().toStdString(), "Served by " + srv.url() + "/ipfs/");
    // In the search index at once, before any search.
    w.form().searchIndex()->flush();
    EXPECT_EQ(corvada::test::indexedNames(w.path(""), "data/forums/" + std::string(kForumId) + "/downloaded/", "ipfs"),
              std::vector<std::string>{good + ".rtf"});
}

// Both rows share one CID, yet the tooltip belongs to the row it was set for, and moving the
// current row alone clears it.
TEST_F(Download, TheServingGatewayIsNamedUntilAnotherPostIsChosen) {
    w.form().loadIndex(kForumId, "5,0\n" + indexPost("Member1", "t", "Good post", good, "0") +
                                     indexPost("Member2", "t", "Other post", good, "0"), false);
    w.form().postsList->setCurrentRow(0);
    w.form().postsListClick();
    w.form().postsListDblClick();
    EXPECT_EQ(w.form().currentPostTitleEtc->toolTip().toStdString(), "Served by " + srv.url() + "/ipfs/");
    w.form().postsList->setCurrentRow(1);
    EXPECT_TRUE(w.form().currentPostTitleEtc->toolTip().isEmpty());
}

TEST_F(Download, AnswerOtherThanTheVerificationValueFetchesNothing) {
    // The uppercased hex shows the comparison is case-sensitive; the empty body shows a blank
    // answer also fails.
    for (auto shape : std::vector<std::function<std::string(std::string)>>{
             [](std::string v) {
                 for (char& c : v) c = char(toupper(c));
                 return v;
             },
             [](std::string) { return std::string(); }}) {
        answerVerification(shape);
        w.app.dialogs.clear();
        w.form().postsListDblClick();
        EXPECT_EQ(w.app.dialogs.messages(),
                  std::vector<std::string>{"Sorry. User does not seem to be part of the forum"});
    }
    // Only the two membership calls reach the server: a failed check never asks the gateway.
    EXPECT_EQ(srv.paths(), (std::vector<std::string>{"/verifyuserforum.php", "/verifyuserforum.php"}));
    EXPECT_FALSE(corvada::fileExists(local()));
}

// The post is marked ignored while its box is unticked; the double click ticks the box again and
// sends nothing.
TEST_F(Download, IgnoredPostDownloadsNothing) {
    w.form().setPostIgnored(0, true);
    w.form().ignoreUserChkbox->setChecked(false);
    w.form().postsListDblClick();
    EXPECT_TRUE(w.form().ignoreUserChkbox->isChecked());
    EXPECT_TRUE(srv.requests().empty());
    EXPECT_TRUE(w.app.dialogs.shown.empty());
}

TEST_F(Download, DocumentOnDiskIsFetchedAgainOnlyAfterYes) {
    spit(local(), "older copy");
    // With no answer queued the question counts as no: no request is sent and the older copy
    // stays.
    w.form().postsListDblClick();
    ASSERT_EQ(w.app.dialogs.shown.size(), 1u);
    EXPECT_EQ(w.app.dialogs.shown[0].caption, "File already available locally");
    EXPECT_EQ(w.app.dialogs.shown[0].text, kAskAgain);
    EXPECT_TRUE(srv.requests().empty());
    EXPECT_EQ(slurp(local()), "older copy");

    // A queued yes makes the next double click overwrite the older copy and write the hash record.
    w.app.dialogs.answerNext(true);
    w.form().postsListDblClick();
    EXPECT_EQ(slurp(local()), kRtf);
    EXPECT_TRUE(corvada::fileExists(hashFile()));
}

// A gateway that does not deliver ends in one box: what happened in words, what to try, the
// gateway's own reason, then whom to ask.
TEST_F(Download, AGatewayWithoutThePostEndsInOneBoxThatSaysWhatToTry) {
    // The CID is computed locally for content the server never routes, so the gateway answers 404.
    const std::string missing = corvada::ipfs::fileCid("never pinned", 0).text();
    loadPost(missing);
    const QString caption = w.form().currentPostTitleEtc->text();
    w.form().postsListDblClick();
    EXPECT_EQ(w.app.dialogs.messages(),
              std::vector<std::string>{
                  "The post could not be downloaded: the IPFS gateway " + srv.url() +
                  "/ipfs/ does not have it.\n\nA post that was published a short while ago can take some time to "
                  "reach a gateway: try again in a while, or list more gateways in IPFS_fallback_gateways in the "
                  "[URLS] section of corvada.ini.\n\nUnexpected response status code: 404\n\nThere has been a "
                  "glitch in the IPFS fabric!\nIf the error persists, please contact " + std::string(kSupport)});
    // A failed download leaves the caption as it was.
    EXPECT_EQ(w.form().currentPostTitleEtc->text(), caption);
    EXPECT_FALSE(corvada::fileExists(local(missing)));
}

// A gateway that sends a byte now and then (20 bytes a second) is given up at the pace's floor,
// and the member reads one box in words, not the transport's line and then another box.
TEST(DownloadPace, ATricklingGatewayEndsInOneBoxInWordsWithWhatToTry) {
    // Built by hand rather than with the fixture because the gateway here is a second, slow
    // server.
    ScriptedServer srv;
    srv.on("/verifyuserforum.php", [](const ScriptedServer::Request& r) {
        return ScriptedServer::Answer{200, corvada::md5Hex(r.param("n") + corvada::config().secrets.verifySalt)};
    });
    const corvada::ipfs::FileDag dag = corvada::ipfs::buildFileDag(corvada::sealBytes(kPassphrase, kRtf), 0);
    // The body is the real CAR of the sealed post, so only its pace can fail the download.
    SlowServer trickler({.body = corvada::ipfs::writeCar(dag.root, dag.blocks),
                         .announceLength = true,
                         .sendBeforeStall = 10,
                         .trickleEvery = std::chrono::milliseconds(50)});
    PostsWindow w({srv.url(), "", "", trickler.url("/ipfs/")});
    // Lowers the floor to 200 bytes a second for this scope only; the trickle stays well below it.
    const corvada::test::ScopedConfig paced([](corvada::Config& c) {
        c.minRate = 200;
        c.rateGrace = 1;
    });
    w.form().loadIndex(kForumId, "5,0\n" + indexPost("Member1", "t", "Slow post", dag.root.text(), "0"), false);
    w.form().postsList->setCurrentRow(0);
    w.form().postsListClick();
    w.app.dialogs.clear();
    w.form().postsListDblClick();
    const auto messages = w.app.dialogs.messages();
    ASSERT_EQ(messages.size(), 1u);
    const std::string& box = messages[0];
    // Fragments are searched rather than the whole text, but all of them, the gateway address,
    // both hints, the threshold and the support line, must sit in the same single box.
    for (const std::string& part :
         {"The post could not be downloaded: the IPFS gateway " + trickler.url("/ipfs/") +
              " sent it too slowly, so it was given up.",
          std::string("list a faster one in IPFS_fallback_gateways"), std::string("lower MinRate"),
          std::string("was slower than 200 bytes a second."),
          std::string("If the error persists, please contact ") + kSupport})
        EXPECT_NE(box.find(part), std::string::npos) << part << "\nin\n" << box;
    // Giving up leaves no partial document behind.
    EXPECT_FALSE(corvada::fileExists(w.forumPath("downloaded/" + dag.root.text() + ".rtf")));
}

TEST_F(Download, DataThatDoesNotUnsealLeavesNoDocument) {
    // Content that matches its CID but is no sealed file of this forum.
    good = serveAsKubo(srv, "this is no sealed file");
    loadPost(good);
    spit(local(), "older copy");
    // The older copy and the queued yes show that, once overwriting was agreed to, a failed unseal
    // leaves no document at all, old or new.
    w.app.dialogs.answerNext(true);
    w.form().postsListDblClick();
    const auto messages = w.app.dialogs.messages();
    ASSERT_EQ(messages.size(), 1u);
    const std::string head =
        "Sorry, the RTF file could not be found\nMaybe there is a temporary Internet glitch?\n\nCheck: [" +
        corvada::scratchFolder() + "dlp";
    // Only the head is compared; the rest of the scratch path after the dlp prefix is not checked.
    EXPECT_EQ(messages[0].substr(0, head.size()), head);
    EXPECT_FALSE(corvada::fileExists(local()));
    EXPECT_FALSE(corvada::fileExists(hashFile()));
}

TEST_F(Download, AnotherPostOfTheForumUnderThisCidIsRefusedAndNothingIsWritten) {
    // The gateway answers with another post of the same forum: it would unseal fine.
    const std::string other = corvada::sealBytes(kPassphrase, "{\\rtf1\\ansi An older post}");
    const corvada::ipfs::FileDag otherDag = corvada::ipfs::buildFileDag(other, 0);
    // Served first raw and then as a CAR; neither hashes to the requested CID, so each must be
    // refused before anything is written, shown or recorded.
    for (const std::string& answer : {other, corvada::ipfs::writeCar(otherDag.root, otherDag.blocks)}) {
        srv.on("/ipfs/" + good, ScriptedServer::Answer{200, answer});
        w.app.dialogs.clear();
        w.form().postsListDblClick();
        const auto messages = w.app.dialogs.messages();
        ASSERT_EQ(messages.size(), 1u);
        // A position of 0 means the message must begin with this sentence.
        EXPECT_EQ(messages[0].find("The post could not be downloaded: what the IPFS gateway " + srv.url() +
                                   "/ipfs/ sent is not this post, so it was refused."),
                  0u)
            << messages[0];
        // The shared mismatch explanation must follow somewhere in the same box.
        EXPECT_NE(messages[0].find(corvada::kContentMismatchText), std::string::npos) << messages[0];
        EXPECT_FALSE(corvada::fileExists(local()));
        EXPECT_TRUE(w.scratchFiles("dlp").empty());
        EXPECT_FALSE(w.form().currentPost->toPlainText().contains("An older post"));
    }
    // No hash record appears for the other post's RTF either.
    EXPECT_FALSE(corvada::fileExists(corvada::hashFilePath(w.form().session().programFolder,
                                                           corvada::md5Hex("{\\rtf1\\ansi An older post}"))));
}

TEST_F(Download, CidThatCannotBeCheckedIsRefusedWithoutAnyRequest) {
    // A CIDv1 with a SHA-512 multihash: well formed, but not a hash this client checks.
    const std::string sha512 =
        "b" + corvada::ipfs::base32LowerEncode(std::string("\x01\x55\x13\x40", 4) + std::string(64, '\x01'));
    loadPost(sha512);
    w.form().postsListDblClick();
    const auto messages = w.app.dialogs.messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].find("This post cannot be downloaded: its content id cannot be checked\n\n[" +
                               sha512 + "]\n"), 0u) << messages[0];
    // Refused before any request, so not even the membership check is made.
    EXPECT_TRUE(srv.requests().empty());
}

TEST_F(Download, CidThatIsNotLettersAndDigitsIsRefusedWithoutAnyRequest) {
    // Path and query characters must be refused before any URL is built, so there is no request
    // and no scratch file.
    for (const char* cid : {"../../../evil", "Qm/x", "Qm?x=1"}) {
        loadPost(cid);
        w.form().postsListDblClick();
        EXPECT_EQ(w.app.dialogs.messages(),
                  std::vector<std::string>{
                      std::string("This post cannot be downloaded: the index lists it with an "
                                  "invalid content id\n\n[") + cid + "]"});
    }
    EXPECT_TRUE(srv.requests().empty());
    EXPECT_TRUE(w.scratchFiles("dlp").empty());
}

// Cancel while the service checks the membership and while the gateway sends the post: no box,
// the older copy and the caption stay, and nothing is left in the scratch folder.
TEST(DownloadCancel, LeavesTheWindowAndTheDiskAsTheyWere) {
    struct Stall {
        const char* step;
        bool atService;  // the service stalls, else the gateway does (after some bytes)
    };
    const QuickProgress quick;
    for (const Stall& c : {Stall{"Checking membership", true}, Stall{"Downloading", false}}) {
        SCOPED_TRACE(c.step);
        ScriptedServer srv;
        // 40000 bytes with the length announced; the service case sends nothing before stalling,
        // while the gateway case sends 3000 bytes first, so there is a byte count to show.
        SlowServer slow({std::string(40000, 'c'), true, c.atService ? 0u : 3000u});
        const std::string service = c.atService ? slow.url() : srv.url();
        // The roles swap per case: the slow server plays the stalled side and the scripted server
        // the other.
        PostsWindow w({service, "", "", (c.atService ? srv.url() : slow.url()) + "/ipfs/"});
        srv.on("/verifyuserforum.php", [](const ScriptedServer::Request& r) {
            return ScriptedServer::Answer{200, corvada::md5Hex(r.param("n") + corvada::config().secrets.verifySalt)};
        });
        TForm1& f = w.form();
        const std::string cid = corvada::ipfs::fileCid("served slowly", 0).text();
        // A title long enough for the caption to take more than one line.
        std::string title = "Slow post";
        for (int i = 0; i < 12; ++i) title += " about a heron";
        f.loadIndex(kForumId, "5,0\n" + indexPost("Member1", "t", title, cid, "0"), false);
        f.postsList->setCurrentRow(0);
        f.postsListClick();
        // An earlier tooltip that the cancelled download must not replace.
        f.currentPostTitleEtc->setToolTip(QStringLiteral("Served by an earlier gateway"));
        const std::string local = w.forumPath("downloaded/" + cid + ".rtf");
        spit(local, "older copy");
        const QString caption = f.currentPostTitleEtc->text();
        const QString shown = f.currentPost->toPlainText();
        w.app.dialogs.clear();
        w.app.dialogs.answerNext(true);  // fetch it again

        const auto press = cancelNextProgress(QString::fromLatin1(c.step), !c.atService);
        const QPoint ignoreBoxAt = f.ignoreUserChkbox->mapTo(&f, QPoint());
        QPoint ignoreBoxDuring;
        // Records the checkbox position while the progress is up, to compare it with its position
        // before.
        press->beforePress = [&] { ignoreBoxDuring = f.ignoreUserChkbox->mapTo(&f, QPoint()); };
        f.postsListDblClick();
        const auto ended = std::chrono::steady_clock::now();
        ASSERT_TRUE(press->pressed);
        // The download must be over within kCancelEndsWithin of the press.
        EXPECT_LT(ended - press->at, kCancelEndsWithin);
        // The progress title quotes the full post title with curly quotes.
        EXPECT_EQ(press->title.toStdString(), "Downloading \u201C" + title + "\u201D");
        EXPECT_EQ(ignoreBoxDuring, ignoreBoxAt) << "the caption's new text moves nothing";
        if (!c.atService) {
            EXPECT_FALSE(press->detail.isEmpty()) << "bytes are shown";
        }
        ASSERT_EQ(w.app.dialogs.shown.size(), 1u) << "only the question, no error box";
        EXPECT_EQ(w.app.dialogs.shown[0].kind, "question");
        EXPECT_EQ(slurp(local), "older copy");
        EXPECT_TRUE(w.scratchFiles("dlp").empty());
        EXPECT_EQ(f.currentPostTitleEtc->text(), caption);
        EXPECT_EQ(f.currentPostTitleEtc->toolTip(), QStringLiteral("Served by an earlier gateway"));
        EXPECT_EQ(f.currentPost->toPlainText(), shown);
        // The index still lists exactly this one post after the cancel.
        EXPECT_EQ(w.titles(), std::vector<std::string>{title});
    }
}

}  // namespace
