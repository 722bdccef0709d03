/*
 * Implements the helpers shared by the forum window tests. startService turns request logging off
 * and records a start failure without stopping the test. ModalGuard watches for modal windows from
 * a zero-interval timer. fillDescriptionToRtfSize adjusts plain text until the RTF export reaches
 * a given size. createForumThroughWindow drives the create form and the description dialog, then
 * reads back the files left in the new forum folder.
 */
#include "forumguikit.h"

#include <gtest/gtest.h>

#include <QDialog>

#include "app/corvadaMain.h"
#include "app/creationDesc.h"
#include "storage/forumsecrets.h"
#include "storage/textfile.h"

namespace corvada::test {

std::unique_ptr<service::Service> startService(service::Options options) {
    options.logRequests = false;
    auto svc = std::make_unique<service::Service>(std::move(options));
    EXPECT_TRUE(svc->start()) << svc->lastError();
    return svc;
}

std::string iniFor(const std::string& url) {
    return makeIni({{"URLS", "ServiceHost", url},
                    {"URLS", "WebSite", url},
                    {"URLS", "PaymentPage", kPaymentPage}});
}

// A zero-interval timer fires on each pass of the event loop, including the nested loop a modal
// window runs. Each modal window is counted; a QDialog is rejected and any other widget is closed.
ModalGuard::ModalGuard() : timer_(new QTimer) {
    QObject::connect(timer_, &QTimer::timeout, [this] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            ++opened_;
            if (auto* dialog = qobject_cast<QDialog*>(modal))
                dialog->reject();
            else
                modal->close();
        }
    });
    timer_->start(0);
}

// The timer has no parent, so the guard deletes it itself.
ModalGuard::~ModalGuard() { delete timer_; }

bool fillDescriptionToRtfSize(TForm3& dialog, int rtfSize) {
    auto sizeWith = [&](int letters) {
        dialog.DescriptionMemo->setPlainText(QString(letters, QLatin1Char('x')));
        return static_cast<int>(dialog.DescriptionMemo->rtf().size());
    };
    // The first guess assumes each letter adds one RTF character to the overhead measured with a
    // single letter. Each round then corrects by the remaining difference. For example, with a
    // target of 500 and one letter giving 200, it starts at 301 letters. It gives up after 20
    // rounds or when the count drops below one.
    int letters = std::max(1, rtfSize - (sizeWith(1) - 1));
    for (int attempt = 0; attempt < 20; ++attempt) {
        const int size = sizeWith(letters);
        if (size == rtfSize) return true;
        letters += rtfSize - size;
        if (letters < 1) return false;
    }
    return false;
}

void fillValidDescription(TForm3& dialog, const std::string& words) {
    std::string text;
    while (text.size() < 700) text += words + " ";
    dialog.DescriptionMemo->setPlainText(QString::fromStdString(text));
}

CreatedForum createForumThroughWindow(AppFixture& app, service::Service& svc,
                                      const std::string& forumId, const std::string& words) {
    TForm1& f = app.main();
    TForm3& d = app.description();
    f.newForumID->setText(QString::fromStdString(forumId));
    f.creationQuibCode->setText(QString::fromStdString(svc.mintQuibs(100000)));
    whenModalOpens([&d, words](QWidget*) {
        fillValidDescription(d, words);
        d.upi1->setText(QStringLiteral("me@upi"));
        d.upi2->setText(QStringLiteral("me@upi"));
        d.Button1->click();
        if (d.isVisible()) d.Button2->click();  // never leave the test waiting
    });
    f.createForumBtn->click();

    CreatedForum forum;
    forum.id = forumId;
    const std::string folder = app.path("data/forums/" + forumId + "/");
    // The editor credentials file marks a finished creation; without it the test fails, naming the
    // forum id.
    EXPECT_TRUE(corvada::fileExists(folder + "editorCredentials.txt")) << forumId;
    forum.passphrase = readSealedText(folder + "passw.txt").value();
    forum.editorCredentials = slurp(folder + "editorCredentials.txt");
    forum.viewerCredentials = slurp(folder + "viewerCredentials.txt");
    return forum;
}

}  // namespace corvada::test
