// The windows in other languages: the German translation with its plural forms, the layout
// direction of right-to-left languages, and the pseudo-translation walked widget by widget to
// find texts that bypass translation and labels that a longer language would cut.
#include <QCoreApplication>
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QRegularExpression>
#include <QSystemTrayIcon>
#include <QTabBar>
#include <QTabWidget>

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
#include "appfixture.h"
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

// What the walk found: texts not pseudo-translated and controls too narrow for their text.
struct Findings {
    QStringList untranslated;
    QStringList cut;
};

QString where(const QObject* o) {
    QStringList path;
    for (; o; o = o->parent())
        if (!o->objectName().isEmpty()) path.prepend(o->objectName());
    return path.join(QLatin1Char('/'));
}

// Our pseudo texts are bracketed; texts without a letter (counts, "0") are not words to translate.
void checkText(Findings& f, const QString& text, const QString& what) {
    static const QRegularExpression letters(QStringLiteral("[A-Za-z]{2}"));
    const QString t = text.trimmed();
    if (t.isEmpty() || !t.contains(letters) || t.startsWith(QLatin1Char('['))) return;
    f.untranslated << what + QStringLiteral(": ") + t;
}

// Labels and buttons that do not wrap must be given the width their text needs.
void checkFits(Findings& f, QWidget* w) {
    if (!w->isVisibleTo(w->window())) return;
    const auto* label = qobject_cast<QLabel*>(w);
    if (label && (label->wordWrap() || label->text().isEmpty())) return;
    if (!label && !qobject_cast<QAbstractButton*>(w)) return;
    if (w->sizeHint().width() > w->width() + 1)
        f.cut << QStringLiteral("%1 (needs %2, has %3)").arg(where(w)).arg(w->sizeHint().width()).arg(w->width());
}

// Every text a member can see on window and its children; exempt names the widgets that show
// data (a web address, the product's name) rather than texts of ours.
Findings walk(QWidget* window, const QStringList& exempt = {}) {
    Findings f;
    if (window->windowTitle() != QLatin1String("Corvada")) checkText(f, window->windowTitle(), where(window));
    QList<QWidget*> widgets = window->findChildren<QWidget*>();
    widgets.prepend(window);
    for (QWidget* w : widgets) {
        if (exempt.contains(w->objectName())) continue;
        // Qt's own parts (a message box's standard buttons, a tab bar's scroll arrows) carry Qt's
        // texts; a tab bar that scrolls shows every tab in turn.
        if (qobject_cast<QDialogButtonBox*>(w->parentWidget()) || qobject_cast<QTabBar*>(w->parentWidget())) continue;
        const QString name = where(w);
        checkText(f, w->toolTip(), name + QStringLiteral(" tool tip"));
        for (const QAction* a : w->actions()) checkText(f, a->text(), name + QStringLiteral(" action"));
        if (const auto* l = qobject_cast<QLabel*>(w)) checkText(f, l->text(), name);
        if (const auto* b = qobject_cast<QAbstractButton*>(w)) checkText(f, b->text(), name);
        if (const auto* g = qobject_cast<QGroupBox*>(w)) checkText(f, g->title(), name);
        if (const auto* e = qobject_cast<QLineEdit*>(w)) checkText(f, e->placeholderText(), name);
        if (const auto* tabs = qobject_cast<QTabBar*>(w))
            for (int i = 0; i < tabs->count(); ++i) checkText(f, tabs->tabText(i), name + QStringLiteral(" tab"));
        checkFits(f, w);
    }
    return f;
}

void expectClean(const Findings& f, const char* window) {
    EXPECT_TRUE(f.untranslated.isEmpty()) << window << " texts not translated:\n"
                                          << f.untranslated.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(f.cut.isEmpty()) << window << " controls that cut their text:\n"
                                 << f.cut.join(QLatin1Char('\n')).toStdString();
}

// Each of the main window's tabs at its default size.
void walkMainWindow(TForm1& main) {
    for (int i = 0; i < main.PageControl1->count(); ++i) {
        main.PageControl1->setCurrentIndex(i);
        QApplication::processEvents();
        // The product's name is not translated; the forum list shows data.
        expectClean(walk(&main), qPrintable(QStringLiteral("main window, tab %1").arg(i)));
    }
    Findings tray;
    for (const QAction* a : main.SysTrayIcon->contextMenu()->actions()) checkText(tray, a->text(), QStringLiteral("tray menu"));
    checkText(tray, main.SysTrayIcon->toolTip(), QStringLiteral("tray tool tip"));
    expectClean(tray, "tray icon");
}

}  // namespace

TEST_F(Translations, GermanLoadsWithItsPluralForms) {
    const corvada::LanguageChoice choice = corvada::installTranslations("de");
    EXPECT_EQ(choice.translation, "de");
    EXPECT_EQ(QApplication::layoutDirection(), Qt::LeftToRight);
    AppFixture app;
    app.start();
    EXPECT_EQ(app.main().PageControl1->tabText(1), "Foren");
    EXPECT_EQ(app.main().joinForumBtn->text(), "Ein letzter Schritt, um einem Forum beizutreten");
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
