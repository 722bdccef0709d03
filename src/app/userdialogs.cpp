/*
 * Sends user-facing messages and questions to whichever UserDialogs implementation is installed,
 * or else to a stderr printer that declines every question and cancels every choice. dialogs()
 * reads the installed pointer on each call, so a setDialogs call takes effect on the next use.
 */
#include "app/userdialogs.h"

#include <cstdio>

namespace corvada {

namespace {

// Used before the app installs its windows (and by command-line tools): texts go to stderr.
class StderrDialogs : public UserDialogs {
public:
    void message(const std::string& text) override { std::fprintf(stderr, "%s\n", text.c_str()); }
    void error(const std::string& text) override {
        std::fprintf(stderr, "Error: %s\n", text.c_str());
    }
    bool askYesNo(const std::string& caption, const std::string& text) override {
        std::fprintf(stderr, "%s: %s (answered No)\n", caption.c_str(), text.c_str());
        return false;
    }
    void openUrl(const std::string&) override {}
    std::optional<std::string> askText(const std::string& caption, const std::string& label) override {
        std::fprintf(stderr, "%s: %s (no answer)\n", caption.c_str(), label.c_str());
        return std::nullopt;
    }
    std::string choosePicture(const std::string&) override { return {}; }
    std::string chooseFolder(const std::string&) override { return {}; }
};

// A function-local static, so the fallback is built on first use, whenever dialogs() is first
// called.
StderrDialogs& fallbackDialogs() {
    static StderrDialogs instance;
    return instance;
}

// Not owned; null selects the fallback.
UserDialogs* installed = nullptr;

}  // namespace

UserDialogs& dialogs() { return installed ? *installed : fallbackDialogs(); }

void setDialogs(UserDialogs* d) { installed = d; }

}  // namespace corvada
