#pragma once
// Shared by the forum window tests: a live service, a loopback server with scripted answers,
// dialogs that can look at the disk when a message appears, and the steps of creating a forum
// through the window.
#include <httplib.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QTimer>

#include "appfixture.h"
#include "service/server.h"
#include "support/scriptedserver.h"

class TForm1;
class TForm3;

namespace corvada::test {

// A corvada-service on ephemeral loopback ports with a private store.
std::unique_ptr<service::Service> startService(service::Options options = {});

// corvada.ini pointing the service host and the web site at url.
std::string iniFor(const std::string& url);
inline constexpr const char* kPaymentPage = "https://pay.example.test/quibs";

// Recording dialogs that also run a probe on every message (to look at the disk right then).
class ProbingDialogs : public RecordingDialogs {
public:
    std::function<void(const std::string&)> onMessage;
    void message(const std::string& text) override {
        if (onMessage) onMessage(text);
        RecordingDialogs::message(text);
    }
};

// For a step that must not open any modal window: while it lives, any modal window that opens
// is closed at once and counted, so a fault fails the test instead of hanging it.
class ModalGuard {
public:
    ModalGuard();
    ~ModalGuard();
    int opened() const { return opened_; }

private:
    QTimer* timer_;
    int opened_ = 0;
};

// Makes the description's RTF export exactly rtfSize characters long with plain text; false
// when that size cannot be reached.
bool fillDescriptionToRtfSize(TForm3& dialog, int rtfSize);
// A description comfortably inside the limits.
void fillValidDescription(TForm3& dialog, const std::string& words = "Rules of this forum.");

struct CreatedForum {
    std::string id, passphrase, editorCredentials, viewerCredentials;
};

// Creates a forum through the create form and the description dialog (both UPI ids "me@upi"),
// with a fresh Quib code from the service; fails the test when it does not succeed.
CreatedForum createForumThroughWindow(AppFixture& app, service::Service& svc,
                                      const std::string& forumId,
                                      const std::string& words = "Rules of this forum.");

}  // namespace corvada::test
