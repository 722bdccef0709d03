/*
 * guiApp makes one offscreen CorvadaApplication on first use and returns the existing instance
 * afterwards. makeIni and prepare write corvada.ini into the fixture's TempDir and point
 * CORVADA_HOME at it before any window exists. start creates the four forms, then delivers the
 * deferred startup event with a modal-closing timer armed first. The destructor destroys the forms
 * in reverse order, clears the variable and restores the default config.
 */
#include "appfixture.h"

#include <QCoreApplication>
#include <QTimer>

#include <cstdlib>
#include <map>

#include "app/corvadaAbout.h"
#include "app/corvadaMain.h"
#include "app/corvadaapplication.h"
#include "app/creationDesc.h"
#include "app/searchForums.h"
#include "app/startupevent.h"
#include "storage/config.h"

namespace corvada::test {

namespace {
// Used for whichever of ServiceHost and WebSite the entries leave out.
constexpr const char* kUnreachable = "http://127.0.0.1:1";
}

QApplication& guiApp() {
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance())) return *app;
    // An explicitly chosen platform is left alone.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // Static because QApplication requires argc and argv to stay valid for its lifetime.
    static int argc = 1;
    static char name[] = "corvada-test";
    static char* argv[] = {name, nullptr};
    auto* app = new CorvadaApplication(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Corvada"));
    // Keeps the application running when a test's last window closes.
    QApplication::setQuitOnLastWindowClosed(false);
    return *app;
}

std::string makeIni(const std::vector<IniEntry>& entries) {
    // The std::map writes sections sorted by name, with keys in entry order. Example: one entry
    // Main/A=1 gives "[Main]\nA=1\n[URLS]\n" followed by both unreachable URL keys.
    std::map<std::string, std::vector<std::pair<std::string, std::string>>> sections;
    bool host = false, site = false;
    for (const IniEntry& e : entries) {
        sections[e.section].emplace_back(e.key, e.value);
        if (e.section == "URLS" && e.key == "ServiceHost") host = true;
        if (e.section == "URLS" && e.key == "WebSite") site = true;
    }
    if (!host) sections["URLS"].emplace_back("ServiceHost", kUnreachable);
    if (!site) sections["URLS"].emplace_back("WebSite", kUnreachable);
    std::string text;
    for (const auto& [section, keys] : sections) {
        text += "[" + section + "]\n";
        for (const auto& [key, value] : keys) text += key + "=" + value + "\n";
    }
    return text;
}

void whenModalOpens(std::function<void(QWidget*)> action) {
    auto* timer = new QTimer(&guiApp());
    auto tries = std::make_shared<int>(0);
    // Polls every 10 ms. After 1000 ticks without a modal, about 10 s, it stops without calling
    // action. The counter is shared so the copied lambda can change it.
    QObject::connect(timer, &QTimer::timeout, timer, [timer, tries, action = std::move(action)] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal && ++*tries < 1000) return;
        timer->stop();
        timer->deleteLater();
        if (modal) action(modal);
    });
    timer->start(10);
}

void closeNextModal() {
    whenModalOpens([](QWidget* w) { w->close(); });
}

AppFixture::AppFixture() : AppFixture(makeIni()) {}

AppFixture::AppFixture(const std::string& iniText) { prepare(&iniText); }

AppFixture::AppFixture(NoIni) { prepare(nullptr); }

QString withoutMnemonic(const QString& text) {
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // An '&' is dropped and the character after it is kept, so "Save &As" gives "Save As" and
        // "&&" gives "&". A final '&' stays.
        if (text[i] == QLatin1Char('&') && i + 1 < text.size()) ++i;
        out += text[i];
    }
    return out;
}

void AppFixture::prepare(const std::string* iniText) {
    guiApp();
    // With NoIni, no file is written and the application finds none under the home folder.
    if (iniText) spit(home.file("corvada.ini"), *iniText);
    setenv("CORVADA_HOME", home.path().c_str(), 1);
}

AppFixture::~AppFixture() {
    // Forms go in reverse creation order, before the environment and config they were built with
    // are reset.
    form5_.reset();
    form3_.reset();
    form2_.reset();
    form1_.reset();
    unsetenv("CORVADA_HOME");
    setConfig(defaultConfig());
}

void AppFixture::start() {
    createWindows();
    runDeferredStep();
}

void AppFixture::createWindows() {
    form1_ = std::make_unique<TForm1>();
    form2_ = std::make_unique<TForm2>();
    form3_ = std::make_unique<TForm3>();
    form5_ = std::make_unique<TForm5>();
}

void AppFixture::runDeferredStep() {
    // A form that asked to terminate while being built never gets its deferred step.
    if (form1_->terminateRequested()) return;
    // Armed before the event is sent, so a modal opened during the deferred step is closed from
    // inside that modal's own event loop.
    closeNextModal();
    // Delivers now only the posted events of that type for form1, instead of waiting for an event
    // loop.
    QCoreApplication::sendPostedEvents(form1_.get(), kDeferredStartupEvent);
}

void AppFixture::changeSession(const std::function<void(Session&)>& change) const {
    // The session is changed on a copy and stored back, so the change takes effect only through
    // setSession.
    Session session = form1_->session();
    change(session);
    form1_->setSession(session);
}

}  // namespace corvada::test
