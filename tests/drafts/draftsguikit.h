#pragma once
// Shared by the drafts window tests: the scripted stand-in editor, a loopback service that
// answers index requests, and a forum folder as joining leaves it.
#include <gtest/gtest.h>
#include <httplib.h>

#include <QListWidget>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "app/posts/postslistview.h"
#include "appfixture.h"
#include "support/loopbackserver.h"

namespace corvada::test {

// Answers every "/getcompiledIndex.php" request with the index text set last.
class IndexServer {
public:
    IndexServer();
    std::string url() const { return server_.url(); }
    void setIndex(const std::string& text);

private:
    std::mutex mutex_;
    std::string index_;
    LoopbackServer server_;  // last: stops before the members its handler uses go
};

// What the stand-in editor does on its next runs.
class StandInEditor {
public:
    explicit StandInEditor(const TempDir& dir);
    ~StandInEditor();
    static std::string program();             // path of the stand-in's executable
    void willWrite(const std::string& rtf);   // saves rtf as the document
    // Saves rtf when the document it is given is RTF, only its text otherwise; stays open for
    // openMs milliseconds first.
    void willEditAsRtf(const std::string& rtf, int openMs = 0);
    void willLeaveEmpty();                    // saves an empty document
    void willNotTouch();                      // closes without saving
    std::vector<std::string> log() const;     // count and arguments of every start, in order

private:
    std::string control_;
};

inline constexpr const char* kPassphrase = "0123456789abcdef";

// data/forums/<id>/ with the sealed passphrase and the edits and downloaded folders.
void makeForumFolder(const AppFixture& app, const std::string& id);

// An RTF document whose visible text is text.
std::string rtfWithText(const std::string& text);

// A started program with the stand-in editor configured and a service that serves index.
class DraftsWindow : public ::testing::Test {
protected:
    DraftsWindow();
    TForm1& f() const;

    // Types a title and presses "Create/Edit".
    void createOrEdit(const std::string& typed);
    // Opens forum id the way the forum list does, with index as the service's index: forum
    // mode, then Drafts mode.
    void openForum(const std::string& id, const std::string& index);
    std::vector<std::string> entries(const QListWidget* list) const;
    std::vector<std::string> entries(const corvada::PostsListView* list) const;
    // Clicks with button on the row of the list (in its viewport).
    void clickRow(QListWidget* list, int row, Qt::MouseButton button);
    void rightClickLabel();

    IndexServer server;
    std::unique_ptr<AppFixture> app;
    std::unique_ptr<StandInEditor> editor;
};

// An index with a header and one five-line group per {author, tags, title, cid, time}.
std::string indexOf(const std::vector<std::vector<std::string>>& posts);

}  // namespace corvada::test
