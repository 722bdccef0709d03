#pragma once
#include <QApplication>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/session.h"
#include "support/recordingdialogs.h"
#include "support/tempdir.h"

class TForm1;
class TForm2;
class TForm3;
class TForm5;

namespace corvada::test {

// The one application object of a GUI test program: a CorvadaApplication (so errors that
// escape an event handler are reported as in the real program) on the offscreen platform
// unless QT_QPA_PLATFORM chooses another. Created on first use, never destroyed.
QApplication& guiApp();

// One "[section] key=value" entry of a corvada.ini.
struct IniEntry {
    std::string section, key, value;
};

// corvada.ini text from entries. ServiceHost and WebSite point at a closed loopback port unless
// given, so start-up never reaches outside the machine.
std::string makeIni(const std::vector<IniEntry>& entries = {});

// A caption as the user reads it: the mnemonic marker "&" left out ("&&" is one "&").
QString withoutMnemonic(const QString& text);

// Runs action on the next modal window once it is open (polled from a zero-time timer started
// now, so call this before the call that opens the window). Gives up after about ten seconds.
void whenModalOpens(std::function<void(QWidget*)> action);
// The usual action: closes the modal window (as a click on it or Cancel would).
void closeNextModal();

// A program folder in a fresh temporary folder with its corvada.ini, CORVADA_HOME pointing at
// it and scripted dialogs installed. start() creates the four windows in the program's order,
// which runs the real start-up, then delivers the step start-up posts to itself, with the About
// window closed as soon as it is shown: afterwards the main window is visible, as for a user.
//
//   AppFixture app(makeIni({{"URLS", "ServiceHost", server.url()}}));
//   spit(app.path("data/forums/..."), ...);   // prepare files before start() if needed
//   app.start();
//   app.main().joinForumBtn->click();
//
// Tests of start-up itself call createWindows() and runDeferredStep() separately. Until the
// deferred step has run, anything that processes events would run it (and block in the modal
// About window), so other tests should use start().
class AppFixture {
public:
    AppFixture();                                   // corvada.ini = makeIni()
    explicit AppFixture(const std::string& iniText);
    struct NoIni {};
    explicit AppFixture(NoIni);                     // corvada.ini missing
    ~AppFixture();
    AppFixture(const AppFixture&) = delete;
    AppFixture& operator=(const AppFixture&) = delete;

    void start();            // createWindows() + runDeferredStep()
    void createWindows();    // TForm1 (running FormCreate), TForm2, TForm3, TForm5
    void runDeferredStep();  // nothing when start-up asked to end the program

    TForm1& main() const { return *form1_; }
    TForm2& about() const { return *form2_; }
    TForm3& description() const { return *form3_; }
    TForm5& search() const { return *form5_; }

    // Changes what start-up put in the main window's session, as another machine or
    // configuration would have it.
    void changeSession(const std::function<void(Session&)>& change) const;

    // programFolder with a relative path appended ("data/newForum.rtf").
    std::string path(const std::string& relative) const { return home.file(relative); }

    TempDir home;
    RecordingDialogs dialogs;

private:
    void prepare(const std::string* iniText);
    std::unique_ptr<TForm1> form1_;
    std::unique_ptr<TForm2> form2_;
    std::unique_ptr<TForm3> form3_;
    std::unique_ptr<TForm5> form5_;
};

}  // namespace corvada::test
