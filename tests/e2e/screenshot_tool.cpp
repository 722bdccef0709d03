// Takes the documentation's picture of the Notes tab with a downloaded sample post, the way a
// newcomer gets there: joins the sample forum with its credential text through the join form,
// opens it from the forum list, switches to Posts and downloads the first post. Runs against
// the program folder named by CORVADA_HOME (its corvada.ini points at a running service).
//
//   CORVADA_HOME=DIR e2e_screenshot_tool CREDENTIALS_FILE QUIB_CODE OUT.png
#include <QApplication>
#include <QPixmap>

#include <cstdio>
#include <string>

#include "app/corvadaAbout.h"
#include "app/corvadaMain.h"
#include "app/corvadaapplication.h"
#include "app/creationDesc.h"
#include "app/searchForums.h"
#include "app/startupevent.h"
#include "appfixture.h"
#include "forums/forumfolder.h"
#include "posts/postfiles.h"
#include "storage/textfile.h"
#include "support/recordingdialogs.h"
#include "support/tempdir.h"

using corvada::test::RecordingDialogs;

namespace {

const char* const kForum = "TheZanyJournal";

int fail(const std::string& why, const RecordingDialogs& dialogs) {
    std::fprintf(stderr, "e2e_screenshot_tool: %s\n", why.c_str());
    for (const auto& e : dialogs.shown)
        std::fprintf(stderr, "  %s: %s\n", e.kind.c_str(), e.text.c_str());
    return 1;
}

bool join(TForm1& f, const std::string& credentials, const std::string& code,
          RecordingDialogs& dialogs) {
    f.PageControl1->setCurrentWidget(f.TabSheet1);
    f.joinForumId->setText(QString::fromLatin1(kForum));
    f.joinQuibCode->setText(QString::fromStdString(code));
    f.forumCredentials->setPlainText(QString::fromStdString(credentials));
    f.joinForumBtn->click();
    const auto shown = dialogs.messages();
    return !shown.empty() && shown.back() == "Congrats! You have now joined the forum!";
}

bool openAndDownloadFirstPost(TForm1& f) {
    f.PageControl1->setCurrentWidget(f.TabSheet1);
    f.PageControl1->setCurrentWidget(f.TabSheet2);  // entering the tab lists the forums
    if (!f.joinedForumList->selectForum(QString::fromLatin1(kForum))) return false;
    f.joinedForumListClick();
    f.joinedForumListDblClick();
    f.waitForOpeningRefresh();  // the service is asked behind the kept posts
    if (f.view.currentForumId() != kForum) return false;
    f.PostsOrDraftsLabelClick();  // Drafts -> Posts
    if (f.postsList->count() == 0) return false;
    f.postsList->setCurrentRow(0, QItemSelectionModel::ClearAndSelect);
    f.postsListClick();
    f.postsListDblClick();
    const corvada::TMyRec& rec = f.forumPosts().at(0);
    return corvada::fileExists(corvada::downloadedDocumentPath(f.session().programFolder, kForum, rec.cid));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: CORVADA_HOME=DIR %s CREDENTIALS_FILE QUIB_CODE OUT.png\n",
                     argv[0]);
        return 2;
    }
    corvada::CorvadaApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Corvada"));
    QApplication::setQuitOnLastWindowClosed(false);
    RecordingDialogs dialogs;

    TForm1 form1;
    TForm2 form2;
    TForm3 form3;
    TForm5 form5;
    if (form1.terminateRequested()) return fail("start-up ended the program", dialogs);
    corvada::test::closeNextModal();  // the About window start-up shows
    QCoreApplication::sendPostedEvents(&form1, corvada::kDeferredStartupEvent);

    const std::string folder = corvada::forumFolder(form1.session().programFolder, kForum);
    if (!corvada::folderExists(folder.substr(0, folder.size() - 1)) &&
        !join(form1, corvada::test::slurp(argv[1]), argv[2], dialogs))
        return fail("joining the sample forum failed", dialogs);
    dialogs.clear();
    if (!openAndDownloadFirstPost(form1))
        return fail("opening the sample forum or downloading its first post failed", dialogs);

    form1.resize(900, 620);
    QApplication::processEvents();
    if (!form1.grab().save(QString::fromLocal8Bit(argv[3]), "PNG"))
        return fail(std::string("cannot write ") + argv[3], dialogs);
    for (const auto& e : dialogs.shown) std::printf("%s: %s\n", e.kind.c_str(), e.text.c_str());
    return 0;
}
