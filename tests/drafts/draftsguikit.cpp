/*
 * Builds the fixtures for the drafts window tests: a loopback HTTP service that returns the index
 * text set last, an external editor scripted through a control file named by an environment
 * variable, helpers that lay out a forum folder and a minimal RTF document, and a DraftsWindow
 * that starts the program with both of them configured. The service exists before the app, so its
 * URL can go into the ini. The editor's control file is written before the program starts, so even
 * the first launch reads a script.
 */
#include "draftsguikit.h"

#include <QTest>

#include <cstdlib>

#include "app/corvadaMain.h"

#include "storage/forumsecrets.h"
#include "storage/textfile.h"

namespace corvada::test {

IndexServer::IndexServer()
    : server_([this](httplib::Server& server) {
          server.Post("/getcompiledIndex.php", [this](const httplib::Request&, httplib::Response& res) {
              // The handler runs on the server's thread while setIndex runs on the test thread, so
              // both take the mutex around index_.
              std::lock_guard<std::mutex> lock(mutex_);
              res.set_content(index_, "text/plain");
          });
      }) {}

void IndexServer::setIndex(const std::string& text) {
    std::lock_guard<std::mutex> lock(mutex_);
    index_ = text;
}

StandInEditor::StandInEditor(const TempDir& dir) : control_(dir.file("standin-control")) {
    // The editor program finds its script through this variable; overwrite flag 1 replaces any
    // value left by an earlier fixture.
    setenv("CORVADA_STANDIN_CONTROL", control_.c_str(), 1);
    // Starting from "keep" means an editor launched before any script is set closes without
    // saving.
    willNotTouch();
}

StandInEditor::~StandInEditor() { unsetenv("CORVADA_STANDIN_CONTROL"); }

std::string StandInEditor::program() { return STANDIN_EDITOR; }

void StandInEditor::willWrite(const std::string& rtf) { spit(control_, "write\n" + rtf); }
void StandInEditor::willEditAsRtf(const std::string& rtf, int openMs) {
    spit(control_, "rtfeditor " + std::to_string(openMs) + "\n" + rtf);
}
void StandInEditor::willLeaveEmpty() { spit(control_, "empty\n"); }
void StandInEditor::willNotTouch() { spit(control_, "keep\n"); }

std::vector<std::string> StandInEditor::log() const {
    std::vector<std::string> lines;
    std::string line;
    // The editor appends to a log beside its control file; each '\n'-ended line becomes one entry,
    // and a trailing piece with no newline is dropped.
    for (char c : slurp(control_ + ".log")) {
        if (c != '\n') {
            line += c;
            continue;
        }
        lines.push_back(line);
        line.clear();
    }
    return lines;
}

void makeForumFolder(const AppFixture& app, const std::string& id) {
    const std::string folder = app.path("data/forums/" + id + "/");
    createFolder(folder);
    createFolder(folder + "edits");
    createFolder(folder + "downloaded");
    writeSealedText(kPassphrase, folder + "passw.txt");
}

std::string rtfWithText(const std::string& text) {
    return "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fnil\\fcharset0 Calibri;}}\n"
           "\\pard\\f0\\fs22 " + text + "\\par\n}\n";
}

DraftsWindow::DraftsWindow() {
    app = std::make_unique<AppFixture>(makeIni({{"EXTERNALAPPS", "WordPad", StandInEditor::program()},
                                                {"URLS", "ServiceHost", server.url()}}));
    editor = std::make_unique<StandInEditor>(app->home);
    app->start();
    app->runDeferredStep();
}

TForm1& DraftsWindow::f() const { return app->main(); }

void DraftsWindow::createOrEdit(const std::string& typed) {
    f().postTitle->setText(QString::fromStdString(typed));
    QTest::mouseClick(f().editPostBtn, Qt::LeftButton);
}

void DraftsWindow::openForum(const std::string& id, const std::string& index) {
    makeForumFolder(*app, id);
    server.setIndex(index);
    // Scratch pad mode is entered before the forum is opened and forum mode is entered after it;
    // the label click then switches to Drafts.
    f().enterScratchPadMode();
    f().view.openForumId(id);
    f().enterForumMode();
    f().PostsOrDraftsLabelClick();
}

std::vector<std::string> DraftsWindow::entries(const QListWidget* list) const {
    std::vector<std::string> texts;
    for (int i = 0; i < list->count(); ++i) texts.push_back(list->item(i)->text().toStdString());
    return texts;
}

std::vector<std::string> DraftsWindow::entries(const corvada::PostsListView* list) const {
    std::vector<std::string> texts;
    for (int i = 0; i < list->count(); ++i) texts.push_back(list->rowText(i).toStdString());
    return texts;
}

void DraftsWindow::clickRow(QListWidget* list, int row, Qt::MouseButton button) {
    const QRect rect = list->visualItemRect(list->item(row));
    // The click goes to the viewport, which receives the list's mouse events, at the centre of the
    // row's rectangle in viewport coordinates.
    QTest::mouseClick(list->viewport(), button, {}, rect.center());
}

void DraftsWindow::rightClickLabel() {
    QTest::mousePress(f().PostsOrDraftsLabel, Qt::RightButton);
    QTest::mouseRelease(f().PostsOrDraftsLabel, Qt::RightButton);
}

std::string indexOf(const std::vector<std::vector<std::string>>& posts) {
    // The header "500,0" comes first and each post's lines follow in order, each ended by '\n';
    // for example, one post of five lines gives six lines in all.
    std::string text = "500,0\n";
    for (const auto& post : posts)
        for (const std::string& line : post) text += line + "\n";
    return text;
}

}  // namespace corvada::test
