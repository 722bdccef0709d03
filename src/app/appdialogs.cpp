#include "app/appdialogs.h"

#include <QApplication>
#include <QMessageBox>

#include "app/browser.h"

namespace corvada {

namespace {

QString qs(const std::string& s) { return QString::fromStdString(s); }

QWidget* owner() { return QApplication::activeWindow(); }

QString appTitle() {
    const QString name = QApplication::applicationName();
    return name.isEmpty() ? QStringLiteral("Corvada") : name;
}

}  // namespace

void AppDialogs::message(const std::string& text) {
    QMessageBox box(QMessageBox::NoIcon, appTitle(), qs(text), QMessageBox::Ok, owner());
    box.exec();
}

void AppDialogs::error(const std::string& text) {
    QMessageBox box(QMessageBox::Critical, QCoreApplication::translate("AppDialogs", "Error"), qs(text), QMessageBox::Ok,
                    owner());
    box.exec();
}

bool AppDialogs::askYesNo(const std::string& caption, const std::string& text) {
    QMessageBox box(QMessageBox::Question, qs(caption), qs(text),
                    QMessageBox::Yes | QMessageBox::No, owner());
    box.setDefaultButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

void AppDialogs::openUrl(const std::string& url) { openInBrowser(url); }

}  // namespace corvada
