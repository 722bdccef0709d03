// Start-up of the main window on a temporary program folder.
#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>

#include <cstdlib>

#include "app/corvadaAbout.h"
#include "app/corvadaMain.h"
#include "app/creationDesc.h"
#include "app/startupevent.h"
#include "appfixture.h"
#include "storage/config.h"
#include "storage/textfile.h"
#include "support/slowserver.h"

using namespace corvada::test;

namespace {

bool isFolder(const std::string& path) { return corvada::folderExists(path); }

}  // namespace

TEST(Startup, MissingIniShowsTheMessageAndEndsWithoutCreatingFolders) {
    AppFixture app{AppFixture::NoIni{}};
    app.createWindows();

    EXPECT_EQ(app.dialogs.messages(),
              std::vector<std::string>{
                  "Critical error. Important file: corvada.ini is missing\nDownload the full archive "
                  "of the Corvada client application\nfrom " +
                  corvada::defaultConfig().webSite});
    EXPECT_TRUE(app.main().terminateRequested());
    EXPECT_FALSE(isFolder(app.path("data")));
    // Scratch-pad mode was entered before the check; nothing after it ran.
    EXPECT_EQ(app.main().view.currentForumId(), "defaults");
    EXPECT_EQ(app.main().PageControl1->currentWidget(), app.main().TabSheet1);
}

TEST(Startup, IniWithoutTheThreeKeysGivesTheirDefaults) {
    AppFixture app;  // only the loopback service addresses
    app.createWindows();

    const corvada::Config defaults = corvada::defaultConfig();
    TForm1& f = app.main();
    EXPECT_FALSE(f.terminateRequested());
    EXPECT_EQ(f.session().editorPath, defaults.editorPath);
    EXPECT_EQ(f.session().gatewayPrefix, defaults.gatewayPrefix);
    EXPECT_EQ(f.session().showminimwarn, 1);
    EXPECT_TRUE(app.dialogs.shown.empty());
}

TEST(Startup, ConfiguredValuesAreTakenAsWritten) {
    AppFixture app(makeIni({{"EXTERNALAPPS", "WordPad", "/opt/editor/bin/edit"},
                            {"URLS", "IPFS_gateway", ""},
                            {"MINIMDIALOG", "showminimwarn", "0"}}));
    app.createWindows();
    EXPECT_EQ(app.main().session().editorPath, "/opt/editor/bin/edit");
    EXPECT_EQ(app.main().session().gatewayPrefix, "");
    EXPECT_EQ(app.main().session().showminimwarn, 0);
    // The description window's advice names that editor.
    EXPECT_TRUE(app.description().DescriptionMemo->toolTip().startsWith("You can copy and paste from edit here"))
        << app.description().DescriptionMemo->toolTip().toStdString();
    EXPECT_TRUE(app.description().Label1->text().contains("in a word processor such as edit, then"))
        << app.description().Label1->text().toStdString();
}

TEST(Startup, PreparesTheWorkspaceStateAndTheForumsTab) {
    AppFixture app;
    corvada::createFolder(app.path("data"));
    spit(app.path("data/other.txt"), "kept");
    app.createWindows();

    TForm1& f = app.main();
    for (const char* folder : {"data/edits", "data/forums", "data/hashes"})
        EXPECT_TRUE(isFolder(app.path(folder))) << folder;
    EXPECT_EQ(slurp(app.path("data/other.txt")), "kept");
    EXPECT_TRUE(corvada::fileExists(app.path("data/newForum.rtf")));
    EXPECT_EQ(f.session().programFolder, app.home.path());
    EXPECT_EQ(f.view.currentForumId(), "defaults");
    EXPECT_FALSE(f.view.forum.filterOn());
    EXPECT_TRUE(f.view.forum.newTags().empty());
    EXPECT_EQ(f.PageControl1->currentWidget(), f.TabSheet2);
    EXPECT_EQ(f.currentPostTitleEtc->text(),
              "Scratch pad mode. Select a forum from the 'Forum tab' for actual work");
    EXPECT_TRUE(QRegularExpression("^[0-9a-f]{32}$")
                    .match(QString::fromStdString(f.session().uhash))
                    .hasMatch());
}

TEST(Startup, MachineIdentityIsTheSameOnEveryStart) {
    std::string first;
    {
        AppFixture app;
        app.createWindows();
        first = app.main().session().uhash;
    }
    AppFixture again;
    again.createWindows();
    EXPECT_EQ(again.main().session().uhash, first);
}

TEST(Startup, ShowMinimWarnDecidesWhetherTheCounterStartsAfresh) {
    struct Case {
        const char* value;
        bool counterKept;
    };
    for (const Case& c : {Case{"0", true}, Case{"1", false}, Case{"2", true}}) {
        AppFixture app(makeIni({{"MINIMDIALOG", "showminimwarn", c.value}}));
        spit(app.path("minimCount.txt"), "3");
        app.createWindows();
        EXPECT_EQ(corvada::fileExists(app.path("minimCount.txt")), c.counterKept) << c.value;
    }
}

TEST(Startup, DeferredStepShowsTheWelcomeAndAboutBeforeTheMainWindow) {
    AppFixture app;
    corvada::createFolder(app.path("data"));
    spit(app.path("data/newForum.rtf"), "{\\rtf1\\ansi Welcome home\\par}");
    app.createWindows();
    EXPECT_FALSE(app.main().isVisible());

    bool mainVisibleDuringAbout = true;
    QWidget* modal = nullptr;
    QString descriptionDuringAbout;
    whenModalOpens([&](QWidget* w) {
        modal = w;
        mainVisibleDuringAbout = app.main().isVisible();
        descriptionDuringAbout = app.main().forumDesc->toPlainText();
        w->close();
    });
    QCoreApplication::sendPostedEvents(&app.main(), corvada::kDeferredStartupEvent);

    EXPECT_EQ(modal, &app.about());
    EXPECT_FALSE(mainVisibleDuringAbout);
    EXPECT_TRUE(descriptionDuringAbout.contains("Welcome home"));
    EXPECT_TRUE(app.main().isVisible());
    EXPECT_FALSE(app.about().isVisible());
}

TEST(Startup, AboutWindowShowsTheGatewayReadAtStartup) {
    AppFixture app(makeIni({{"URLS", "IPFS_gateway", "https://gw.test/ipfs/"}}));
    app.createWindows();
    EXPECT_EQ(app.about().ipfslabel->text(), "IPFS Gateway: https://gw.test/ipfs/");
}

// A complete installation ships a real welcome document (not the placeholder for a partial
// one): what Corvada is, how to join or create a forum, where the data lives, with links to the
// configured web site. An earlier start's placeholder is replaced; a welcome already installed
// is kept.
TEST(Startup, InstalledWelcomeDocumentExplainsTheProgramAndLinksTheSite) {
    AppFixture app(makeIni({{"URLS", "WebSite", "http://127.0.0.1:8470"}}));
    app.createWindows();  // a first start without a welcome writes the placeholder
    app.runDeferredStep();
    ASSERT_TRUE(app.main().forumDesc->toPlainText().contains("only partial"));

    const std::string install = std::string("bash ") + CORVADA_SOURCE_DIR +
                                "/scripts/install-welcome.sh '" + app.path("") + "' http://127.0.0.1:8470/";
    ASSERT_EQ(std::system(install.c_str()), 0);
    app.main().loadRtfIntoView(1, app.path("data/newForum.rtf"));
    const QString shown = app.main().forumDesc->toPlainText();
    for (const char* words : {"Welcome to Corvada", "Join a forum", "Create a forum", "data"})
        EXPECT_TRUE(shown.contains(words)) << words;
    // The same text is installed system-wide, where there is no start script and no sample.
    for (const char* words : {"only partial", "start script", "sample forum", "TheZanyJournal"})
        EXPECT_FALSE(shown.contains(words)) << words;
    QStringList links;
    const QTextDocument* doc = app.main().forumDesc->document();
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().isAnchor()) links << it.fragment().charFormat().anchorHref();
    EXPECT_EQ(links, (QStringList{"http://127.0.0.1:8470", "http://127.0.0.1:8470/credits/"}));

    spit(app.path("data/newForum.rtf"), "{\\rtf1 my own}");
    ASSERT_EQ(std::system(install.c_str()), 0);
    EXPECT_EQ(corvada::test::slurp(app.path("data/newForum.rtf")), "{\\rtf1 my own}");
}

// A web site that takes the connection and never answers: start-up asks it nothing, and the fee
// is fetched behind the open window once the member looks at the form that shows it.
TEST(Startup, NoRequestBeforeTheWindowAndTheFeeFetchedBehindIt) {
    SlowServer silent({.body = "500"});
    AppFixture app(makeIni({{"URLS", "WebSite", silent.url()}}));
    app.start();
    TForm1& f = app.main();
    EXPECT_TRUE(f.isVisible());
    EXPECT_EQ(silent.connections(), 0);

    f.PageControl1->setCurrentWidget(f.TabSheet1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return silent.connections() == 1; }, 5000));
    // The window went on while the site keeps silent; the form keeps the usual minimum.
    EXPECT_EQ(f.minFees->minimum(), 100);
    f.PageControl1->setCurrentWidget(f.TabSheet2);
    f.PageControl1->setCurrentWidget(f.TabSheet1);
    EXPECT_EQ(silent.connections(), 1) << "one fetch at a time";
    EXPECT_TRUE(app.dialogs.shown.empty());
}
