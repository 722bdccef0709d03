// The windows in other languages: the German translation with its plural forms, the layout
// direction of right-to-left languages, and the pseudo-translation walked widget by widget to
// find texts that bypass translation and labels that a longer language would cut.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QLineEdit>
#include <QStyle>
#include <QSystemTrayIcon>
#include <QTabWidget>

#include <curl/curl.h>

#include "app/appdialogs.h"
#include "app/backgroundwork.h"
#include "app/corvadaAbout.h"
#include "app/corvadaMain.h"
#include "app/creationDesc.h"
#include "app/posts/keepofflinedialog.h"
#include "app/progressdisplay.h"
#include "app/searchForums.h"
#include "app/translations.h"
#include "app/userdialogs.h"
#include "app/failuremessage.h"
#include "appfixture.h"
#include "net/exchange.h"
#include "net/transport.h"
#include "pseudowalk.h"
#include "posts/publishflow.h"
#include "posts/refreshround.h"
#include "platform/translation.h"

using namespace corvada::test;

namespace {

// Each test chooses its language before its windows are made and goes back to English after.
class Translations : public ::testing::Test {
protected:
    void SetUp() override { guiApp(); }
    void TearDown() override { corvada::installTranslations("en"); }
};

// Each of the main window's tabs at its default size.
void walkMainWindow(TForm1& main) {
    for (int i = 0; i < main.PageControl1->count(); ++i) {
        main.PageControl1->setCurrentIndex(i);
        QApplication::processEvents();
        // The product's name is not translated; the forum list shows data.
        expectClean(walk(&main), qPrintable(QStringLiteral("main window, tab %1").arg(i)));
    }
    expectClean(walk(main.SysTrayIcon->contextMenu()), "tray menu");
    EXPECT_TRUE(main.SysTrayIcon->toolTip().startsWith(QLatin1Char('['))) << main.SysTrayIcon->toolTip().toStdString();
}

}  // namespace

TEST_F(Translations, GermanLoadsWithItsPluralForms) {
    const corvada::LanguageChoice choice = corvada::installTranslations("de");
    EXPECT_EQ(choice.translation, "de");
    EXPECT_EQ(QApplication::layoutDirection(), Qt::LeftToRight);
    AppFixture app;
    app.start();
    EXPECT_EQ(app.main().PageControl1->tabText(1), "Foren");
    EXPECT_EQ(withoutMnemonic(app.main().joinForumBtn->text()), "Ein letzter Schritt, um einem Forum beizutreten");
    EXPECT_EQ(app.search().windowTitle(), "Suchen …");

    using corvada::ForumRoundResult;
    EXPECT_EQ(corvada::arrivalsText({ForumRoundResult{"Alpha", false, "", 1, 1}, ForumRoundResult{"Beta", false, "", 2, 2},
                                     ForumRoundResult{"Gamma", false, "", 21, 21}}),
              "Alpha: 1 neuer Beitrag\nBeta: 2 neue Beiträge\nGamma: 21 neue Beiträge");
    for (const auto& [n, text] : std::vector<std::pair<int, std::string>>{
             {1, "1 Beitrag nach %1 exportiert"}, {2, "2 Beiträge nach %1 exportiert"}, {0, "0 Beiträge nach %1 exportiert"}})
        EXPECT_EQ(corvada::translated("PostsController", "Exported %n post(s) to %1\nOpen index.html there.", nullptr, n),
                  text + "\nÖffnen Sie dort index.html.");
    EXPECT_EQ(corvada::translated("PostRequests", "This forum has %n member(s); posting opens at %1.\n\n", nullptr, 1),
              "Dieses Forum hat 1 Mitglied; Beiträge sind ab %1 möglich.\n\n");
    // Step names come from the flows and are translated where the progress window shows them.
    corvada::ProgressDisplay display(nullptr, QStringLiteral("x"), QStringLiteral("y"));
    corvada::showTransferProgress(display, QStringLiteral("x"), {corvada::publish::kSealingStep, 0, 0});
    EXPECT_EQ(display.findChild<QLabel*>(QStringLiteral("progressStep"))->text(), "Versiegeln");
    display.finish();
}

// The transport's line of an error box is in the member's language like the rest of the box,
// and a failure to reach the other end is still told apart from an answer that broke off.
TEST_F(Translations, TransportFailuresAreToldInTheMembersLanguage) {
    corvada::installTranslations("de");
    const corvada::RequestUrl url = corvada::parseRequestUrl("https://svc.example:8443/x.php");
    const std::string refused = corvada::transferErrorText(CURLE_COULDNT_CONNECT, "Failed to connect", url);
    EXPECT_EQ(refused, "Die Verbindung zu svc.example:8443 kam nicht zustande.");
    const std::string box = corvada::unreachableText("den Dienst", refused);
    EXPECT_EQ(box.rfind("Corvada konnte den Dienst nicht erreichen.", 0), 0u) << box;
    EXPECT_EQ(box.substr(box.size() - refused.size() - 2), "\n\n" + refused) << box;
    const std::string unresolved = corvada::transferErrorText(CURLE_COULDNT_RESOLVE_HOST, "", url);
    EXPECT_EQ(unresolved, "Der Rechnername „svc.example“ konnte nicht aufgelöst werden.");
    EXPECT_TRUE(corvada::meansUnreachable(unresolved));
    EXPECT_TRUE(corvada::meansUnreachable(corvada::transferErrorText(CURLE_OPERATION_TIMEDOUT, "", url)));
    const std::string brokeOff = corvada::transferErrorText(CURLE_RECV_ERROR, "Connection reset by peer", url);
    EXPECT_EQ(brokeOff, "Die Verbindung zu svc.example:8443 ist abgebrochen.");
    EXPECT_FALSE(corvada::meansUnreachable(brokeOff));
    // A rare failure keeps libcurl's words under a line in German.
    EXPECT_EQ(corvada::transferErrorText(CURLE_TOO_MANY_REDIRECTS, "Maximum (5) redirects followed", url),
              "Die Übertragung mit svc.example:8443 ist fehlgeschlagen: Maximum (5) redirects followed");
    corvada::installTranslations("en");
    EXPECT_TRUE(corvada::meansUnreachable(corvada::transferErrorText(CURLE_COULDNT_CONNECT, "", url)));
}

// German is longer than English: no label or button of the main window is cut, the create and
// join forms' boxes still show a whole forum id beside their wrapped labels, and the search window
// is wide enough for its title naming the forum.
TEST_F(Translations, GermanTextsAreNotCut) {
    corvada::installTranslations("de");
    AppFixture app;
    app.start();
    TForm1& main = app.main();
    for (int i = 0; i < main.PageControl1->count(); ++i) {
        main.PageControl1->setCurrentIndex(i);
        QApplication::processEvents();
        const Findings found = walk(&main);
        EXPECT_TRUE(found.cut.isEmpty()) << "tab " << i << ":\n" << found.cut.join(QLatin1Char('\n')).toStdString();
    }
    main.PageControl1->setCurrentWidget(main.TabSheet1);
    QApplication::processEvents();
    const QString longestId = QStringLiteral("ForumForCommunityGardens1");  // 25 characters
    for (const QLineEdit* box : {main.newForumID, main.creationQuibCode, main.joinForumId, main.joinQuibCode})
        EXPECT_GE(box->width(), box->fontMetrics().horizontalAdvance(longestId) + 8) << box->objectName().toStdString();

    main.view.openForumId("TheZanyJournal");
    main.setNotesMode(corvada::NotesMode::Posts);
    main.searchBtnClick();
    TForm5& search = app.search();
    ASSERT_EQ(search.windowTitle(), "Beiträge von [TheZanyJournal] durchsuchen");
    // The desktop writes the title in bold beside the window's close button.
    QFont bold = search.font();
    bold.setBold(true);
    const int titleBar = search.style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &search);
    EXPECT_GE(search.width(), QFontMetrics(bold).horizontalAdvance(search.windowTitle()) + 2 * titleBar);
    search.hide();
}

TEST_F(Translations, EnglishCountsReadAsTheyAlwaysHave) {
    corvada::installTranslations("en");
    using corvada::ForumRoundResult;
    EXPECT_EQ(corvada::arrivalsText({ForumRoundResult{"Alpha", false, "", 1, 1}, ForumRoundResult{"Beta", false, "", 2, 2}}),
              "Alpha: 1 new post\nBeta: 2 new posts");
    EXPECT_EQ(corvada::translated("PostsController",
                                  "%n post(s) of the forum are not downloaded on this computer and were left out.",
                                  nullptr, 1),
              "1 post of the forum is not downloaded on this computer and was left out.");
}

TEST_F(Translations, RightToLeftLanguagesMirrorTheWindowsWithOrWithoutATranslation) {
    for (const char* language : {"he", "ar_XB"}) {
        corvada::installTranslations(language);
        EXPECT_EQ(QApplication::layoutDirection(), Qt::RightToLeft) << language;
        AppFixture app;
        app.start();
        EXPECT_TRUE(app.main().isRightToLeft()) << language;
    }
    corvada::installTranslations("de");
    EXPECT_EQ(QApplication::layoutDirection(), Qt::LeftToRight);
}

TEST_F(Translations, PseudoTranslationReachesEveryTextAndCutsNoLabel) {
    corvada::installTranslations(corvada::kPseudoLanguage);
    // The walk itself: a text that bypasses translation and a label too narrow are found.
    QLabel probe(QStringLiteral("Written in English"));
    probe.setObjectName(QStringLiteral("probe"));
    probe.resize(20, 20);
    probe.show();
    const Findings found = walk(&probe);
    EXPECT_EQ(found.untranslated, QStringList{QStringLiteral("probe: Written in English")});
    EXPECT_EQ(found.cut.size(), 1);
    probe.hide();

    AppFixture app;
    app.start();
    walkMainWindow(app.main());

    // The About window names the web site and the product: data, not texts of ours.
    app.about().show();
    expectClean(walk(&app.about(), {QStringLiteral("Label1"), QStringLiteral("Label2"), QStringLiteral("Label8")}),
                "About");
    app.about().hide();
    app.description().show();
    expectClean(walk(&app.description()), "forum description");
    app.description().hide();
    app.search().show();
    expectClean(walk(&app.search()), "search");
    app.search().hide();

    corvada::ProgressDisplay transfer(&app.main(), QStringLiteral("x"),
                                      QCoreApplication::translate("BackgroundWork", "Cancel"));
    corvada::showTransferProgress(transfer, QStringLiteral("x"), {corvada::publish::kUploadingStep, 1'300'000, 3'400'000});
    transfer.setStoppable(false);
    transfer.show();
    expectClean(walk(&transfer), "progress window");
    transfer.finish();

    corvada::ProgressDisplay keeping(&app.main(), corvada::keepOfflineTitle(),
                                     QCoreApplication::translate("KeepOffline", "Stop"));
    const corvada::KeepProgress kept{57, 200, 2'400'000};
    corvada::showKeepProgress(keeping, &kept);
    keeping.show();
    expectClean(walk(&keeping), "keep-offline window");
    keeping.finish();

    // The message facility's own box: its title is ours, its buttons Qt's.
    corvada::AppDialogs boxes;
    whenModalOpens([](QWidget* box) {
        expectClean(walk(box, {QStringLiteral("qt_msgbox_label")}), "error box");
        box->close();
    });
    boxes.error("x");
}
