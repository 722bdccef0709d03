// Developer tool: starts the client as usual and saves pictures of its windows as PNG files,
// for the documentation. Run it under a display (for example xvfb-run) with CORVADA_HOME
// naming a program folder that holds a corvada.ini:
//   corvada-screenshots [--dark] [--right-to-left] [--language CODE] OUTPUT_FOLDER
// --dark draws the windows with a dark palette, as on a dark desktop; --right-to-left mirrors
// them as for a right-to-left language; --language shows them in a language as the Language
// setting does (ar_XB: the mirrored pseudo-translation). For 200 % run it with QT_SCALE_FACTOR=2.
// It writes about-window.png while the About window is up, then main-window.png and one
// picture per tab of the main window (main-tab-N.png), a preview of the "Notes" tab in
// forum mode, the progress display of a publication (progress-display.png) and the window
// of keeping a forum offline (keep-offline.png), a small sample forum as its export shows it in
// a browser (export.png), the Notes tab of a forum with new posts (notes-tab-new-posts.png),
// a kept forum opened with its service out of reach (kept-forum-offline.png; the forum is written
// into the program folder), the screen with the desktop notification of a background round
// (notification.png; only when a system tray runs on the display, see saveNotification), a
// forum listed as conversations with a reply shown (conversation.png; written into the program
// folder too), the composer writing a reply (composer.png; its draft goes to a temporary folder),
// the first-start choice of where the local key lives and the unlock window (key-choice.png,
// unlock-window.png) and ends.
#include <QBuffer>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImage>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QScreen>
#include <QStyle>
#include <QSystemTrayIcon>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextEdit>
#include <QTimer>

#include <cstdio>
#include <string>
#include <variant>

#include "app/corvadaAbout.h"
#include "app/corvadaMain.h"
#include "app/drafts/composer.h"
#include "drafts/composerdocument.h"
#include "drafts/quotation.h"
#include "app/backgroundwork.h"
#include "app/corvadaapplication.h"
#include "app/posts/keepofflinedialog.h"
#include "app/progressdisplay.h"
#include "app/creationDesc.h"
#include "app/searchForums.h"
#include "app/translations.h"
#include "drafts/searchscope.h"
#include "search/searchservice.h"
#include "app/userdialogs.h"
#include "posts/export/exportforum.h"
#include "posts/refreshround.h"
#include "storage/config.h"
#include "storage/forumsecrets.h"
#include "storage/programfolder.h"
#include "storage/textfile.h"
#include <QLineEdit>
#include <QRadioButton>

#include "app/privacy/keywindows.h"
#include "storage/folderprotection.h"
#include "storage/sealed.h"

namespace {

bool save(QWidget* w, const QString& path) {
    const bool ok = w->grab().save(path, "PNG");
    std::fprintf(stderr, "%s %s\n", ok ? "wrote" : "could not write", qPrintable(path));
    return ok;
}

// The first-start choice (a passphrase being typed, the keyring answering) and the unlock window
// of a passphrase folder made for the picture.
void saveKeyWindows(const QString& dir) {
    corvada::KeyChoiceWindow choice(true);
    choice.homeBox->passphraseChoice->setChecked(true);
    choice.homeBox->passphraseEdit->setText(QStringLiteral("correct horse battery"));
    choice.homeBox->passphraseAgainEdit->setText(QStringLiteral("correct horse battery"));
    choice.show();
    QCoreApplication::processEvents();
    save(&choice, dir + "/key-choice.png");

    QTemporaryDir folder;
    const std::string path = folder.path().toStdString() + "/";
    QDir(folder.path()).mkdir(QStringLiteral("data"));
    std::optional<corvada::LocalKey> key;
    if (!corvada::protectFolder(path, {false, "picture", {1, 1024}, ""}, &key).ok()) return;
    corvada::UnlockWindow unlock(path, corvada::UnlockWindow::Mode::Passphrase, false,
                                 [] { return corvada::Argon2Cost{1, 1024}; });
    unlock.show();
    QCoreApplication::processEvents();
    save(&unlock, dir + "/unlock-window.png");
}

// Text as RTF writes characters beyond ASCII, one \uN per character.
QByteArray rtfUnicode(const QString& text) {
    QByteArray out;
    for (const QChar c : text) out += "\\u" + QByteArray::number(c.unicode()) + '?';
    return out;
}

// The shown post: an English paragraph, a red word of the document's own, and a Hebrew paragraph
// that keeps its right-to-left direction in either window.
QByteArray samplePost() {
    return "{\\rtf1\\ansi{\\colortbl;\\red200\\green30\\blue30;}Sow beans and okra in the first week; "
           "{\\cf1 never} in waterlogged beds.\\par " +
           rtfUnicode(QStringLiteral("\u05D6\u05E8\u05E2\u05D5 \u05E9\u05E2\u05D5\u05E2\u05D9\u05EA "
                                     "\u05D1\u05E9\u05D1\u05D5\u05E2 \u05D4\u05E8\u05D0\u05E9\u05D5\u05DF.")) +
           "\\par}";
}

// The "Notes" tab with every forum-mode component shown and a few sample entries, to check the
// layout of the busiest state without a service (main-notes-preview.png).
void saveForumModePreview(const QString& dir, TForm1* main) {
    main->PageControl1->setCurrentWidget(main->currWorkTab);
    main->view.openForumId("GardenersOfKerala2024");
    main->setNotesMode(corvada::NotesMode::Posts);
    for (QWidget* w : std::initializer_list<QWidget*>{main->TitlePanel, main->balanceQuibsLabel,
                                                      main->addQuibsLabel, main->extraQuibs,
                                                      main->mainTagsPanel, main->Splitter4,
                                                      main->postsList, main->authorLabel,
                                                      main->sendPostBtn, main->ignoreUserChkbox,
                                                      main->currentPostTitleEtc, main->tagCountLabel})
        w->show();
    main->draftsList->hide();
    main->editPostBtn->hide();
    // A sample index with open titles; the forum has no passphrase here, which is only said on
    // stderr rather than in a box that would stop the tool.
    // The first load reads everything (as after joining); the second lists two posts more,
    // which are new and drawn bold (notes-tab-new-posts.png).
    corvada::UserDialogs* shown = &corvada::dialogs();
    corvada::setDialogs(nullptr);
    const std::string read =
        "25000,0\n"
        "a1b2c3\nevents\nMonsoon planting calendar\nQmSample1\n1718150400\n"
        "d4e5f6\npests\nCoconut pests: what works\nQmSample2\n1718236800\n"
        "a1b2c3\nseeds,events\nSeed swap in Kochi\nQmSample3\n1718323200\n";
    main->loadIndex(main->view.currentForumId(), read, false);
    main->loadIndex(main->view.currentForumId(),
                    read + "g7h8i9\npests\nRhinoceros beetle traps\nQmSample4\n1718409600\n"
                           "--\nevents\nBanana fibre workshop\nQmSample5\n1718496000\n",
                    false);
    corvada::setDialogs(shown);
    main->tagCountLabel->setText(QStringLiteral("(2)"));
    main->authorLabel->setText(QStringLiteral("a1b2c3"));
    main->currentPostTitleEtc->setText(QStringLiteral("Monsoon planting calendar  12/06/2024"));
    main->balanceQuibsLabel->setText(QStringLiteral("Credit balance: 25000 Quibs"));
    main->currentPost->loadRtf(samplePost());
    QCoreApplication::processEvents();
    save(main, dir + "/main-notes-preview.png");
    save(main, dir + "/notes-tab-new-posts.png");
}

// The look of a dark desktop: Fusion draws every control from the palette, so a dark palette
// darkens them all.
void useDarkLook() {
    QApplication::setStyle(QStringLiteral("Fusion"));
    QPalette p;
    const QColor window(45, 45, 48), base(30, 30, 30), text(232, 232, 232), faint(140, 140, 140);
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, base);
    p.setColor(QPalette::AlternateBase, window);
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::PlaceholderText, faint);
    p.setColor(QPalette::Button, QColor(58, 58, 62));
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::BrightText, Qt::white);
    p.setColor(QPalette::Light, QColor(80, 80, 84));
    p.setColor(QPalette::Midlight, QColor(66, 66, 70));
    p.setColor(QPalette::Mid, QColor(40, 40, 42));
    p.setColor(QPalette::Dark, QColor(20, 20, 22));
    p.setColor(QPalette::Shadow, Qt::black);
    p.setColor(QPalette::ToolTipBase, window);
    p.setColor(QPalette::ToolTipText, text);
    p.setColor(QPalette::Link, QColor(110, 180, 255));
    p.setColor(QPalette::LinkVisited, QColor(190, 150, 255));
    p.setColor(QPalette::Highlight, QColor(40, 110, 190));
    p.setColor(QPalette::HighlightedText, Qt::white);
    for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, faint);
    QApplication::setPalette(p);
}

// The progress displays with sample figures, as they look part way through.
void saveProgressDisplays(const QString& dir, TForm1* main) {
    const QString publishing = QStringLiteral("Publishing the post");
    corvada::ProgressDisplay transfer(main, publishing, QStringLiteral("Cancel"));
    corvada::showTransferProgress(transfer, publishing,
                                  {"Uploading to the pinning service", 1'300'000, 3'400'000});
    transfer.show();
    QCoreApplication::processEvents();
    save(&transfer, dir + "/progress-display.png");
    transfer.finish();

    corvada::ProgressDisplay keeping(main, corvada::keepOfflineTitle(), QStringLiteral("Stop"));
    const corvada::KeepProgress kept{57, 200, 2'400'000};
    corvada::showKeepProgress(keeping, &kept);
    keeping.show();
    QCoreApplication::processEvents();
    save(&keeping, dir + "/keep-offline.png");
    keeping.finish();
}

void writeFile(const std::string& path, const std::string& bytes) {
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes.data(), qint64(bytes.size())) != qint64(bytes.size()))
        std::fprintf(stderr, "could not write %s\n", path.c_str());
}

// A picture for the sample post, as RTF carries it: PNG bytes in hexadecimal.
std::string samplePictureHex() {
    QImage image(180, 110, QImage::Format_RGB32);
    image.fill(QColor(224, 238, 210));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(86, 150, 60));
    for (int i = 0; i < 5; ++i) painter.drawEllipse(QPointF(24 + i * 33, 70 - (i % 2) * 18), 16, 26);
    painter.setBrush(QColor(120, 84, 50));
    painter.drawRect(0, 92, 180, 18);
    painter.end();
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png.toHex().toStdString();
}

// A sample forum of three downloaded posts, exported the way "Export…" does it, with index.html
// and one post's page side by side as a browser shows them (export.png).
void saveExportPreview(const QString& dir) {
    QTemporaryDir home, out;
    const std::string programFolder = home.path().toStdString() + "/";
    const std::string forumId = "GardenersOfKerala2024";
    const std::string forum = programFolder + "data/forums/" + forumId + "/";
    QDir().mkpath(QString::fromStdString(forum + "downloaded"));
    const std::string passphrase = "sample passphrase";
    corvada::sealBytesToFile(corvada::config().secrets.secretFilePassphrase, passphrase, forum + "passw.txt");
    writeFile(forum + "index.txt",
              "25000,19800\n"
              "a1b2c3\nevents, seeds\nSeed swap in Kochi\nQmSeedSwapKochi\n1718600000\n"
              "d4e5f6\npests\nCoconut pests: what works\nQmCoconutPests\n1718100000\n"
              "a1b2c3\nplanting\nMonsoon planting calendar\nQmMonsoonCalendar\n1717600000\n");
    writeFile(forum + "downloaded/QmMonsoonCalendar.rtf",
              "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs24 {\\b Sow in the first week of June.} "
              "Beans and okra go in as soon as the first rains have soaked the beds; "
              "{\\i wait} for the second week with tomatoes.\\par\\par"
              "{\\pict\\pngblip\\picwgoal2700\\pichgoal1650 " + samplePictureHex() + "}\\par\\par "
              "More in the {\\field{\\*\\fldinst{HYPERLINK \"https://www.corvada.example/garden\"}}"
              "{\\fldrslt garden calendar}}.\\par}");
    writeFile(forum + "downloaded/QmCoconutPests.rtf",
              "{\\rtf1\\ansi Neem oil every ten days kept the mites away.\\par}");
    writeFile(forum + "downloaded/QmSeedSwapKochi.rtf",
              "{\\rtf1\\ansi Saturday at the library, bring labelled packets.\\par}");
    const std::string target = out.path().toStdString();
    if (!std::holds_alternative<corvada::ExportDone>(corvada::exportForum({programFolder, forumId, target, ""}))) {
        std::fprintf(stderr, "could not export the sample forum\n");
        return;
    }

    QWidget window;
    window.setWindowTitle(QStringLiteral("Exported forum"));
    auto* row = new QHBoxLayout(&window);
    for (const QString& file : {QStringLiteral("index.html"), QStringLiteral("posts/QmMonsoonCalendar.html")}) {
        auto* box = new QGroupBox(file, &window);
        auto* inside = new QHBoxLayout(box);
        auto* browser = new QTextBrowser(box);
        browser->setSource(QUrl::fromLocalFile(out.path() + QLatin1Char('/') + file));
        inside->addWidget(browser);
        row->addWidget(box, 1);
    }
    window.resize(1120, 540);
    window.show();
    QCoreApplication::processEvents();
    save(&window, dir + "/export.png");
}

// The search window over a sample forum's downloaded posts: results best first, each with a
// snippet and the words found highlighted (search-results.png).
void saveSearchPreview(const QString& dir, TForm5* search) {
    QTemporaryDir home;
    const std::string programFolder = home.path().toStdString() + "/";
    const std::string forumId = "GardenersOfKerala2024";
    const std::string forum = programFolder + "data/forums/" + forumId + "/";
    QDir().mkpath(QString::fromStdString(forum + "downloaded"));
    corvada::sealBytesToFile(corvada::config().secrets.secretFilePassphrase, "sample passphrase", forum + "passw.txt");
    writeFile(forum + "index.txt",
              "25000,19800\n"
              "a1b2c3\nplanting\nMonsoon planting calendar\nQmMonsoon\n1717600000\n"
              "d4e5f6\npests\nCoconut pests: what works\nQmCoconut\n1718100000\n"
              "a1b2c3\nevents\nSeed swap in Kochi\nQmSeedSwap\n1718600000\n");
    writeFile(forum + "downloaded/QmMonsoon.rtf",
              "{\\rtf1\\ansi Sow beans and okra as soon as the {\\b monsoon} rains have soaked the beds; "
              "the monsoon garden wants mulch, and tomatoes wait for the second monsoon week.\\par}");
    writeFile(forum + "downloaded/QmCoconut.rtf",
              "{\\rtf1\\ansi Neem oil every ten days kept the mites away, even through a wet mon{\\i soon} "
              "when the palms stood in water.\\par}");
    writeFile(forum + "downloaded/QmSeedSwap.rtf",
              "{\\rtf1\\ansi Saturday at the library caf\\'e9: bring labelled packets of pre-monsoon "
              "seed.\\par}");
    corvada::SearchService service(programFolder);
    service.start();
    service.wait();
    search->setSearchService(&service);
    search->openForNewSearch(QStringLiteral("Search posts of [GardenersOfKerala2024]"),
                             corvada::searchScopeFor(programFolder, forumId, corvada::NotesMode::Posts));
    search->searchEdit->setText(QStringLiteral("monsoon"));
    search->SearchClick();
    search->resize(460, 330);
    QCoreApplication::processEvents();
    save(search, dir + "/search-results.png");
    search->setSearchService(nullptr);
    search->hide();
}

// A kept forum opened with its service out of reach: the kept posts listed at once, the first
// one shown, and the quiet "not refreshed: ..." line (kept-forum-offline.png). The forum is
// written into the program folder the tool runs on, and for this picture the service's address
// is a closed port, so the refresh behind the list fails as it does without a network.
void saveKeptForumOffline(const QString& dir, TForm1* main) {
    const std::string forumId = "BirdersOfGoa";
    const std::string programFolder = main->session().programFolder;
    const corvada::ForumFolder forum = corvada::ProgramFolder(programFolder).forum(forumId);
    for (const std::string& folder : {forum.path(), forum.edits(), forum.downloaded()}) corvada::createFolder(folder);
    corvada::writeSealedText("Tq3!vB8#nW5$kL2&", forum.passphraseFile());
    struct Post {
        const char *author, *tags, *title, *cid, *time;
    };
    const Post posts[] = {
        {"k7m2p9", "sightings", "Malabar trogon at Bondla", "QmKept1", "1718150400"},
        {"r4t8w1", "walks", "Saturday walk along the Zuari", "QmKept2", "1718236800"},
        {"k7m2p9", "counts,sightings", "Winter waders count: results", "QmKept3", "1718323200"},
        {"b3n6q5", "sightings", "Heron nesting at Carambolim lake", "QmKept4", "1718409600"},
    };
    std::string index = "8400,0\n";
    for (const Post& p : posts) {
        index += std::string(p.author) + "\n" + p.tags + "\n" + p.title + "\n" + p.cid + "\n" + p.time + "\n";
        (void)corvada::writeTextFile(forum.downloadedDocument(p.cid),
                                     std::string("{\\rtf1 ") + p.title + "\\par Kept on this computer.}");
    }
    (void)corvada::writeTextFile(forum.indexFile(), index);
    (void)corvada::writeTextFile(forum.description(), "{\\rtf1 Sightings, walks and counts of the birds of Goa.}");

    const corvada::Config saved = corvada::config();
    corvada::Config unreachable = saved;
    unreachable.serviceHost = "http://127.0.0.1:1";
    corvada::setConfig(unreachable);
    main->enterScratchPadMode();
    main->refreshForumList();
    if (main->joinedForumList->selectForum(QString::fromStdString(forumId))) {
        main->joinedForumListDblClick();
        main->waitForOpeningRefresh();
        QCoreApplication::processEvents();
        save(main, dir + "/kept-forum-offline.png");
    } else {
        std::fprintf(stderr, "the kept forum is not listed: kept-forum-offline.png not written\n");
    }
    corvada::setConfig(saved);
}

// A forum listed as conversations: a thread whose replies answer each other, one of them shown
// with the post it answers above it and its own reply below (conversation.png). The forum is
// written into the program folder the tool runs on; its service is out of reach, as above.
void saveConversation(const QString& dir, TForm1* main) {
    const std::string forumId = "GrowersOfKerala";
    const std::string programFolder = main->session().programFolder;
    const corvada::ForumFolder forum = corvada::ProgramFolder(programFolder).forum(forumId);
    for (const std::string& folder : {forum.path(), forum.edits(), forum.downloaded()}) corvada::createFolder(folder);
    corvada::writeSealedText("Hv6!pZ3#cM8$wQ1&", forum.passphraseFile());
    struct Post {
        const char *author, *tags, *title, *cid, *time, *text;
    };
    const Post posts[] = {
        {"a1b2c3", "pests", "Leaf curl on chilli plants", "QmTalk1", "1718150400",
         "Half my chilli plants have curled leaves since the rains. What helps?"},
        {"d4e5f6", "seeds", "Seed swap in Kochi", "QmTalk2", "1718193600", "Bring what you saved last season."},
        {"g7h8i9", "pests,~reply:QmTalk1", "Re: Leaf curl on chilli plants", "QmTalk3", "1718236800",
         "Look under the leaves: thrips. Neem oil every five days cleared mine."},
        {"a1b2c3", "pests,~reply:QmTalk3", "Re: Leaf curl on chilli plants", "QmTalk4", "1718323200",
         "Neem oil it is. Morning or evening?"},
        {"k7m2p9", "pests,~reply:QmTalk3", "Thrips and yellow sticky traps", "QmTalk5", "1718409600",
         "Yellow sticky traps between the rows catch the adults."},
        {"g7h8i9", "pests,~reply:QmTalk4", "Re: Leaf curl on chilli plants", "QmTalk6", "1718496000",
         "Evening, so the sun does not burn the wet leaves."},
    };
    std::string index = "9600,0\n";
    for (const Post& p : posts) {
        index += std::string(p.author) + "\n" + p.tags + "\n" + p.title + "\n" + p.cid + "\n" + p.time + "\n";
        (void)corvada::writeTextFile(forum.downloadedDocument(p.cid), std::string("{\\rtf1 ") + p.text + "}");
    }
    (void)corvada::writeTextFile(forum.indexFile(), index);
    (void)corvada::writeTextFile(forum.description(), "{\\rtf1 Growing vegetables in Kerala.}");
    (void)corvada::writeTextFile(forum.postsView(), "conversations\n");

    const corvada::Config saved = corvada::config();
    corvada::Config unreachable = saved;
    unreachable.serviceHost = "http://127.0.0.1:1";
    corvada::setConfig(unreachable);
    main->enterScratchPadMode();
    main->refreshForumList();
    if (main->joinedForumList->selectForum(QString::fromStdString(forumId))) {
        main->joinedForumListDblClick();
        main->waitForOpeningRefresh();
        // The posts list wide enough for a thread's counts beside its title.
        QWidget* lists = main->postsList->parentWidget();
        const int listsWidth = lists->width();
        const QSize windowSize = main->size();
        lists->setFixedWidth(520);
        main->resize(windowSize.width() + 520 - listsWidth, windowSize.height());
        const int row = main->forumPosts().rowOf("QmTalk3");
        main->postsList->setCurrentRow(row, QItemSelectionModel::ClearAndSelect);
        main->postsListClick();
        QCoreApplication::processEvents();
        save(main, dir + "/conversation.png");
        lists->setFixedWidth(listsWidth);
        main->resize(windowSize);
    } else {
        std::fprintf(stderr, "the conversation's forum is not listed: conversation.png not written\n");
    }
    corvada::setConfig(saved);
}

// A background round that brought posts to two forums, shown the way a round shows it: the
// forum list learns the counts and one notification goes out through the tray icon. A bare X
// server has no system tray, so run one first (for example trayer); with no notification
// service on the bus Qt then draws its own balloon beside the icon. The screen part holding
// the window, the icon and the balloon is saved (notification.png).
void saveNotification(const QString& dir, TForm1* main) {
    if (!QSystemTrayIcon::isSystemTrayAvailable()) {
        std::fprintf(stderr, "no system tray on this display: notification.png not written\n");
        return;
    }
    corvada::ForumRoundResult zany{"TheZanyJournal", false, "", 2, 2};
    corvada::ForumRoundResult birders{"BirdersOfGoa", false, "", 5, 1};
    main->applyRefreshRound({zany, birders});
    // The balloon fades in over a few hundred milliseconds.
    QEventLoop settle;
    QTimer::singleShot(1500, &settle, &QEventLoop::quit);
    settle.exec();
    QRect shown = main->frameGeometry().united(main->SysTrayIcon->geometry());
    bool balloon = false;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (!w->isVisible() || !w->inherits("QBalloonTip")) continue;
        shown = shown.united(w->frameGeometry());
        balloon = true;
    }
    if (!balloon) std::fprintf(stderr, "no notification balloon came up\n");
    QScreen* screen = main->screen();
    shown = shown.adjusted(-8, -8, 8, 8).intersected(screen->geometry());
    const QPixmap picture =
        screen->grabWindow(0, shown.x(), shown.y(), shown.width(), shown.height());
    const QString path = dir + "/notification.png";
    const bool ok = picture.save(path, "PNG");
    std::fprintf(stderr, "%s %s\n", ok ? "wrote" : "could not write", qPrintable(path));
}

// The composer writing a reply: the quotation it started with, then words with a bold run, a
// link and a short list (composer.png). Its draft goes to a temporary folder.
void saveComposer(const QString& dir, QWidget* main) {
    QTemporaryDir drafts;
    corvada::ComposerHost host;
    const std::string folder = drafts.path().toStdString();
    host.draftPath = [folder](const std::string& title) { return folder + "/" + title + ".rtf"; };
    corvada::ComposerStart start{QStringLiteral("Re: Monsoon planting calendar"), QStringLiteral("planting, monsoon"),
                                 QStringLiteral("QmMonsoon"),
                                 corvada::quotationRtf(QStringLiteral("Sow beans and okra as soon as the monsoon rains "
                                                                      "have soaked the beds."),
                                                       QStringLiteral("a1b2c3"), QStringLiteral("06.06.24 14:13"))};
    corvada::Composer composer(host, start, main);
    composer.setWindowFlag(Qt::Window);
    QTextCursor c = composer.editor()->textCursor();
    c.insertText(QStringLiteral("Okra did well for us too. What worked: "));
    corvada::toggleCharStyle(c, corvada::CharStyle::Bold);
    c.insertText(QStringLiteral("raised beds"));
    corvada::toggleCharStyle(c, corvada::CharStyle::Bold);
    c.insertText(QStringLiteral(" and the "));
    const int link = c.position();
    c.insertText(QStringLiteral("seed swap list"));
    c.setPosition(link, QTextCursor::KeepAnchor);
    corvada::insertLink(c, QStringLiteral("https://www.corvada.example/seeds"));
    c.insertText(QStringLiteral("."));
    c.insertBlock();
    c.insertText(QStringLiteral("mulch before the rains"));
    corvada::toggleList(c, corvada::ListStyle::Bulleted);
    c.insertBlock();
    c.insertText(QStringLiteral("a second sowing in the second week"));
    composer.editor()->setTextCursor(c);
    composer.resize(640, 420);
    composer.show();
    QCoreApplication::processEvents();
    save(&composer, dir + "/composer.png");
    composer.hide();
}

// Polls until the About window is shown modally, saves it and closes it; then waits for the
// main window and saves it with each of its tabs in front.
void scheduleCaptures(const QString& dir, TForm1* main, TForm2* about) {
    auto* timer = new QTimer(main);
    QObject::connect(timer, &QTimer::timeout, main, [=] {
        static bool aboutDone = false;
        if (!aboutDone) {
            if (QApplication::activeModalWidget() != about) return;
            save(about, dir + "/about-window.png");
            aboutDone = true;
            about->close();
            return;
        }
        if (!main->isVisible()) return;
        timer->stop();
        const int current = main->PageControl1->currentIndex();
        QCoreApplication::processEvents();
        save(main, dir + "/main-window.png");
        for (int i = 0; i < main->PageControl1->count(); ++i) {
            main->PageControl1->setCurrentIndex(i);
            QCoreApplication::processEvents();  // let the newly shown tab lay itself out
            save(main, dir + QStringLiteral("/main-tab-%1.png").arg(i));
        }
        main->PageControl1->setCurrentIndex(current);
        saveForumModePreview(dir, main);
        saveProgressDisplays(dir, main);
        saveExportPreview(dir);
        saveKeyWindows(dir);
        if (Form5) saveSearchPreview(dir, Form5);
        saveKeptForumOffline(dir, main);
        saveConversation(dir, main);
        saveNotification(dir, main);
        saveComposer(dir, main);
        QCoreApplication::quit();
    });
    timer->start(200);
}

}  // namespace

int main(int argc, char** argv) {
    corvada::CorvadaApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Corvada"));
    QApplication::setQuitOnLastWindowClosed(false);
    QString dir;
    bool usage = false;
    for (int i = 1; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        if (arg == QLatin1String("--dark")) useDarkLook();
        else if (arg == QLatin1String("--right-to-left")) QApplication::setLayoutDirection(Qt::RightToLeft);
        else if (arg == QLatin1String("--language") && i + 1 < argc) corvada::installTranslations(argv[++i]);
        else if (dir.isEmpty() && !arg.startsWith(QLatin1String("--"))) dir = arg;
        else usage = true;
    }
    if (usage || dir.isEmpty()) {
        std::fprintf(stderr, "usage: corvada-screenshots [--dark] [--right-to-left] [--language CODE] OUTPUT_FOLDER\n");
        return 2;
    }
    QDir().mkpath(dir);

    TForm1 form1;
    TForm2 form2;
    TForm3 form3;
    TForm5 form5;
    if (form1.terminateRequested()) return 1;
    scheduleCaptures(dir, &form1, &form2);
    return app.exec();
}
