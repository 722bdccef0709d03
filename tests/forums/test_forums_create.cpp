// Creating a forum through the window: input rules, the availability check, the description
// dialog, the creation request and the files it leaves; and the minimum joining fee.
#include <gtest/gtest.h>

#include <QTest>
#include <QTextCursor>

#include "app/corvadaMain.h"
#include "app/creationDesc.h"
#include "forumguikit.h"
#include "storage/forumsecrets.h"
#include "storage/sealed.h"
#include "storage/textfile.h"
#include "support/slowserver.h"
#include "app/progressdisplay.h"

using namespace corvada::test;

namespace {

// The create form's single message for a bad id or an empty Quib code, compared word for word.
const std::string kBadInput =
    "Forum ID has to be alphanumeric; between 12 to 25 chars. Spaces and special characters are "
    "not allowed. Camelcase is fine. Please also note: a valid Quib Code is needed";
// The description dialog's texts. When both the length check and the UPI check fail,
// kLengthProblem and kUpiProblem appear joined in one message, as the last case of
// LimitsAndUpiCases expects.
const std::string kLengthProblem = "Description of a forum has to be between\n500 to 50000 characters\n";
const std::string kUpiProblem = "If you do specify a UPI, both the values must be same";
const std::string kUpiQuestion =
    "You have not given any UPI! Indian creators can get healthy commissions via UPI! "
    "\n\nDo you want to still proceed?";

// With no entry, the path ends in a separator and names the forum's own folder.
std::string forumPath(const AppFixture& app, const std::string& id, const std::string& entry = "") {
    return app.path("data/forums/" + id + "/" + entry);
}

// A scripted service that accepts every availability check and creation.
void acceptEverything(ScriptedServer& server) {
    // Answers every availability check with md5Hex of the request's t value joined to a fixed
    // text; the create form accepts that answer and opens the description dialog.
    server.on("/checkNewForum.php", [](const httplib::Request& req, httplib::Response& res) {
        res.set_content(corvada::md5Hex(req.get_param_value("t") + "jk7658mjukom"), "text/plain");
    });
    // The creation answer is built the same way from the n value, so every creation is taken as a
    // success and its folder is written.
    server.on("/createNewForum.php", [](const httplib::Request& req, httplib::Response& res) {
        res.set_content(corvada::md5Hex(req.get_param_value("n") + "vhy687mkjkjhmym578m657mbvh"),
                        "text/plain");
    });
}

}  // namespace

// Each test gets a live service and an app whose ini points at it. Declared after svc, app is
// destroyed first, so the window never outlives the service it talks to.
class CreateForum : public ::testing::Test {
protected:
    void SetUp() override {
        svc = startService();
        app = std::make_unique<AppFixture>(iniFor(svc->baseUrl()));
        app->start();
    }
    TForm1& f() { return app->main(); }
    TForm3& d() { return app->description(); }

    std::unique_ptr<corvada::service::Service> svc;
    std::unique_ptr<AppFixture> app;
};

TEST_F(CreateForum, IdRulesAreCheckedBeforeAnythingIsSent) {
    struct Case {
        std::string id;
        bool accepted;
    };
    const std::vector<Case> cases = {
        {"abcdefghijk", false},                 // 11
        {"abcdefghijkl", true},                 // 12
        {"A234567890123456789012345", true},    // 25
        {"Zany Journal1", false},
        {"Caf\xC3\xA9Journal123", false},
        {"", false},
    };
    for (const Case& c : cases) {
        app->dialogs.clear();
        // A fresh valid code each round, so only the id decides the outcome.
        const std::string code = svc->mintQuibs(1000);
        f().newForumID->setText(QString::fromStdString(c.id));
        f().creationQuibCode->setText(QString::fromStdString(code));
        bool dialogShown = false;
        // An accepted id opens the description dialog; the handler records that it was that dialog
        // and cancels, so no forum is created.
        if (c.accepted)
            whenModalOpens([&](QWidget* w) {
                dialogShown = w == &d();
                d().Button2->click();
            });
        f().createForumBtn->click();
        EXPECT_EQ(dialogShown, c.accepted) << c.id;
        EXPECT_EQ(app->dialogs.messages(),
                  c.accepted ? std::vector<std::string>{} : std::vector<std::string>{kBadInput})
            << c.id;
    }
    // The edit takes at most 25 characters, so 26 cannot even be typed.
    f().newForumID->setText(QStringLiteral("A2345678901234567890123456"));
    EXPECT_EQ(f().newForumID->text().size(), 25);

    app->dialogs.clear();
    f().newForumID->setText(QStringLiteral("GoodForumId12"));
    // A code of blanks counts as empty: the bad-input message is shown, and the trimmed, empty
    // code is written back to the field.
    f().creationQuibCode->setText(QStringLiteral(" \t "));
    f().createForumBtn->click();
    EXPECT_EQ(app->dialogs.messages(), std::vector<std::string>{kBadInput});
    EXPECT_EQ(f().creationQuibCode->text(), "");
}

TEST_F(CreateForum, SuccessWritesTheFolderAfterTheMessage) {
    ProbingDialogs probe;
    bool passwordFileAtMessage = true;
    // Checks for passw.txt at the moment the success message is shown. It must not be there yet,
    // so the folder is written only after the message.
    probe.onMessage = [&](const std::string& text) {
        if (text == "Success. The forum is now created!")
            passwordFileAtMessage = corvada::fileExists(forumPath(*app, "ZanyCreation1", "passw.txt"));
    };
    const CreatedForum forum = createForumThroughWindow(*app, *svc, "ZanyCreation1");

    EXPECT_EQ(probe.messages(), std::vector<std::string>{"Success. The forum is now created!"});
    EXPECT_FALSE(passwordFileAtMessage);
    EXPECT_EQ(forum.passphrase.size(), 16u);
    for (const char* sub : {"edits", "downloaded"})
        EXPECT_TRUE(corvada::folderExists(forumPath(*app, "ZanyCreation1", sub))) << sub;
    // A successful creation leaves the creator as the only member and empties both fields.
    EXPECT_EQ(svc->memberCount("ZanyCreation1"), 1);
    EXPECT_TRUE(f().newForumID->text().isEmpty());
    EXPECT_TRUE(f().creationQuibCode->text().isEmpty());

    // The creator's password hash is what the forum was registered with: the service admits a
    // second computer holding the viewer credentials' role hash.
    std::string plain;
    // The viewer credentials unseal with the fixed key. Their first line is the 32-character md5
    // hex of the creator's password hash joined to a fixed text, which makes 33 characters with
    // its newline.
    ASSERT_TRUE(corvada::unsealBytes("unab1g18xyhjfwwszsv", forum.viewerCredentials, &plain));
    const std::string ph = corvada::passwordHashOf(forum.passphrase);
    EXPECT_EQ(plain.substr(0, 33), corvada::md5Hex(ph + "bkjh78m6yolbvyom") + "\n");
    EXPECT_EQ(corvada::forumPasswordHash(app->home.path(), "ZanyCreation1").value(), ph);
}

TEST_F(CreateForum, SecondCreationShowsThePreviousDescription) {
    createForumThroughWindow(*app, *svc, "FirstForumOfRun", "Remember these words.");
    QString shownText;
    f().newForumID->setText(QStringLiteral("SecondForumOfRun"));
    f().creationQuibCode->setText(QString::fromStdString(svc->mintQuibs(1000)));
    // The second dialog still holds the first run's description and UPI; Cancel leaves no folder
    // for the second id.
    whenModalOpens([&](QWidget*) {
        shownText = d().DescriptionMemo->toPlainText();
        d().Button2->click();
    });
    f().createForumBtn->click();
    EXPECT_TRUE(shownText.startsWith(QStringLiteral("Remember these words."))) << shownText.toStdString();
    EXPECT_EQ(d().upi1->text(), "me@upi");
    EXPECT_FALSE(corvada::folderExists(forumPath(*app, "SecondForumOfRun")));
}

TEST_F(CreateForum, ServiceRefusalsAreShownAndNothingIsWritten) {
    // This first creation makes the id taken for the rest of the test.
    createForumThroughWindow(*app, *svc, "TakenForumId12");
    app->dialogs.clear();

    // The availability check refuses a taken id: its text is shown, the dialog never opens.
    f().newForumID->setText(QStringLiteral("TakenForumId12"));
    f().creationQuibCode->setText(QString::fromStdString(svc->mintQuibs(1000)));
    {
        ModalGuard guard;
        f().createForumBtn->click();
        // No modal opened: the refused check never reaches the description dialog.
        EXPECT_EQ(guard.opened(), 0);
    }
    EXPECT_EQ(app->dialogs.messages(),
              std::vector<std::string>{"This forum ID is already taken. Please choose another"});

    app->dialogs.clear();
    f().newForumID->setText(QStringLiteral("FreshForumId12"));
    // A code the service does not know is refused at the availability check; the id stays in the
    // field for another try.
    f().creationQuibCode->setText(QStringLiteral("NOT-A-CODE"));
    f().createForumBtn->click();
    EXPECT_EQ(app->dialogs.messages(),
              std::vector<std::string>{"This Quib Code is not valid or has already been used"});
    EXPECT_EQ(f().newForumID->text(), "FreshForumId12");
    EXPECT_FALSE(corvada::folderExists(forumPath(*app, "FreshForumId12")));
}

TEST(CreateForumRequests, UnreachableOrFailingAvailabilityCheck) {
    ScriptedServer server;
    server.on("/checkNewForum.php",
              [](const httplib::Request&, httplib::Response& res) { res.status = 500; });
    // An unreachable host and a scripted 500 answer end the same way: the timeout message, no
    // modal window and no folder.
    for (const std::string& host : {std::string("http://127.0.0.1:1"), server.url()}) {
        AppFixture other(iniFor(host));
        other.start();
        other.main().newForumID->setText(QStringLiteral("NobodyHome123"));
        other.main().creationQuibCode->setText(QStringLiteral("CODE"));
        other.dialogs.clear();
        ModalGuard guard;
        other.main().createForumBtn->click();
        EXPECT_EQ(guard.opened(), 0);
        EXPECT_EQ(other.dialogs.messages(),
                  std::vector<std::string>{"Please try again\nInternet timed out"})
            << host;
        EXPECT_FALSE(corvada::folderExists(other.path("data/forums/NobodyHome123")));
    }
}

TEST(CreateForumRequests, QuibCodeIsSentTrimmedAndUpiEmptyWithYes) {
    ScriptedServer server;
    acceptEverything(server);
    AppFixture app(iniFor(server.url()));
    app.start();
    // The id and code carry surrounding blanks and line breaks; both are sent trimmed.
    app.main().newForumID->setText(QStringLiteral("  TrimmedForum12\t"));
    app.main().creationQuibCode->setText(QStringLiteral(" \tCODE-123 \r\n"));
    app.main().minFees->setValue(300);
    // Queues Yes for the question that an empty UPI raises, so the creation goes on.
    app.dialogs.answerNext(true);
    whenModalOpens([&](QWidget*) {
        fillValidDescription(app.description());
        app.description().emailaddrs->setText(QStringLiteral(" me@mail "));
        app.description().Button1->click();
    });
    app.main().createForumBtn->click();

    const auto checks = server.requests("/checkNewForum.php");
    const auto creations = server.requests("/createNewForum.php");
    ASSERT_EQ(checks.size(), 1u);
    ASSERT_EQ(creations.size(), 1u);
    EXPECT_EQ(checks[0].param("k"), "CODE-123");
    EXPECT_EQ(checks[0].param("f"), "TrimmedForum12");
    EXPECT_EQ(checks[0].param("t").size(), 12u);
    const auto& c = creations[0];
    EXPECT_EQ(c.param("k"), "CODE-123");
    EXPECT_EQ(c.param("fid"), "TrimmedForum12");
    EXPECT_EQ(c.param("upi"), "");
    // The email address is sent exactly as typed, blanks included, unlike the id and the code.
    EXPECT_EQ(c.param("e"), " me@mail ");
    EXPECT_EQ(c.param("mf"), "300");
    EXPECT_EQ(c.param("mc"), "14");
    EXPECT_EQ(c.param("uhash"), app.main().session().uhash);
    EXPECT_EQ(c.param("d").rfind("{\\rtf", 0), 0u);
    // Field order as the service expects it.
    EXPECT_EQ(c.body.substr(0, 2), "e=");
    for (const char* a : {"&upi=", "&d=", "&fid=", "&k=", "&mf=", "&mc=", "&phash=", "&uhash=", "&n="})
        EXPECT_NE(c.body.find(a), std::string::npos) << a;
    EXPECT_LT(c.body.find("&phash="), c.body.find("&uhash="));
    const std::string folder = app.path("data/forums/TrimmedForum12/");
    // The phash sent is the password hash kept in the new forum folder, so the creator's local
    // hash and the registered one agree.
    EXPECT_EQ(corvada::forumPasswordHash(app.home.path(), "TrimmedForum12").value(),
              c.param("phash"));
    EXPECT_EQ(app.dialogs.texts("question"), std::vector<std::string>{kUpiQuestion});
}

TEST(CreateForumRequests, OddCreationAnswers) {
    ScriptedServer server;
    acceptEverything(server);
    AppFixture app(iniFor(server.url()));
    app.start();
    auto attempt = [&](const std::string& id) {
        app.dialogs.clear();
        app.main().newForumID->setText(QString::fromStdString(id));
        app.main().creationQuibCode->setText(QStringLiteral("CODE"));
        whenModalOpens([&](QWidget*) {
            fillValidDescription(app.description());
            app.description().upi1->setText(QStringLiteral("same@upi"));
            app.description().upi2->setText(QStringLiteral("same@upi"));
            app.description().Button1->click();
        });
        app.main().createForumBtn->click();
    };

    // A refusal with a body: the body is shown as the message, and no folder is made.
    server.on("/createNewForum.php", [](const httplib::Request&, httplib::Response& res) {
        res.status = 402;
        res.set_content("Not enough Quibs", "text/plain");
    });
    attempt("RefusedForum12");
    EXPECT_EQ(app.dialogs.messages(), std::vector<std::string>{"Not enough Quibs"});
    EXPECT_FALSE(corvada::folderExists(app.path("data/forums/RefusedForum12")));

    // An empty 200 answer is neither a success nor a refusal: no message, no folder, and the id is
    // left in the field.
    server.on("/createNewForum.php", [](const httplib::Request&, httplib::Response&) {});
    attempt("SilentForum123");
    EXPECT_TRUE(app.dialogs.messages().empty());
    EXPECT_FALSE(corvada::folderExists(app.path("data/forums/SilentForum123")));
    EXPECT_EQ(app.main().newForumID->text(), "SilentForum123");
}

TEST(CreateForumRequests, UpiFieldsThatDifferAreNotSent) {
    ScriptedServer server;
    acceptEverything(server);
    AppFixture app(iniFor(server.url()));
    app.start();
    app.main().newForumID->setText(QStringLiteral("UpiMismatch12"));
    app.main().creationQuibCode->setText(QStringLiteral("CODE"));
    app.dialogs.answerNext(true);  // one UPI field empty: proceed anyway
    whenModalOpens([&](QWidget*) {
        fillValidDescription(app.description());
        app.description().upi1->setText(QStringLiteral("me@upi"));
        app.description().Button1->click();
    });
    app.main().createForumBtn->click();
    // Even with Yes queued, differing UPI fields stop the creation with this message before any
    // creation request goes out.
    EXPECT_EQ(app.dialogs.messages(),
              std::vector<std::string>{"Both UPI fields should be have same value. Even if empty"});
    EXPECT_TRUE(server.requests("/createNewForum.php").empty());
}

// The "Create!" checks, run on the dialog itself.
TEST(DescriptionDialog, LimitsAndUpiCases) {
    AppFixture app;
    app.start();
    TForm3& d = app.description();
    struct Case {
        const char* name;
        int rtfSize;
        const char *upi1, *upi2;
        std::vector<bool> answers;
        bool accepted;
        std::vector<std::string> questionThenMessage;  // "?" marks the question
    };
    const std::vector<Case> cases = {
        {"lower bound", 500, "a@b", "a@b", {}, true, {}},
        {"upper bound", 50000, "a@b", "a@b", {}, true, {}},
        {"too short", 499, "a@b", "a@b", {}, false, {kLengthProblem}},
        {"too long", 50001, "a@b", "a@b", {}, false, {kLengthProblem}},
        {"blanks trimmed", 800, " a@b ", "a@b\t", {}, true, {}},
        {"different", 800, "a@b", "a@c", {}, false, {kUpiProblem}},
        {"letter case", 800, "a@b", "A@b", {}, false, {kUpiProblem}},
        {"both empty, Yes", 800, "", "", {true}, true, {"?"}},
        {"one empty, No", 800, "a@b", "", {false}, false, {"?"}},
        {"short and empty, Yes", 400, "", "", {true}, false, {"?", kLengthProblem}},
        {"short and different", 400, "a@b", "x@y", {}, false, {kLengthProblem + kUpiProblem}},
    };
    // Each case sizes the description's RTF export exactly, queues its answers and calls the
    // Create handler directly, without opening the dialog.
    for (const Case& c : cases) {
        ASSERT_TRUE(fillDescriptionToRtfSize(d, c.rtfSize)) << c.name;
        d.upi1->setText(QString::fromUtf8(c.upi1));
        d.upi2->setText(QString::fromUtf8(c.upi2));
        app.dialogs.clear();
        for (bool a : c.answers) app.dialogs.answerNext(a);
        d.Button1Click();
        EXPECT_EQ(d.descriptionAccepted, c.accepted) << c.name;
        std::vector<std::string> seen;
        // Questions are checked for caption and text and recorded as "?", while other dialogs are
        // recorded by their text, so the order of question and message is compared too.
        for (const auto& e : app.dialogs.shown) {
            if (e.kind == "question") {
                EXPECT_EQ(e.caption, "UPI empty?");
                EXPECT_EQ(e.text, kUpiQuestion);
            }
            seen.push_back(e.kind == "question" ? "?" : e.text);
        }
        EXPECT_EQ(seen, c.questionThenMessage) << c.name;
        // upi1 is trimmed in place whatever the outcome.
        EXPECT_EQ(d.upi1->text().toStdString(), corvada::trim(c.upi1)) << c.name;
    }
}

// Markup counts: a short bold text passes the lower bound that its visible letters miss.
TEST(DescriptionDialog, MarkupCountsTowardsTheLimits) {
    AppFixture app;
    app.start();
    TForm3& d = app.description();
    QString html;
    // 40 repetitions give 120 visible characters, below 500, while the bold and italic markup
    // pushes the RTF export past the lower bound.
    for (int i = 0; i < 40; ++i) html += QStringLiteral("<b>x</b><i>y</i> ");
    d.DescriptionMemo->setHtml(html);
    ASSERT_LT(d.DescriptionMemo->toPlainText().size(), 500);
    d.upi1->setText(QStringLiteral("a@b"));
    d.upi2->setText(QStringLiteral("a@b"));
    d.Button1Click();
    EXPECT_TRUE(d.descriptionAccepted) << d.DescriptionMemo->rtf().size();

    // ... and a long formatted text of fewer visible letters exceeds the upper bound.
    QString longHtml;
    // 10000 repetitions give 30000 visible characters, under 50000, yet the RTF export exceeds the
    // upper bound.
    for (int i = 0; i < 10000; ++i) longHtml += QStringLiteral("<b>x</b><i>y</i> ");
    d.DescriptionMemo->setHtml(longHtml);
    ASSERT_LT(d.DescriptionMemo->toPlainText().size(), 50000);
    d.Button1Click();
    EXPECT_FALSE(d.descriptionAccepted) << d.DescriptionMemo->rtf().size();
}

TEST(DescriptionDialog, RefusesToCloseUntilCancelOrAcceptedCreate) {
    AppFixture app;
    app.start();
    TForm3& d = app.description();
    d.open();
    // 300 characters of RTF is below the lower bound, so Create leaves the dialog open, and
    // close() is ignored too.
    ASSERT_TRUE(fillDescriptionToRtfSize(d, 300));
    d.upi1->setText(QStringLiteral("a@b"));
    d.upi2->setText(QStringLiteral("a@b"));
    d.Button1->click();
    EXPECT_TRUE(d.isVisible());
    d.close();
    EXPECT_TRUE(d.isVisible());
    QTest::keyClick(&d, Qt::Key_Escape);  // Escape is "Cancel"
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(d.result(), QDialog::Rejected);
    EXPECT_TRUE(d.descriptionAccepted);

    // A valid description, with UPIs that are equal after trimming, closes the dialog as Accepted
    // and leaves upi1 trimmed.
    d.open();
    fillValidDescription(d);
    d.upi1->setText(QStringLiteral(" a@b "));
    d.upi2->setText(QStringLiteral("a@b"));
    d.Button1->click();
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(d.upi1->text(), "a@b");
}

TEST(DescriptionDialog, EditorTakesAtMost50000Characters) {
    AppFixture app;
    app.start();
    corvada::RichMemo* memo = app.description().DescriptionMemo;
    memo->setPlainText(QStringLiteral("head tail"));
    QTextCursor cursor = memo->textCursor();
    cursor.setPosition(5);
    memo->setTextCursor(cursor);
    // Inserting 50000 letters at offset 5 into a 9-character text keeps all of the old text but
    // only 49991 of the new letters: 5 + 49991 + 4 = 50000.
    memo->insertPlainText(QString(50000, QLatin1Char('x')));  // as a paste does
    const QString text = memo->toPlainText();
    EXPECT_EQ(text.size(), 50000);
    EXPECT_TRUE(text.startsWith(QStringLiteral("head x")));
    EXPECT_TRUE(text.endsWith(QStringLiteral("xtail"))) << "what was there stays";
}

TEST(DescriptionDialog, UndoRedoAndVeilmail) {
    AppFixture app(makeIni({{"URLS", "Veilmail", "https://veilmail.example.test/"}}));
    app.start();
    TForm3& d = app.description();
    d.DescriptionMemo->clear();
    d.DescriptionMemo->setFocus();
    QTest::keyClicks(d.DescriptionMemo, "abc");
    // undoDesc and redoDesc act on the typed text; vmvisit opens the Veilmail URL from the ini
    // through the recording dialogs.
    d.undoDesc->clicked();
    EXPECT_EQ(d.DescriptionMemo->toPlainText(), "");
    d.redoDesc->clicked();
    EXPECT_EQ(d.DescriptionMemo->toPlainText(), "abc");
    d.vmvisit->clicked();
    EXPECT_EQ(app.dialogs.urls(), std::vector<std::string>{"https://veilmail.example.test/"});
}

TEST(MinimumFee, FeeFileSetsTheLowerBound) {
    struct Case {
        std::string served;
        int minimum, maximum, value;
    };
    // The served fee sets the minimum, with blanks and line ends trimmed. A fee of 20000 raises
    // the maximum along with it, and unreadable text leaves the minimum at 0 with the value at
    // 100.
    const std::vector<Case> cases = {
        {"500", 500, 10000, 500},
        {" 250\r\n", 250, 10000, 250},
        {"20000", 20000, 20000, 20000},
        {"a lot", 0, 10000, 100},
    };
    for (const Case& c : cases) {
        corvada::service::Options options;
        options.minFeeRupees = c.served;
        // Each case starts its own service serving the fee text, plus an app pointed at it.
        auto svc = startService(options);
        AppFixture app(iniFor(svc->baseUrl()));
        app.start();
        app.main().PageControl1->setCurrentWidget(app.main().TabSheet1);
        // Shows TabSheet1, then waits up to 5000 ms for the served minimum to arrive.
        EXPECT_TRUE(QTest::qWaitFor([&] { return app.main().minFees->minimum() == c.minimum; }, 5000)) << c.served;
        EXPECT_EQ(app.main().minFees->minimum(), c.minimum) << c.served;
        EXPECT_EQ(app.main().minFees->maximum(), c.maximum) << c.served;
        EXPECT_EQ(app.main().minFees->value(), c.value) << c.served;
    }
    // With no service in its ini, the site cannot be reached: the minimum stays 100 and no dialog
    // is shown.
    AppFixture offline;  // the web site cannot be reached
    offline.start();
    offline.main().PageControl1->setCurrentWidget(offline.main().TabSheet1);
    QTest::qWait(200);
    EXPECT_EQ(offline.main().minFees->minimum(), 100);
    EXPECT_TRUE(offline.dialogs.shown.empty());
}

// Creating needs the fee: with the site silent, the click waits under the progress display, and
// its Cancel ends the creation before anything is asked of the service.
TEST(MinimumFee, CreationWaitsForTheFeeAndItsCancelSendsNothing) {
    SlowServer silent({.body = "500"});
    AppFixture app(iniFor(silent.url()));
    app.start();
    app.main().newForumID->setText(QStringLiteral("WaitingForFee12"));
    app.main().creationQuibCode->setText(QStringLiteral("CODE"));
    QString shown;
    // Records the progress display's title and closes it, which cancels the creation; any other
    // modal window is closed as well.
    whenModalOpens([&](QWidget* modal) {
        if (qobject_cast<corvada::ProgressDisplay*>(modal)) shown = modal->windowTitle();
        modal->close();
    });
    app.main().createForumBtn->click();
    EXPECT_EQ(shown, "Fetching the minimum joining fee");
    // One connection: the fee request alone, with no availability check sent.
    EXPECT_EQ(silent.connections(), 1) << "only the fee was asked for";
    EXPECT_TRUE(app.dialogs.shown.empty());
    EXPECT_FALSE(corvada::folderExists(app.path("data/forums/WaitingForFee12")));
}
