// Types into a composer until it is killed, for the test that kills it mid-sentence. Arguments:
// the folder its draft goes to and the autosave interval in milliseconds. Prints, one line
// each, "typed <chunks> <ms>" after every chunk it types and "saved <chunks> <ms>" after every
// save, the time read from the monotonic clock the test reads too.
#include <QApplication>
#include <QTest>
#include <QTextEdit>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <string>

#include "app/drafts/composer.h"

namespace {

long long nowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 3) return 2;
    const std::string folder = argv[1];
    const int interval = std::stoi(argv[2]);
    corvada::ComposerHost host;
    host.draftPath = [folder](const std::string& title) { return folder + "/" + title + ".rtf"; };
    corvada::ComposerStart start;
    start.title = QStringLiteral("Typed");
    auto* composer = new corvada::Composer(host, start);
    composer->setAutosaveInterval(interval);
    int typed = 0;
    QObject::connect(composer, &corvada::Composer::saved, [&] {
        std::printf("saved %d %lld\n", typed, nowMs());
        std::fflush(stdout);
    });
    composer->show();
    QTimer keys;
    QObject::connect(&keys, &QTimer::timeout, [&] {
        QTest::keyClicks(composer->editor(), QStringLiteral("w%1 ").arg(typed));
        ++typed;
        std::printf("typed %d %lld\n", typed, nowMs());
        std::fflush(stdout);
    });
    keys.start(15);
    return app.exec();
}
