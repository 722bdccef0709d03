#include "app/appdialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QInputDialog>
#include <QMessageBox>
#include <QScreen>
#include <QStringList>

#include <algorithm>

#include "app/browser.h"

namespace corvada {

namespace {

QString qs(const std::string& s) { return QString::fromStdString(s); }

QWidget* owner() { return QApplication::activeWindow(); }

// A box taller than the screen would put its buttons out of reach. A text too long for it keeps
// the lines that fit, and the whole text goes to the box's details, which scroll. The box sizes
// itself only when shown, so the text is measured as its label wraps it: at most half the
// screen wide (narrower wraps more, so the measure errs on the safe side).
void fitToScreen(QMessageBox& box) {
    const QScreen* screen = box.parentWidget() ? box.parentWidget()->screen() : QGuiApplication::primaryScreen();
    if (!screen) return;
    const QRect available = screen->availableGeometry();
    // Half the height for the text leaves room for the title bar, the buttons and the details.
    const int room = available.height() / 2;
    const int width = std::min(500, available.width() / 2);
    const QFontMetrics metrics(box.font());
    auto fits = [&](const QString& text) {
        return metrics.boundingRect(QRect(0, 0, width, 1 << 20), Qt::TextWordWrap, text).height() <= room;
    };
    const QString whole = box.text();
    if (fits(whole)) return;
    const QStringList lines = whole.split(QLatin1Char('\n'));
    auto firstLines = [&](qsizetype n) { return QStringList(lines.mid(0, n)).join(QLatin1Char('\n')) + QStringLiteral("\n…"); };
    qsizetype low = 0, high = lines.size();  // low lines fit; high lines do not
    while (high - low > 1) {
        const qsizetype middle = (low + high) / 2;
        (fits(firstLines(middle)) ? low : high) = middle;
    }
    box.setText(firstLines(low));
    box.setDetailedText(whole);
}

// A screen reader announces a message box by its title and reads its description: the text
// goes there too (Qt raises the alert itself when the box is shown).
int show(QMessageBox& box) {
    box.setAccessibleDescription(box.text());
    fitToScreen(box);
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

std::optional<std::string> AppDialogs::askText(const std::string& caption, const std::string& label) {
    bool ok = false;
    const QString text = QInputDialog::getText(owner(), qs(caption), qs(label), QLineEdit::Normal, QString(), &ok);
    if (!ok) return std::nullopt;
    return text.toStdString();
}

std::string AppDialogs::choosePicture(const std::string& caption) {
    return QFileDialog::getOpenFileName(owner(), qs(caption), QString(),
                                        QCoreApplication::translate("Corvada", "Pictures (*.png *.jpg *.jpeg)"))
        .toStdString();
}

std::string AppDialogs::chooseFolder(const std::string& caption) {
    return QFileDialog::getExistingDirectory(owner(), qs(caption)).toStdString();
}

}  // namespace corvada
