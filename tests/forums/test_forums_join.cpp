// Joining a forum through the window, against a live service, with the credential texts that a
// forum's creator made on another computer.
#include <gtest/gtest.h>

#include <dirent.h>

#include <algorithm>
#include <cstdio>

#include "app/corvadaMain.h"
#include "forumguikit.h"
#include "storage/forumsecrets.h"
#include "storage/textfile.h"

using namespace corvada::test;

namespace {

// Drives the join form of the main window against one service that the whole suite shares; before
// any test runs, a separate app instance creates a forum on it. SetUpTestSuite builds the service
// and that forum once. Each SetUp then starts a fresh app whose session gets a new uhash, so every
// join comes from a different member computer. Each test fills the form, presses the join button,
// and checks the dialog messages, the service's member count and the forum folder on disk.
// kBadJoinInput is the single message the form gives both for a malformed ID and for an empty Quib
// code.
const std::string kBadJoinInput =
    "Forum ID is incorrectly formatted\nAlso please note: Quib Code cannot be empty";
// Each test joins from another computer than the creator's and the earlier tests'.
std::string nextMemberUhash() {
    // Shared by every test in the process and pre-incremented on each call, so the first uhash is
    // 31 zeros followed by 1 and no two calls ever give the same text.
    static int computer = 0;
    // Holds 32 hex digits plus the terminating null, and snprintf is bounded by sizeof hex.
    char hex[33];
    std::snprintf(hex, sizeof hex, "%032x", ++computer);
    return hex;
}

// A folder that cannot be opened gives an empty list rather than a failure, and the names are
// sorted so that comparisons with an expected vector do not depend on readdir order.
std::vector<std::string> entriesOf(const std::string& folder) {
    std::vector<std::string> names;
    if (DIR* dir = opendir(folder.c_str())) {
        while (const dirent* e = readdir(dir))
            if (std::string(e->d_name) != "." && std::string(e->d_name) != "..")
                names.push_back(e->d_name);
        closedir(dir);
    }
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

class JoinForum : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The service is released into a raw static so that it outlives every test; it is deleted
        // only in TearDownTestSuite, together with forum.
        svc = startService().release();
        // The creator's app lives only inside this function. Only the CreatedForum copied into
        // forum outlives it, with the passphrase and the credential texts the tests paste.
        AppFixture creatorComputer(iniFor(svc->baseUrl()));
        creatorComputer.start();
        forum = new CreatedForum(createForumThroughWindow(creatorComputer, *svc, "JoinableForum1"));
    }
    static void TearDownTestSuite() {
        delete forum;
        delete svc;
    }
    void SetUp() override {
        app = std::make_unique<AppFixture>(iniFor(svc->baseUrl()));
        app->start();
        // The new uhash makes the service see a computer other than the creator's and the earlier
        // tests'. Clearing dialogs drops anything that start-up showed, so each test sees only its
        // own messages.
        app->changeSession([](Session& s) { s.uhash = nextMemberUhash(); });
        app->dialogs.clear();
    }
    TForm1& f() { return app->main(); }
    std::string folder(const std::string& id) { return app->path("data/forums/" + id + "/"); }

    void fillForm(const std::string& id, const std::string& code, const std::string& credentials) {
        f().joinForumId->setText(QString::fromStdString(id));
        f().joinQuibCode->setText(QString::fromStdString(code));
        f().forumCredentials->setPlainText(QString::fromStdString(credentials));
    }

    static corvada::service::Service* svc;
    static CreatedForum* forum;
    std::unique_ptr<AppFixture> app;
};

corvada::service::Service* JoinForum::svc = nullptr;
CreatedForum* JoinForum::forum = nullptr;

TEST_F(JoinForum, MemberGetsTheCreatorsPassphrase) {
    const int membersBefore = svc->memberCount("JoinableForum1");
    // Blanks, tabs and line breaks around all three inputs check that the join trims them before
    // validating. The minted code is worth 10000 Quibs.
    fillForm(" JoinableForum1\t", " " + svc->mintQuibs(10000) + " ",
             "  \r\n" + forum->viewerCredentials + "\n\t ");
    f().joinEmailAddrs->setText(QStringLiteral(" member@mail "));
    f().joinForumBtn->click();

    EXPECT_EQ(app->dialogs.messages(),
              std::vector<std::string>{"Congrats! You have now joined the forum!"});
    EXPECT_EQ(svc->memberCount("JoinableForum1"), membersBefore + 1);
    // A successful join leaves exactly these three entries in the new forum folder.
    EXPECT_EQ(entriesOf(folder("JoinableForum1")),
              (std::vector<std::string>{"downloaded", "edits", "passw.txt"}));
    const std::string sealedLine =
        corvada::readTextFile(app->path("data/forums/JoinableForum1/passw.txt"));
    // On disk the sealed line is followed by CRLF, which readTextFile does not return.
    EXPECT_EQ(slurp(folder("JoinableForum1") + "passw.txt"), sealedLine + "\r\n");
    // Unsealing passw.txt gives back the creator's passphrase, and the hash read for this forum
    // matches that passphrase's hash.
    EXPECT_EQ(corvada::readSealedText(folder("JoinableForum1") + "passw.txt").value(),
              forum->passphrase);
    EXPECT_EQ(corvada::forumPasswordHash(app->home.path(), "JoinableForum1").value(),
              corvada::passwordHashOf(forum->passphrase));
    // After a success every field of the form is emptied, the credentials box included.
    for (QLineEdit* e : {f().joinForumId, f().joinQuibCode, f().joinEmailAddrs})
        EXPECT_TRUE(e->text().isEmpty());
    EXPECT_TRUE(f().forumCredentials->toPlainText().isEmpty());
}

TEST_F(JoinForum, LocalRefusalsSendNothing) {
    const int membersBefore = svc->memberCount("JoinableForum1");
    struct Case {
        std::string name, id, code, credentials, message;
    };
    // Changes the character at index 70 to a different letter. The text keeps its shape but is
    // refused just like text that is not credentials at all.
    std::string altered = forum->editorCredentials;
    altered[70] = altered[70] == 'A' ? 'B' : 'A';
    // An existing folder with this name makes the join stop before any request is made.
    corvada::createFolder(app->path("data/forums/AlreadyHere1"));
    const std::vector<Case> cases = {
        {"empty id", "  ", "CODE", forum->editorCredentials, "Forum ID cannot be empty"},
        {"existing folder", "AlreadyHere1", "CODE", forum->editorCredentials,
         "A directory by this forum name already exists:\n\nAlreadyHere1"},
        {"blank inside", "Joinable Forum1", "CODE", forum->editorCredentials, kBadJoinInput},
        {"path characters", "../forums", "CODE", forum->editorCredentials, kBadJoinInput},
        {"empty code", "JoinableForum1", " ", forum->editorCredentials, kBadJoinInput},
        {"altered credentials", "JoinableForum1", "CODE", altered,
         "Possibly credentials given was wrong"},
        {"not credentials", "JoinableForum1", "CODE", "hello", "Possibly credentials given was wrong"},
    };
    for (const Case& c : cases) {
        app->dialogs.clear();
        // The leading newline and trailing spaces check that the credentials are trimmed before
        // they are checked.
        fillForm(c.id, c.code, "\n" + c.credentials + "  ");
        f().joinForumBtn->click();
        EXPECT_EQ(app->dialogs.messages(), std::vector<std::string>{c.message}) << c.name;
        if (c.name == "altered credentials") {  // the field keeps the pasted text, trimmed
            EXPECT_EQ(f().forumCredentials->toPlainText().toStdString(), altered);
        }
    }
    // None of the refused cases creates the forum folder or any other entry under forums, and the
    // member count on the service is unchanged.
    EXPECT_FALSE(corvada::folderExists(folder("JoinableForum1")));
    EXPECT_EQ(entriesOf(app->path("data/forums")), std::vector<std::string>{"AlreadyHere1"});
    EXPECT_EQ(svc->memberCount("JoinableForum1"), membersBefore) << "nothing reached the service";
}

TEST_F(JoinForum, ShortIdPassesTheClientAndTheServiceDecides) {
    // ShortId gets past the client's format checks, so the request goes out and the service's
    // refusal is what is shown; no folder is created.
    fillForm("ShortId", svc->mintQuibs(10000), forum->editorCredentials);
    f().joinForumBtn->click();
    EXPECT_EQ(app->dialogs.messages(), std::vector<std::string>{"There is no forum with this ID"});
    EXPECT_FALSE(corvada::folderExists(folder("ShortId")));
}

TEST_F(JoinForum, ServiceRefusalIsShownAndTheFieldHoldsTheUnsealedLines) {
    // The service refuses the code. The ID stays in its field, and the credentials field then
    // holds two lines, the first 32 characters long, instead of the pasted text.
    fillForm("JoinableForum1", "WRONG-CODE", forum->editorCredentials);
    f().joinForumBtn->click();
    EXPECT_EQ(app->dialogs.messages(),
              std::vector<std::string>{"This Quib Code is not valid or has already been used"});
    EXPECT_FALSE(corvada::folderExists(folder("JoinableForum1")));
    const QStringList lines = f().forumCredentials->toPlainText().split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0].size(), 32);
    EXPECT_EQ(f().joinForumId->text(), "JoinableForum1");

    // A second attempt with the unsealed lines still in the field is refused locally.
    app->dialogs.clear();
    // A fresh, valid code, so only the lines left in the credentials field can cause this refusal.
    f().joinQuibCode->setText(QString::fromStdString(svc->mintQuibs(10000)));
    f().joinForumBtn->click();
    EXPECT_EQ(app->dialogs.messages(),
              std::vector<std::string>{"Possibly credentials given was wrong"});
}

TEST_F(JoinForum, ConnectionFailureReachesTheErrorReport) {
    // The member app is destroyed first, so only the offline fixture's window and dialogs are in
    // play.
    app.reset();
    AppFixture offline;  // the service host is a closed port
    offline.start();
    offline.main().joinForumId->setText(QStringLiteral("JoinableForum1"));
    offline.main().joinQuibCode->setText(QStringLiteral("CODE"));
    offline.main().forumCredentials->setPlainText(QString::fromStdString(forum->editorCredentials));
    offline.main().joinForumBtn->click();
    // The failure goes to the error report only, with no message box.
    EXPECT_TRUE(offline.dialogs.messages().empty());
    ASSERT_EQ(offline.dialogs.texts("error").size(), 1u);
    // Which service was not reached and what to try, above the transport's own text.
    const std::string error = offline.dialogs.texts("error")[0];
    // rfind at position 0 checks that the error starts with this sentence. The connect line and
    // the closing " failed." follow from the transport's own text.
    EXPECT_EQ(error.rfind("Corvada could not reach the forum service. Check that this computer is online", 0), 0u)
        << error;
    EXPECT_NE(error.find(".\n\nConnect to 127.0.0.1:"), std::string::npos) << error;
    EXPECT_EQ(error.substr(error.size() - 8), " failed.") << error;
    EXPECT_FALSE(corvada::folderExists(offline.path("data/forums/JoinableForum1")));
}
