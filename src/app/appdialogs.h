#pragma once
#include "app/userdialogs.h"

namespace corvada {

// The desktop implementation of the dialog facility: Qt message boxes over the active window
// and the system's default browser. main() installs it with setDialogs.
class AppDialogs : public UserDialogs {
public:
    void message(const std::string& text) override;
    void error(const std::string& text) override;
    bool askYesNo(const std::string& caption, const std::string& text) override;
    void openUrl(const std::string& url) override;
    std::optional<std::string> askText(const std::string& caption, const std::string& label) override;
    std::string choosePicture(const std::string& caption) override;
    std::string chooseFolder(const std::string& caption) override;
};

}  // namespace corvada
