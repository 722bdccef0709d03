#pragma once
// Desktop notifications go through one object: the window's tray icon (which reaches the
// desktop's notification service) in the app, a recording one in tests.
#include <string>
#include <vector>

class QSystemTrayIcon;

namespace corvada {

class Notifier {
public:
    virtual ~Notifier() = default;
    virtual void notify(const std::string& title, const std::string& text) = 0;
};

class TrayNotifier : public Notifier {
public:
    explicit TrayNotifier(QSystemTrayIcon* tray) : tray_(tray) {}
    void notify(const std::string& title, const std::string& text) override;

private:
    QSystemTrayIcon* tray_;
};

class RecordingNotifier : public Notifier {
public:
    struct Shown {
        std::string title, text;
    };
    void notify(const std::string& title, const std::string& text) override {
        shown.push_back({title, text});
    }
    std::vector<Shown> shown;
};

}  // namespace corvada
