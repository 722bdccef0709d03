#pragma once
#include <optional>
#include <string>

namespace corvada {

// Everything the program says to the user, asks the user or opens in the browser goes through
// one object. The desktop app installs a Qt implementation; tests install a scripted one that
// records what was shown and answers from a queue. Texts are UTF-8.
class UserDialogs {
public:
    virtual ~UserDialogs() = default;
    // A plain message box with an OK button.
    virtual void message(const std::string& text) = 0;
    // The error box used when an error ends a user action.
    virtual void error(const std::string& text) = 0;
    // A Yes/No question with a question icon; true only when the answer is Yes.
    virtual bool askYesNo(const std::string& caption, const std::string& text) = 0;
    // Hands an address to the default web browser; does not wait. The address is never printed
    // or logged (it may carry secrets); a browser that cannot be started is reported to the
    // user.
    virtual void openUrl(const std::string& url) = 0;
    // Asks for a line of text under a label; nothing when the user cancels.
    virtual std::optional<std::string> askText(const std::string& caption, const std::string& label) = 0;
    // Asks for a picture file (PNG or JPEG); its path, or "" when the user cancels.
    virtual std::string choosePicture(const std::string& caption) = 0;
    // Asks for a folder to write into; its path, or "" when the user cancels.
    virtual std::string chooseFolder(const std::string& caption) = 0;
};

// The installed implementation; before the app installs one, messages go to stderr,
// questions are answered No and nothing is opened.
UserDialogs& dialogs();
// Installs d (not owned); nullptr goes back to the stderr fallback.
void setDialogs(UserDialogs* d);

}  // namespace corvada
