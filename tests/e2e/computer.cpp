/*
 * Builds and drives the simulated computers of the journey tests. startJourneyService and
 * journeyIni give a started service and an ini whose addresses all point at it. A Computer wraps
 * an AppFixture whose windows are driven through their handlers. use() repoints the process-wide
 * program folder, dialog facility and Form pointers, so it must come before acting on a computer.
 * Scripted dialogs collect what the windows show, and takeMessages drains it, failing the test on
 * any error box.
 */
#include "computer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <stdexcept>

#include "app/corvadaAbout.h"
#include "app/corvadaMain.h"
#include "app/creationDesc.h"
#include "app/searchForums.h"
#include "storage/forumsecrets.h"
#include "app/userdialogs.h"
#include "forums/credentials.h"
#include "forums/forumrequests.h"
#include "net/transport.h"
#include "protocol/md5.h"
#include "storage/textfile.h"
#include "drafts/draftsguikit.h"
#include "service/server.h"

namespace corvada::test {

// A failed start throws with the service's own lastError text, so a test fails at setup instead of
// later at its first request.
std::unique_ptr<service::Service> startJourneyService(long postingCostQuibs) {
    service::Options options;
    options.logRequests = false;
    options.threads = 2;
    options.postingCostQuibs = postingCostQuibs;
    auto started = std::make_unique<service::Service>(options);
    if (!started->start()) throw std::runtime_error(started->lastError());
    return started;
}

std::string journeyIni(const service::Service& service) {
    const std::string base = service.baseUrl();
    return makeIni({{"EXTERNALAPPS", "WordPad", StandInEditor::program()},
                    {"URLS", "ServiceHost", base},
                    {"URLS", "WebSite", base},
                    {"URLS", "PinataAPI", base},
                    {"URLS", "InfuraAPI", service.ipfsApiUrl()},
                    {"URLS", "IPFS_gateway", base + "/ipfs/"},
                    {"URLS", "PaymentPage", "https://pay.example.test/quibs"},
                    {"URLS", "SupportEmail", "help@gazette.test"}});
}

// The creator pays 100000 minted Quibs and gives 700 'w' characters, which already meets the
// padding threshold. Two more members then join straight through joinForum.php, bringing the forum
// to three members.
std::string createCrowdedForum(Computer& creator, service::Service& service, const std::string& forumId) {
    creator.use();
    EXPECT_EQ(creator.createForum(forumId, service.mintQuibs(100000), QString(700, QLatin1Char('w')),
                                  QStringLiteral("gardener@upi")),
              std::vector<std::string>{"Success. The forum is now created!"});
    const std::string credentials = slurp(creator.forumPath(forumId, "editorCredentials.txt"));
    // The role hash is read from the trimmed credential text, the same text a joining user would
    // paste.
    const std::string role = readCredentialText(trim(credentials)).roleHash;
    for (const char* who : {"first", "second"}) {
        // Each join gets a distinct identity hash ("crowd first", "crowd second"), so the service
        // counts two different computers.
        const JoinRequest request{"", forumId, service.mintQuibs(10000), role,
                                  protocol::md5Hex(std::string("crowd ") + who), unixTimeText()};
        // The service's reply must be exactly the confirmation built from this request's n.
        EXPECT_EQ(postForm(service.baseUrl() + "/joinForum.php", joinFields(request)), joinConfirmation(request.n));
    }
    return credentials;
}

Computer::Computer(const std::string& iniText, const std::string& who) : app(iniText) {
    app.start();
    // Every window of this process computes the same machine identity, which the service would
    // take for one computer joining twice; each simulated computer gets one of its own instead.
    app.changeSession([&](Session& s) { s.uhash = md5Hex("e2e computer " + who); });
    // Dropping the start-up dialogs keeps them out of the first takeMessages.
    app.dialogs.clear();
}

void Computer::use() {
    // Overwrite is on because several computers in one process take turns owning CORVADA_HOME.
    setenv("CORVADA_HOME", app.home.path().c_str(), 1);
    setDialogs(&app.dialogs);
    Form1 = &app.main();
    Form2 = &app.about();
    Form3 = &app.description();
    Form5 = &app.search();
}

std::vector<std::string> Computer::createForum(const std::string& forumId, const std::string& quibCode,
                                               const QString& description, const QString& upi) {
    TForm3& d = app.description();
    showTab(f().TabSheet1);
    f().newForumID->setText(QString::fromStdString(forumId));
    f().creationQuibCode->setText(QString::fromStdString(quibCode));
    // The handler must be registered before createForumBtn is clicked, since the description
    // window opens modally inside that click.
    whenModalOpens([&](QWidget*) {
        QString text = description;
        while (text.size() < 700) text += QLatin1Char(' ') + description;
        d.DescriptionMemo->setPlainText(text);
        d.upi1->setText(upi);
        d.upi2->setText(upi);
        d.Button1->click();
        // A description the window refuses leaves it open, so the second button closes it and the
        // modal returns.
        if (d.isVisible()) d.Button2->click();  // a refused description must not hang the test
    });
    f().createForumBtn->click();
    return takeMessages();
}

std::string Computer::forumPath(const std::string& forumId, const std::string& relative) const {
    return path("data/forums/" + forumId + "/" + relative);
}

void Computer::showTab(QWidget* page) {
    QTabWidget* tabs = f().PageControl1;
    // When page is already current, it first switches to the other sheet. setCurrentWidget(page)
    // is then a real change, and the tab's entry handler runs.
    if (tabs->currentWidget() == page)
        tabs->setCurrentWidget(page == f().TabSheet1 ? f().TabSheet2 : f().TabSheet1);
    tabs->setCurrentWidget(page);
}

void Computer::openForum(const std::string& forumId) {
    use();
    showTab(f().TabSheet2);
    // A fatal assertion here only returns from openForum, so callers wrap it in
    // ASSERT_NO_FATAL_FAILURE.
    ASSERT_TRUE(f().joinedForumList->selectForum(QString::fromStdString(forumId)))
        << forumId << " is not in the forum list";
    // Click first, then double click, in the order a real double click delivers them.
    f().joinedForumListClick();
    f().joinedForumListDblClick();
    f().waitForOpeningRefresh();  // the service is asked behind the kept posts
    ASSERT_EQ(f().view.currentForumId(), forumId);
}

void Computer::showPosts() {
    // The label toggles between modes, so it is clicked only when the other mode is showing.
    if (f().PostsOrDraftsLabel->text() == QStringLiteral("Drafts")) f().PostsOrDraftsLabelClick();
    ASSERT_EQ(f().PostsOrDraftsLabel->text(), QStringLiteral("Posts"));
}

void Computer::showDrafts() {
    if (f().PostsOrDraftsLabel->text() == QStringLiteral("Posts")) f().PostsOrDraftsLabelClick();
    ASSERT_EQ(f().PostsOrDraftsLabel->text(), QStringLiteral("Drafts"));
}

// Returns the first row whose text matches, so duplicate titles resolve to the topmost.
int Computer::postRow(const QString& title) const {
    for (int i = 0; i < f().postsList->count(); ++i)
        if (f().postsList->rowText(i) == title) return i;
    return -1;
}

std::vector<std::string> Computer::takeMessages() {
    // Each error box becomes a non-fatal failure, and the messages are still returned.
    for (const std::string& error : app.dialogs.texts("error"))
        ADD_FAILURE() << "error box: " << error;
    std::vector<std::string> messages = app.dialogs.messages();
    // Clearing means the next call reports only what was shown after this one.
    app.dialogs.clear();
    return messages;
}

}  // namespace corvada::test
