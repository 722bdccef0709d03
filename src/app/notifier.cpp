#include "app/notifier.h"

#include <QSystemTrayIcon>

namespace corvada {

void TrayNotifier::notify(const std::string& title, const std::string& text) {
    // Shown even while the icon is hidden: the desktop's notification service does not need it.
    tray_->showMessage(QString::fromStdString(title), QString::fromStdString(text),
                       QSystemTrayIcon::Information);
}

}  // namespace corvada
