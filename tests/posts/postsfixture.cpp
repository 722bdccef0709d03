/*
 * Provides the fixtures for the posts window tests. PostsWindow starts the application on a
 * temporary program folder, using an INI text built from its Urls. It prepares the forum folder
 * with a sealed password file and opens that forum on the Notes tab with the posts and tags lists
 * visible. Helpers drive its lists and publish posts either from the window or from a second
 * program folder. ForumService runs a logging service whose URLs feed PostsWindow;
 * ForumOpenOnService declares it before the window so those URLs exist, and registers the forum in
 * SetUp once the window has given its machine identity.
 */
#include "postsfixture.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QListWidget>
#include <QTest>
#include <QItemSelectionModel>

#include <dirent.h>
#include <sys/stat.h>

#include <cstdlib>

#include "app/corvadaMain.h"
#include "drafts/draftnames.h"
#include "net/transport.h"
#include "posts/publishflow.h"
#include "service/server.h"
#include "storage/config.h"
#include "storage/forumsecrets.h"
#include "storage/sealed.h"
#include "storage/textfile.h"

namespace corvada::test {

namespace {

// Only non-empty URLs become entries, so an empty field leaves its key out of the INI;
// SupportEmail is always written.
std::string iniFor(const PostsWindow::Urls& urls) {
    std::vector<IniEntry> entries = {{"URLS", "SupportEmail", kSupport}};
    if (!urls.service.empty()) entries.push_back({"URLS", "ServiceHost", urls.service});
    if (!urls.pinata.empty()) entries.push_back({"URLS", "PinataAPI", urls.pinata});
    if (!urls.infura.empty()) entries.push_back({"URLS", "InfuraAPI", urls.infura});
    if (!urls.gateway.empty()) entries.push_back({"URLS", "IPFS_gateway", urls.gateway});
    return makeIni(entries);
}

}  // namespace

PostsWindow::PostsWindow() : PostsWindow(Urls{}) {}

PostsWindow::PostsWindow(const Urls& urls) : app(iniFor(urls)) {
    // The scratch folder is made before TMPDIR points at it, so temporary files land inside the
    // program folder and scratchFiles sees only this test's files.
    mkdir(app.path("scratch").c_str(), 0700);
    // The overwrite flag replaces any inherited TMPDIR; the destructor unsets it again.
    setenv("TMPDIR", app.path("scratch").c_str(), 1);
    app.start();  // the window is shown, as after start-up
    // forumPath("") ends in a slash, so the subfolder names append directly; the forum folder is
    // created before its subfolders.
    const std::string folder = forumPath("");
    for (const std::string& f : {folder, folder + "edits", folder + "downloaded"})
        createFolder(f);
    // The sealed password file exists before the forum is opened on the next line.
    writeSealedText(kPassphrase, forumPath("passw.txt"));
    form().view.openForumId(kForumId);
    // The lists take part in mouse tests: the Notes tab is in front with both lists shown.
    form().PageControl1->setCurrentWidget(form().currWorkTab);
    form().TitlePanel->show();
    form().postsList->show();
    form().mainTagsPanel->show();
    // Letting events run makes the tab switch and show calls take effect before visibility is
    // checked; ADD_FAILURE records a failure without leaving the constructor, where a fatal
    // assertion cannot be used.
    QCoreApplication::processEvents();
    if (!QTest::qWaitForWindowExposed(&form())) ADD_FAILURE() << "the window is not exposed";
    if (!form().postsList->isVisible() || !form().tagsList->isVisible())
        ADD_FAILURE() << "the posts and tags lists are not shown";
    // Dialogs recorded during start-up are dropped, so a test sees only the ones it caused.
    app.dialogs.clear();
}

PostsWindow::~PostsWindow() { unsetenv("TMPDIR"); }

std::string PostsWindow::forumPath(const std::string& relative) const {
    return app.path(std::string("data/forums/") + kForumId + "/" + relative);
}

std::string PostsWindow::writeDraft(const std::string& title, const std::string& bytes) {
    // The path comes from the session's program folder, so it is where the window itself derives
    // the draft of this title.
    const std::string draft = draftPath(form().session().programFolder, kForumId, title);
    spit(draft, bytes);
    return draft;
}

std::vector<std::string> PostsWindow::scratchFiles(const std::string& prefix) const {
    std::vector<std::string> found;
    const std::string folder = scratchFolder();
    // A folder that cannot be opened yields an empty list; rfind(prefix, 0) == 0 is a prefix test,
    // and an empty prefix also matches "." and "..".
    if (DIR* dir = opendir(folder.c_str())) {
        while (dirent* e = readdir(dir)) {
            const std::string name = e->d_name;
            if (name.rfind(prefix, 0) == 0) found.push_back(name);
        }
        closedir(dir);
    }
    return found;
}

const TMyRec& PostsWindow::record(int row) const {
    // Out-of-range rows throw instead of reaching at().
    if (row < 0 || row >= form().forumPosts().rowCount()) throw std::runtime_error("row without a record");
    return form().forumPosts().at(row);
}

std::vector<std::string> PostsWindow::titles() const {
    std::vector<std::string> out;
    for (int i = 0; i < form().postsList->count(); ++i)
        out.push_back(form().postsList->rowText(i).toStdString());
    return out;
}

// Clearing first leaves exactly the given rows selected; the first goes through setCurrentRow with
// Select so it becomes current without clearing, and later rows are selected without moving it. An
// empty vector leaves nothing selected.
void PostsWindow::select(QListWidget* list, const std::vector<int>& rows) {
    list->clearSelection();
    for (size_t i = 0; i < rows.size(); ++i) {
        if (i == 0)
            list->setCurrentRow(rows[i], QItemSelectionModel::Select);
        else
            list->item(rows[i])->setSelected(true);
    }
}

void PostsWindow::select(PostsListView* list, const std::vector<int>& rows) {
    list->clearSelection();
    for (size_t i = 0; i < rows.size(); ++i) {
        if (i == 0)
            list->setCurrentRow(rows[i], QItemSelectionModel::Select);
        else
            list->setRowSelected(rows[i], true);
    }
}

QPoint PostsWindow::rowCenter(QListWidget* list, int row) {
    // Forcing the layout makes the item rectangle valid even before the event loop has run.
    list->doItemsLayout();
    return list->visualItemRect(list->item(row)).center();
}

QPoint PostsWindow::rowCenter(PostsListView* list, int row) {
    list->doItemsLayout();
    return list->rowRect(row).center();
}

// With selectedOnly false every row is returned, in list order.
std::vector<std::string> texts(const PostsListView* list, bool selectedOnly) {
    std::vector<std::string> out;
    for (int i = 0; i < list->count(); ++i)
        if (!selectedOnly || list->isRowSelected(i)) out.push_back(list->rowText(i).toStdString());
    return out;
}

std::string indexPost(const std::string& author, const std::string& tags, const std::string& title,
                      const std::string& cid, const std::string& time) {
    // Five newline-terminated lines, e.g. indexPost("A", "news", "T") gives
    // "A\nnews\nT\nQmPost1\n1700000000\n".
    return author + "\n" + tags + "\n" + title + "\n" + cid + "\n" + time + "\n";
}

bool publishAsAnotherMember(const PostsWindow& w, const std::string& title, const std::string& tags) {
    // The second member's program folder lives under the window's own folder, and its folders are
    // created parents first.
    const std::string other = w.path("other/");
    const std::string otherForum = other + "data/forums/" + kForumId + "/";
    for (const std::string& folder : {other, other + "data/", other + "data/forums/", otherForum,
                                      otherForum + "edits/", otherForum + "downloaded/"})
        corvada::createFolder(folder);
    corvada::writeSealedText(kPassphrase, otherForum + "passw.txt");
    const std::string draft = corvada::draftPath(other, kForumId, title);
    spit(draft, "{\\rtf1\\ansi " + title + "}");
    // Publishes with the second folder, the forum id, a fixed identity other than the window's,
    // the draft, title and tags; only a Published outcome counts as success.
    const corvada::PublishOutcome outcome = corvada::publishDraft(
        {other, kForumId, "11111111111111111111111111111111", draft, title, tags}, {}, nullptr);
    return std::holds_alternative<corvada::publish::Published>(outcome);
}

void publishFromTheWindow(PostsWindow& w, const std::string& title) {
    TForm1& f = w.form();
    spit(corvada::draftPath(f.session().programFolder, kForumId, title), "{\\rtf1\\ansi " + title + "}");
    f.postTitle->setText(QString::fromStdString(title));
    // The new tag is added and then the first tags-list row is selected as the post's tag before
    // Post! is pressed.
    f.newTag->setText("news");
    f.newTagBtnClick();
    f.tagsList->item(0)->setSelected(true);
    f.sendPostBtnClick();
}

// Start failure throws with the service's last error, so a fixture never holds a stopped service.
ForumService::ForumService(const std::string& pinning) {
    corvada::service::Options options;
    options.logRequests = true;
    options.pinningChoice = pinning;
    options.threads = 2;
    service = std::make_unique<corvada::service::Service>(options);
    if (!service->start()) throw std::runtime_error(service->lastError());
}

ForumService::~ForumService() { service->stop(); }

PostsWindow::Urls ForumService::urls() const {
    // The service host and the Pinata URL both point at the service base URL.
    return {service->baseUrl(), service->baseUrl(), service->ipfsApiUrl(), service->gatewayPrefix()};
}

void ForumService::registerForum(const std::string& uhash, long hideLimit) {
    // The forum is created with a minted balance and hideLimit as mc; the reply must equal the MD5
    // of n plus the creation salt. The editor credential derived from the password hash then joins
    // two more identities, each reply checked against the join salt. ASSERT_EQ returns from this
    // function on the first mismatch.
    const std::string phash = passwordHashOf(kPassphrase);
    const std::string n = unixTimeText();
    const std::string created = postForm(
        service->baseUrl() + "/createNewForum.php",
        {"e=", "upi=", "d={\\rtf1 A forum for tests}", std::string("fid=") + kForumId,
         "k=" + service->mintQuibs(100000), "mf=100", "mc=" + std::to_string(hideLimit),
         "phash=" + phash, "uhash=" + uhash, "n=" + n});
    ASSERT_EQ(created, md5Hex(n + config().secrets.creationSalt)) << created;
    const std::string editor = md5Hex(phash + config().secrets.editorRoleSalt);
    for (const char* other : {"11111111111111111111111111111111", "22222222222222222222222222222222"}) {
        const std::string joined =
            postForm(service->baseUrl() + "/joinForum.php",
                     {"e=", std::string("fid=") + kForumId, "k=" + service->mintQuibs(10000),
                      "cred=" + editor, std::string("uhash=") + other, "n=" + n});
        ASSERT_EQ(joined, md5Hex(n + config().secrets.joinSalt)) << joined;
    }
}

std::string ForumService::requestLog() const { return service->requestLog(); }

void ForumOpenOnService::SetUp() {
    // Registration precedes the first refresh, so RefreshLabelClick loads the registered forum
    // with notifications recorded in Posts mode.
    svc.registerForum(f.session().uhash);
    f.setNotifier(&notes);
    f.setNotesMode(corvada::NotesMode::Posts);
    f.RefreshLabelClick();
}

}  // namespace corvada::test
