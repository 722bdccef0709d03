#include "app/browser.h"

#include <QCoreApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>

#include "app/userdialogs.h"

namespace corvada {

void openInBrowser(const std::string& url) {
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (opener.isEmpty()) {
        dialogs().message(kNoBrowserMessage);
        return;
    }
    // The opener may only return once the browser closes: it runs on while the program goes
    // on, and reports through its exit status (non-zero: no browser could be started).
    auto* process = new QProcess(QCoreApplication::instance());
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    process->setStandardInputFile(QProcess::nullDevice());
    QObject::connect(process, &QProcess::finished, process,
                     [process](int exitCode, QProcess::ExitStatus status) {
                         if (status != QProcess::NormalExit || exitCode != 0)
                             dialogs().message(kNoBrowserMessage);
                         process->deleteLater();
                     });
    QObject::connect(process, &QProcess::errorOccurred, process, [process](QProcess::ProcessError e) {
        if (e != QProcess::FailedToStart) return;
        dialogs().message(kNoBrowserMessage);
        process->deleteLater();
    });
    process->start(opener, QStringList{QString::fromStdString(url)});
}

}  // namespace corvada
