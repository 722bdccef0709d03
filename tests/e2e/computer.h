#pragma once
// One simulated computer of the journey tests: its own program folder, its own four windows,
// its own scripted dialogs and its own machine identity, all in this one test process.
#include <QString>

#include <memory>
#include <string>
#include <vector>

#include "appfixture.h"

class TForm1;
class QWidget;

namespace corvada::service {
class Service;
}

namespace corvada::test {

// The reference service a journey's computers talk to, on loopback: quiet, two network threads,
// a post costing postingCostQuibs. Throws when it cannot start.
std::unique_ptr<service::Service> startJourneyService(long postingCostQuibs);

// The corvada.ini of a journey's computer: every service address points at service, and the
// external editor is the stand-in the drafts tests script.
std::string journeyIni(const service::Service& service);

class Computer;

// The forum forumId of a journey: created on creator (paid and described as the journeys do), then
// two more members joined by request straight to service, so that the forum may post. Returns
// the editor credentials it gave the creator.
std::string createCrowdedForum(Computer& creator, service::Service& service, const std::string& forumId);

class Computer {
public:
    // Starts the program on a fresh program folder with iniText as its corvada.ini. who names the
    // computer and seeds its machine identity.
    Computer(const std::string& iniText, const std::string& who);

    // Makes this computer the one that the process-wide pieces (the program folder named by
    // CORVADA_HOME, the dialog facility, the window pointers the handlers use) refer to. Call it
    // before acting on this computer's windows.
    void use();

    TForm1& f() const { return app.main(); }
    std::string path(const std::string& relative) const { return app.path(relative); }
    std::string forumPath(const std::string& forumId, const std::string& relative) const;

    // Moves to a tab the way a click on it does, so the tab's entry handler runs even when the
    // tab was already current.
    void showTab(QWidget* page);

    // The "Forums" tab, then a double click on the forum: forum mode, ending in Drafts mode.
    void openForum(const std::string& forumId);

    // Posts mode of the Notes tab, from either mode.
    void showPosts();
    void showDrafts();

    // "Create/Join": creates forumId paid with quibCode, its description window given
    // description (repeated up to 700 characters) and upi; the messages it showed.
    std::vector<std::string> createForum(const std::string& forumId, const std::string& quibCode,
                                         const QString& description, const QString& upi);

    // Row of the posts list whose title is title, -1 when none.
    int postRow(const QString& title) const;

    // Messages shown since the last call, then forgotten; errors count as failures.
    std::vector<std::string> takeMessages();

    AppFixture app;
};

}  // namespace corvada::test
