#pragma once
#include <string>

namespace corvada {

// Hands url to the desktop's default browser through "xdg-open", without waiting for it. The
// address may carry secrets (the forum control page signs its address), so nothing of what the
// opener prints reaches the terminal or a log. When no opener or browser can be started the
// user is told through dialogs().message, without the address.
void openInBrowser(const std::string& url);

// The text shown then.
inline constexpr const char* kNoBrowserMessage =
    "No web browser could be started to open the page.\n"
    "Set a default web browser for this computer and try again.";

}  // namespace corvada
