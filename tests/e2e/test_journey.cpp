// The journey of one forum across three computers and one reference service: its creator, an
// editor who joins, and a viewer. Each computer has its own program folder and windows, driven
// through their handlers with scripted answers; every check reads the files a computer leaves
// or the service's own state.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>

#include <QTest>

#include <algorithm>
#include <memory>

#include "app/corvadaMain.h"
#include "app/creationDesc.h"
#include "app/searchForums.h"
#include "computer.h"
#include "drafts/draftnames.h"
#include "drafts/draftsguikit.h"
#include "forums/credentials.h"
#include "forums/forumrequests.h"
#include "net/transport.h"
#include "posts/postfiles.h"
#include "service/server.h"
#include "support/pgtestserver.h"
#include "ipfsnodeprocess.h"
#include "storage/error.h"
#include "storage/forumsecrets.h"
#include "storage/textfile.h"

using namespace corvada::test;
using corvada::service::Service;
using Messages = std::vector<std::string>;
using corvada::TMyRec;

namespace {

const std::string kForum = "GardenersGazette2024";
const std::string kPaymentPage = "https://pay.example.test/quibs";

// Quibs: the creator pays 100000, each member the form's default joining fee of 100 rupees. A
// post costs as much as the creation, so after the first post the balance is down to the two
// first joining fees, and after the second the forum cannot pay for a third one.
constexpr long kCreationQuibs = 100000;
constexpr long kJoinQuibs = 10000;
constexpr long kPostCost = 100000;
// Authors are shown once a forum has as many members as the smallest hide limit the creation
// form accepts.
constexpr int kMembersToShowAuthors = 14;

const Messages kNotEnoughMembers = {
    "Currently there are not enough members in this forum\nPosting is allowed ONLY after the "
    "forum has at\nleast the minimum members mentioned in our documentation\n\n"
    "This forum has 2 members; posting opens at 3.\n\n"};
const Messages kViewerRefused = {
    "You are only a viewer\nViewers cannot post anything into this forum\n\n"};
const Messages kNoQuibs = {
    "There are not enough Quibs currently\navailable in this forum for posting.\n\n"};
const Messages kNone = {};

const QString kWelcome = QStringLiteral("Welcome to the Gardeners Gazette.");

std::string rtfDocument(const std::string& text) {
    return "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fnil\\fcharset0 Calibri;}}\n"
           "\\pard\\f0\\fs22 {\\b " +
           text + "}\\par\n}\n";
}

const std::string kHarvest = rtfDocument("Seven marrows and one stubborn beetroot.");
const std::string kPumpkins = rtfDocument("The pumpkins doubled in size overnight.");
const std::string kWinter = rtfDocument("Mulch everything before the first frost.");
const std::string kViewerDraft = rtfDocument("A viewer would like to say something.");

// Lines of a request log equal to line.
int logged(const std::string& requestLog, const std::string& line) {
    const std::string log = "\n" + requestLog;
    int count = 0;
    for (size_t at = log.find("\n" + line + "\n"); at != std::string::npos;
         at = log.find("\n" + line + "\n", at + 1))
        ++count;
    return count;
}

// The journey runs against one service that holds everything, and against a deployment of
// several hosts: two forum service instances on one PostgreSQL database (the creator talks to
// one, the members to the other) and an IPFS node of their own, in a process of its own.
class Journey : public ::testing::TestWithParam<bool> {
protected:
    Journey() {
        corvada::service::Options options;
        options.logRequests = false;
        options.threads = 2;
        options.postingCostQuibs = kPostCost;
        if (GetParam()) {
            auto& postgres = corvada::service::test::PgTestServer::shared();
            options.dbPath = postgres.freshSchemaUri();
            if (!postgres.running()) throw std::runtime_error(postgres.error());
            node = std::make_unique<IpfsNodeProcess>(CORVADA_SERVICE_PROGRAM, options.dbPath);
            options.ipfsApiUrl = node->apiUrl();
            options.gatewayUrl = node->gatewayUrl();
            other = std::make_unique<Service>(options);
            if (!other->start()) throw std::runtime_error(other->lastError());
        }
        service = std::make_unique<Service>(options);
        if (!service->start()) throw std::runtime_error(service->lastError());
        editor = std::make_unique<StandInEditor>(editorControl);
        creator = std::make_unique<Computer>(ini(*service), "creator");
        member = std::make_unique<Computer>(ini(members()), "member");
        viewer = std::make_unique<Computer>(ini(members()), "viewer");
    }

    const Service& members() const { return other ? *other : *service; }
    std::string ipfsGateway() const { return node ? node->gatewayUrl() : service->baseUrl(); }
    std::string ipfsLog() const { return node ? node->requestLog() : service->requestLog(); }

    std::string ini(const Service& host) const {
        const std::string base = host.baseUrl();
        return makeIni({{"EXTERNALAPPS", "WordPad", StandInEditor::program()},
                        {"URLS", "ServiceHost", base},
                        {"URLS", "WebSite", base},
                        {"URLS", "PinataAPI", ipfsGateway()},
                        {"URLS", "InfuraAPI", node ? node->apiUrl() : service->ipfsApiUrl()},
                        {"URLS", "IPFS_gateway", ipfsGateway() + "/ipfs/"},
                        {"URLS", "PaymentPage", kPaymentPage},
                        {"URLS", "SupportEmail", "help@gazette.test"}});
    }

    std::string mint(long quibs) { return service->mintQuibs(quibs); }
    long balance() const { return service->balance(kForum).value_or(-1); }
    int pinnedThroughPinata() const { return logged(ipfsLog(), "POST /pinning/pinFileToIPFS 200"); }
    int pinnedThroughKubo() const { return logged(ipfsLog(), "POST /api/v0/add 200"); }

    void createForum();
    std::string readDescriptionBeforeJoining(Computer& c);
    void join(Computer& c, const std::string& credentials);
    void writeDraft(Computer& c, const std::string& title, const std::string& rtf);
    Messages publish(Computer& c, const std::string& title, const std::vector<std::string>& tags);
    const TMyRec& record(Computer& c, const QString& title);
    void selectPost(Computer& c, const QString& title);

    std::unique_ptr<IpfsNodeProcess> node;
    std::unique_ptr<Service> other, service;  // service: the creator's
    TempDir editorControl;
    std::unique_ptr<StandInEditor> editor;
    std::unique_ptr<Computer> creator, member, viewer;
};

void Journey::createForum() {
    creator->use();
    EXPECT_EQ(creator->createForum(kForum, mint(kCreationQuibs),
                                   kWelcome + QStringLiteral(" Share what grows, what fails and what the slugs ate."),
                                   QStringLiteral("gardener@upi")),
              Messages{"Success. The forum is now created!"});
}

std::string Journey::readDescriptionBeforeJoining(Computer& c) {
    c.use();
    c.showTab(c.f().TabSheet1);
    c.f().joinForumId->setText(QString::fromStdString(kForum));
    QString caption, text;
    whenModalOpens([&](QWidget* dialog) {
        caption = dialog->windowTitle();
        text = c.app.description().DescriptionMemo->toPlainText();
        dialog->close();
    });
    QTest::mouseClick(c.f().Label16, Qt::LeftButton);
    EXPECT_EQ(caption.toStdString(), "Forum Description [" + kForum + "]");
    EXPECT_EQ(c.takeMessages(), kNone);
    return text.toStdString();
}

void Journey::join(Computer& c, const std::string& credentials) {
    c.use();
    TForm1& f = c.f();
    c.showTab(f.TabSheet1);
    f.joinForumId->setText(QString::fromStdString(kForum));
    f.joinQuibCode->setText(QString::fromStdString(mint(kJoinQuibs)));
    f.forumCredentials->setPlainText(QString::fromStdString(credentials));
    f.joinForumBtn->click();
    EXPECT_EQ(c.takeMessages(), Messages{"Congrats! You have now joined the forum!"});
    // The member now holds the creator's passphrase, unsealed from the credential text.
    EXPECT_EQ(corvada::readSealedText(c.forumPath(kForum, "passw.txt")).value(),
              corvada::readSealedText(creator->forumPath(kForum, "passw.txt")).value());
}

void Journey::writeDraft(Computer& c, const std::string& title, const std::string& rtf) {
    c.use();
    ASSERT_NO_FATAL_FAILURE(c.showDrafts());
    editor->willWrite(rtf);
    c.f().postTitle->setText(QString::fromStdString(title));
    c.f().editPostBtn->click();
    EXPECT_EQ(c.takeMessages(), kNone);
    EXPECT_EQ(slurp(corvada::draftPath(c.f().session().programFolder, kForum, title)), rtf);
    EXPECT_FALSE(
        c.f().draftsList->findItems(QString::fromStdString(title), Qt::MatchExactly).isEmpty());
}

Messages published(const std::string& title) {
    return {"Your post [" + title + "] was published in the forum " + kForum};
}

Messages Journey::publish(Computer& c, const std::string& title,
                          const std::vector<std::string>& tags) {
    c.use();
    TForm1& f = c.f();
    c.showPosts();
    f.tagsList->clearSelection();
    for (const std::string& tag : tags) {
        f.newTag->setText(QString::fromStdString(tag));
        f.newTagBtn->click();
        const auto found = f.tagsList->findItems(QString::fromStdString(tag), Qt::MatchExactly);
        if (found.size() == 1)
            found.first()->setSelected(true);
        else
            ADD_FAILURE() << "tag " << tag << " is not listed once";
    }
    f.postTitle->setText(QString::fromStdString(title));
    f.sendPostBtn->click();
    return c.takeMessages();
}

const TMyRec& Journey::record(Computer& c, const QString& title) {
    const int row = c.postRow(title);
    if (row < 0) throw std::runtime_error("no post titled " + title.toStdString());
    return c.f().forumPosts().at(row);
}

void Journey::selectPost(Computer& c, const QString& title) {
    const int row = c.postRow(title);
    ASSERT_GE(row, 0) << title.toStdString();
    c.f().postsList->setCurrentRow(row, QItemSelectionModel::ClearAndSelect);
    c.f().postsListClick();
}

}  // namespace

TEST_P(Journey, CreatorMemberAndViewerShareOneForum) {
    // ---- The creator creates the forum; its folder holds both credential texts.
    ASSERT_NO_FATAL_FAILURE(createForum());
    const std::string editorCredentials =
        slurp(creator->forumPath(kForum, "editorCredentials.txt"));
    const std::string viewerCredentials =
        slurp(creator->forumPath(kForum, "viewerCredentials.txt"));
    ASSERT_FALSE(editorCredentials.empty());
    ASSERT_FALSE(viewerCredentials.empty());
    EXPECT_EQ(service->memberCount(kForum), 1);
    EXPECT_EQ(balance(), kCreationQuibs);

    // ---- The member reads the description first, then joins with the editor credentials.
    EXPECT_TRUE(QString::fromStdString(readDescriptionBeforeJoining(*member)).startsWith(kWelcome));
    ASSERT_NO_FATAL_FAILURE(join(*member, editorCredentials));
    EXPECT_EQ(service->memberCount(kForum), 2);

    // ---- Two members are not enough to post.
    ASSERT_NO_FATAL_FAILURE(member->openForum(kForum));
    EXPECT_EQ(member->takeMessages(), kNone);
    ASSERT_NO_FATAL_FAILURE(writeDraft(*member, "Harvest report", kHarvest));
    EXPECT_EQ(publish(*member, "Harvest report", {"garden"}), kNotEnoughMembers);

    // ---- A viewer joins (the third member) and is refused publishing.
    ASSERT_NO_FATAL_FAILURE(join(*viewer, viewerCredentials));
    EXPECT_EQ(service->memberCount(kForum), 3);
    EXPECT_EQ(balance(), kCreationQuibs + 2 * kJoinQuibs);
    ASSERT_NO_FATAL_FAILURE(viewer->openForum(kForum));
    ASSERT_NO_FATAL_FAILURE(writeDraft(*viewer, "Viewer thoughts", kViewerDraft));
    EXPECT_EQ(publish(*viewer, "Viewer thoughts", {"opinion"}), kViewerRefused);
    EXPECT_FALSE(corvada::fileExists(
        corvada::hashFilePath(viewer->f().session().programFolder, corvada::md5Hex(kViewerDraft))));
    EXPECT_EQ(pinnedThroughPinata() + pinnedThroughKubo(), 0);

    // ---- With three members the member's post goes through the Pinata stand-in.
    EXPECT_EQ(publish(*member, "Harvest report", {"garden"}), published("Harvest report"));
    EXPECT_EQ(pinnedThroughPinata(), 1);
    EXPECT_EQ(balance(), kCreationQuibs + 2 * kJoinQuibs - kPostCost);
    {
        TForm1& f = member->f();
        ASSERT_EQ(f.postsList->count(), 1);
        const TMyRec& post = record(*member, QStringLiteral("Harvest report"));
        EXPECT_EQ(post.author, "--");  // fewer members than the hide limit
        EXPECT_EQ(post.tags, "garden,");
        EXPECT_EQ(f.balanceQuibsLabel->text(), QStringLiteral("Current balance: 20000 Quibs"));
        // The service only ever saw the title and tags sealed.
        const std::string index = slurp(member->forumPath(kForum, "index.txt"));
        EXPECT_EQ(index.substr(0, 8), "20000,0\n");
        EXPECT_EQ(index.find("Harvest"), std::string::npos);
        EXPECT_EQ(index.find("garden"), std::string::npos);
        EXPECT_EQ(slurp(corvada::hashFilePath(f.session().programFolder, corvada::md5Hex(kHarvest))),
                  "Title: Harvest report\nForum: " + kForum);
        ASSERT_NO_FATAL_FAILURE(member->showDrafts());
        EXPECT_EQ(
            f.draftsList->findItems(QStringLiteral("*Harvest report"), Qt::MatchExactly).size(), 1);
    }

    // ---- More members join with the same editor credential text, until authors are shown.
    const std::string role = corvada::readCredentialText(corvada::trim(editorCredentials)).roleHash;
    for (int i = service->memberCount(kForum) + 1; i <= kMembersToShowAuthors; ++i) {
        const corvada::JoinRequest request{"",
                                           kForum,
                                           mint(kJoinQuibs),
                                           role,
                                           corvada::md5Hex("e2e crowd " + std::to_string(i)),
                                           corvada::unixTimeText()};
        EXPECT_EQ(
            corvada::postForm(service->baseUrl() + "/joinForum.php", corvada::joinFields(request)),
            corvada::joinConfirmation(request.n));
    }
    ASSERT_EQ(service->memberCount(kForum), kMembersToShowAuthors);

    // ---- The second post goes through the Kubo stand-in; the third finds too few Quibs.
    ASSERT_NO_FATAL_FAILURE(writeDraft(*member, "Pumpkin diary", kPumpkins));
    EXPECT_EQ(publish(*member, "Pumpkin diary", {"garden", "pumpkins"}), published("Pumpkin diary"));
    EXPECT_EQ(pinnedThroughKubo(), 1);
    EXPECT_EQ(record(*member, QStringLiteral("Pumpkin diary")).author, "Member2");
    const long afterTwoPosts = balance();
    EXPECT_LT(afterTwoPosts, kPostCost);

    ASSERT_NO_FATAL_FAILURE(writeDraft(*member, "Winter plans", kWinter));
    EXPECT_EQ(publish(*member, "Winter plans", {"garden"}), kNoQuibs);
    EXPECT_EQ(balance(), afterTwoPosts);
    EXPECT_EQ(pinnedThroughPinata() + pinnedThroughKubo(), 2);
    EXPECT_EQ(member->f().postsList->count(), 2);

    // ---- The creator opens the forum and sees both posts with their titles and tags opened.
    ASSERT_NO_FATAL_FAILURE(creator->openForum(kForum));
    ASSERT_NO_FATAL_FAILURE(creator->showPosts());
    TForm1& cf = creator->f();
    cf.RefreshLabelClick();
    EXPECT_EQ(creator->takeMessages(), kNone);
    ASSERT_EQ(cf.postsList->count(), 2);
    EXPECT_EQ(record(*creator, QStringLiteral("Harvest report")).tags, "garden,");
    EXPECT_EQ(record(*creator, QStringLiteral("Pumpkin diary")).tags, "garden,pumpkins,");
    EXPECT_EQ(cf.tagsList->findItems(QStringLiteral("pumpkins"), Qt::MatchExactly).size(), 1);
    EXPECT_EQ(cf.balanceQuibsLabel->text(),
              QStringLiteral("Current balance: %1 Quibs").arg(afterTwoPosts));

    // ---- ... downloads and reads the second one ...
    ASSERT_NO_FATAL_FAILURE(selectPost(*creator, QStringLiteral("Pumpkin diary")));
    const std::string cid = record(*creator, QStringLiteral("Pumpkin diary")).cid;
    EXPECT_EQ(cid.rfind("Qm", 0), 0u) << cid;  // pinned as Kubo and Pinata pin by default
    cf.postsListDblClick();
    EXPECT_EQ(creator->takeMessages(), kNone);
    // Fetched as a CAR archive and checked against the CID.
    EXPECT_EQ(cf.currentPostTitleEtc->toolTip().toStdString(), "Served by " + cf.session().gatewayPrefix);
    EXPECT_EQ(slurp(creator->forumPath(kForum, "downloaded/" + cid + ".rtf")), kPumpkins);
    EXPECT_TRUE(cf.currentPost->toPlainText().contains(
        QStringLiteral("The pumpkins doubled in size overnight.")));
    const std::string hashRecord =
        slurp(corvada::hashFilePath(cf.session().programFolder, corvada::md5Hex(kPumpkins)));
    EXPECT_EQ(hashRecord.rfind("Title: Pumpkin diary", 0), 0u) << hashRecord;
    EXPECT_EQ(hashRecord.substr(hashRecord.find('\n')), "\nForum: " + kForum);

    // ---- ... and finds it by a phrase of its text; the post not downloaded is not searched.
    cf.searchBtn->click();
    TForm5& search = creator->app.search();
    EXPECT_TRUE(search.isVisible());
    EXPECT_EQ(search.windowTitle().toStdString(), "Search posts of [" + kForum + "]");
    search.searchEdit->setText(QStringLiteral("PUMPKINS doubled"));
    search.Search->click();
    ASSERT_EQ(search.searchResults->count(), 1);
    // Listed under the title the posts list shows (stored sealed in the index), and a click on
    // it selects that post.
    EXPECT_EQ(search.searchResults->item(0)->text(), QStringLiteral("Pumpkin diary"));
    ASSERT_NO_FATAL_FAILURE(selectPost(*creator, QStringLiteral("Harvest report")));
    search.searchResults->setCurrentRow(0);
    search.searchResultsClick();
    ASSERT_NE(cf.postsList->currentRow(), -1);
    EXPECT_EQ(cf.forumPosts().at(cf.postsList->currentRow()).cid, cid);
    EXPECT_TRUE(cf.currentPost->toPlainText().contains(
        QStringLiteral("The pumpkins doubled in size overnight.")));
    search.searchEdit->setText(QStringLiteral("marrows"));
    search.Search->click();
    EXPECT_EQ(search.searchResults->count(), 0);
    EXPECT_EQ(creator->takeMessages(), kNone);

    // ---- The control page: offered to the creator only, and signed for the creator's computer.
    creator->showTab(cf.TabSheet2);
    ASSERT_TRUE(cf.joinedForumList->selectForum(QString::fromStdString(kForum)));
    cf.joinedForumListClick();
    ASSERT_FALSE(cf.controlForumbtn->isHidden());
    cf.controlForumbtn->click();
    const Messages opened = creator->app.dialogs.urls();
    ASSERT_EQ(opened.size(), 1u);
    const std::string page = corvada::directGet(opened[0], false);
    EXPECT_NE(page.find("Forum control: " + kForum), std::string::npos) << page;
    EXPECT_NE(page.find("<th>Members</th><td>14</td>"), std::string::npos) << page;
    EXPECT_NE(page.find("<th>Balance</th><td>" + std::to_string(afterTwoPosts) + " Quibs</td>"),
              std::string::npos)
        << page;
    EXPECT_EQ(creator->takeMessages(), kNone);
    {
        // The member's computer gets no button, and the same address signed for it is refused.
        member->use();
        TForm1& mf = member->f();
        member->showTab(mf.TabSheet2);
        ASSERT_TRUE(mf.joinedForumList->selectForum(QString::fromStdString(kForum)));
        mf.joinedForumListClick();
        EXPECT_TRUE(mf.controlForumbtn->isHidden());
        const std::string forged = corvada::forumControlAddress(
            service->baseUrl(), kForum, corvada::forumPasswordHash(mf.session().programFolder, kForum).value(),
            mf.session().uhash);
        EXPECT_THROW(corvada::directGet(forged, false), corvada::Error);
        EXPECT_EQ(member->takeMessages(), kNone);
    }

    // ---- The creator tops up the open forum; a spent code sends the creator to the payment page.
    creator->use();
    const std::string code = mint(kPostCost);
    cf.extraQuibs->setText(QString::fromStdString(code));
    cf.extraQuibsDblClick();
    EXPECT_EQ(balance(), afterTwoPosts + kPostCost);
    Messages shown = creator->takeMessages();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0].find(std::to_string(afterTwoPosts + kPostCost)), std::string::npos)
        << shown[0];
    cf.extraQuibs->setText(QString::fromStdString(code));
    cf.extraQuibsDblClick();
    EXPECT_EQ(balance(), afterTwoPosts + kPostCost);
    EXPECT_EQ(creator->app.dialogs.urls(), Messages{kPaymentPage});
    shown = creator->takeMessages();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].rfind("Sorry, Quib Code was wrong!", 0), 0u) << shown[0];

    // ---- With the new Quibs the refused post goes through (Pinata again, as the choice
    // alternates).
    EXPECT_EQ(publish(*member, "Winter plans", {"garden"}), published("Winter plans"));
    EXPECT_EQ(pinnedThroughPinata(), 2);
    EXPECT_EQ(balance(), afterTwoPosts);

    // ---- The creator ignores the author of the second post: both of that author's posts.
    creator->use();
    cf.RefreshLabelClick();
    ASSERT_EQ(cf.postsList->count(), 3);
    ASSERT_NO_FATAL_FAILURE(selectPost(*creator, QStringLiteral("Pumpkin diary")));
    ASSERT_FALSE(cf.authorLabel->isHidden());
    EXPECT_EQ(cf.authorLabel->text(), QStringLiteral("Member2"));
    cf.ignoreUserChkbox->click();
    ASSERT_TRUE(cf.ignoreUserChkbox->isChecked());
    cf.authorLabelClick();
    EXPECT_FALSE(record(*creator, QStringLiteral("Harvest report")).ignored);
    EXPECT_TRUE(record(*creator, QStringLiteral("Pumpkin diary")).ignored);
    EXPECT_TRUE(record(*creator, QStringLiteral("Winter plans")).ignored);
    ASSERT_NO_FATAL_FAILURE(selectPost(*creator, QStringLiteral("Winter plans")));
    EXPECT_EQ(cf.currentPost->toPlainText(), QStringLiteral("This post is currently ignored"));
    ASSERT_NO_FATAL_FAILURE(selectPost(*creator, QStringLiteral("Harvest report")));
    EXPECT_TRUE(cf.authorLabel->isHidden());
    EXPECT_EQ(creator->takeMessages(), kNone);

    // ---- Secrets, credentials, drafts and unsealed posts stay private to each user: nothing
    // under any computer's data/ gives the group or others any access.
    for (const Computer* c : {creator.get(), member.get(), viewer.get()}) {
        std::error_code ec;
        for (std::filesystem::recursive_directory_iterator it(c->path("data"), ec), end; !ec && it != end;
             it.increment(ec)) {
            struct stat st {};
            ASSERT_EQ(lstat(it->path().c_str(), &st), 0);
            EXPECT_EQ(st.st_mode & 077, 0u) << it->path();
            if (S_ISDIR(st.st_mode)) {
                EXPECT_EQ(st.st_mode & 0777, 0700u) << it->path();
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Hosts, Journey, ::testing::Values(false, true),
                         [](const auto& info) {
                             return info.param ? std::string("TwoInstancesPostgresAndIpfsNode")
                                               : std::string("OneService");
                         });
