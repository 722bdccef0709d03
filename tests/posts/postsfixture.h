#pragma once
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "appfixture.h"
#include "app/notifier.h"
#include "app/posts/postslistview.h"
#include "posts/postrecord.h"

class QListWidget;
class QPoint;
class TForm1;

namespace corvada::service {
class Service;
}

namespace corvada::test {

inline constexpr const char* kForumId = "postsforum2024";
inline constexpr const char* kPassphrase = "Zq8!mK2#vL9$pR4&";
inline constexpr const char* kSupport = "support@corvada.example";

// A started main window on a temporary program folder whose forum folder (with its sealed
// passw.txt) exists and whose forum is open. The scratch folder lives inside the program folder,
// so a test sees exactly the scratch files it left.
class PostsWindow {
public:
    // urls: ServiceHost, PinataAPI, InfuraAPI, IPFS_gateway ("" keeps the closed loopback port).
    struct Urls {
        std::string service, pinata, infura, gateway;
    };
    PostsWindow();
    explicit PostsWindow(const Urls& urls);
    ~PostsWindow();

    TForm1& form() const { return app.main(); }
    std::string path(const std::string& relative) const { return app.path(relative); }
    std::string forumPath(const std::string& relative) const;

    // Writes the draft document of a title as the editor would leave it.
    std::string writeDraft(const std::string& title, const std::string& bytes);
    // Scratch files whose names start with prefix.
    std::vector<std::string> scratchFiles(const std::string& prefix) const;
    // The record of a posts-list row; titles of every row.
    const TMyRec& record(int row) const;
    std::vector<std::string> titles() const;
    // Selects exactly the given rows of a list; the first becomes the focused entry.
    static void select(QListWidget* list, const std::vector<int>& rows);
    static void select(PostsListView* list, const std::vector<int>& rows);
    // Where a row of a list is drawn, once the list has laid out its entries.
    static QPoint rowCenter(QListWidget* list, int row);
    static QPoint rowCenter(PostsListView* list, int row);

    AppFixture app;
};

// The posts list's rows as shown, or only the selected ones.
std::vector<std::string> texts(const PostsListView* list, bool selectedOnly = false);

// One post line group of an index text.
std::string indexPost(const std::string& author, const std::string& tags, const std::string& title,
                      const std::string& cid = "QmPost1", const std::string& time = "1700000000");

// Publishes a post into the window's forum from a second member's program folder (another
// computer), as that member's own Corvada would; false when the publication failed.
bool publishAsAnotherMember(const PostsWindow& w, const std::string& title, const std::string& tags = "news,");

// Publishes a draft titled title with the new tag "news" through the window's own "Post!".
void publishFromTheWindow(PostsWindow& w, const std::string& title);

// The reference service with this window's forum registered: the window's machine is its
// creator (an editor), two more editors joined, and the balance pays for several posts.
class ForumService {
public:
    explicit ForumService(const std::string& pinning = "alternate");
    ~ForumService();
    PostsWindow::Urls urls() const;
    // Registers the forum for the window's machine identity (call once the window started).
    void registerForum(const std::string& uhash, long hideLimit = 0);
    std::string requestLog() const;

    std::unique_ptr<corvada::service::Service> service;
};

// The window with its forum registered on the reference service and opened in Posts mode, its
// notifications recorded; the first load has read everything so far.
class ForumOpenOnService : public ::testing::Test {
protected:
    void SetUp() override;

    ForumService svc;
    PostsWindow w{svc.urls()};
    TForm1& f = w.form();
    corvada::RecordingNotifier notes;
};

}  // namespace corvada::test
