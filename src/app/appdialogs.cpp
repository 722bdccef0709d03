#include "app/appdialogs.h"

#include <QApplication>
#include <QMessageBox>

#include "app/browser.h"

namespace corvada {

namespace {

QString qs(const std::string& s) { return QString::fromStdString(s); }

QWidget* owner() { return QApplication::activeWindow(); }

// A screen reader announces a message box by its title and reads its description: the text
// goes there too (Qt raises the alert itself when the box is shown).
int show(QMessageBox& box) {
    box.setAccessibleDescription(box.text());
    return box.exec();
}

QString appTitle() {
    const QString name = QApplication::applicationName();
    return name.isEmpty() ? QStringLiteral("Corvada") : name;
}

}  // namespace

void AppDialogs::message(const std::string& text) {
    QMessageBox box(QMessageBox::NoIcon, appTitle(), qs(text), QMessageBox::Ok, owner());
    show(box);
}

void AppDialogs::error(const std::string& text) {
    QMessageBox box(QMessageBox::Critical, QCoreApplication::translate("AppDialogs", "Error"), qs(text), QMessageBox::Ok,
                    owner());
    show(box);
}

bool AppDialogs::askYesNo(const std::string& caption, const std::string& text) {
    QMessageBox box(QMessageBox::Question, qs(caption), qs(text),
                    QMessageBox::Yes | QMessageBox::No, owner());
    box.setDefaultButton(QMessageBox::No);
    return show(box) == QMessageBox::Yes;
}

void AppDialogs::openUrl(const std::string& url) { openInBrowser(url); }

}  // namespace corvada
