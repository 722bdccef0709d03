// The About window: its texts, the update and credits links, and which clicks close it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include "app/corvadaAbout.h"
#include "app/corvadaMain.h"
#include "app/translations.h"
#include "appfixture.h"

using namespace corvada::test;

namespace {

class About : public ::testing::Test {
protected:
    void SetUp() override {
        app = std::make_unique<AppFixture>(makeIni({{"URLS", "ServiceHost", "https://svc.test"},
                                                    {"URLS", "WebSite", "https://site.test"},
                                                    {"URLS", "IPFS_gateway", ""}}));
        app->start();
        // Shown without a modal loop so the test can click while it is open.
        app->about().show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&app->about()));
    }
    TForm2& form() { return app->about(); }
    std::unique_ptr<AppFixture> app;
};

}  // namespace

TEST_F(About, ShowsTheBuildAndTheGatewayInUse) {
    EXPECT_EQ(form().Label7->text(), "Build 1.0.1.0");
    EXPECT_EQ(form().ipfslabel->text(), "IPFS Gateway: ");
    EXPECT_EQ(form().windowTitle(), "About Corvada");
    // The designed size, taller where the desktop's font needs more room (see AboutLayout).
    EXPECT_EQ(form().width(), 410);
    EXPECT_GE(form().height(), 493);
    EXPECT_TRUE(form().windowFlags() & Qt::FramelessWindowHint);
}

TEST_F(About, UpdateAndCreditsLinksOpenTheirPagesAndKeepTheWindow) {
    QTest::mouseClick(form().Label9, Qt::LeftButton);
    QTest::mouseClick(form().Label11, Qt::LeftButton);
    EXPECT_EQ(app->dialogs.urls(), (std::vector<std::string>{"https://svc.test/checkupdate.php?b=1.0.1.0",
                                                             "https://site.test/credits/"}));
    EXPECT_TRUE(form().isVisible());
}

TEST_F(About, SecondPartOfTheNameDoesNotClose) {
    QTest::mouseClick(form().Label2, Qt::LeftButton);
    EXPECT_TRUE(form().isVisible());
}

TEST(AboutClicks, EveryOtherComponentAndTheWindowItselfClose) {
    AppFixture app;
    app.start();
    TForm2& f = app.about();
    const std::vector<QWidget*> closers = {f.Image1, f.Label1, f.Label6, f.Label10, f.Label3, f.Label4,
                                           f.Label8, f.Label5, f.Label7, f.ipfslabel, &f};
    for (QWidget* w : closers) {
        f.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
        QTest::mouseClick(w, Qt::LeftButton, {}, w == &f ? QPoint(4, 4) : QPoint());
        EXPECT_FALSE(f.isVisible()) << w->objectName().toStdString();
    }
    EXPECT_TRUE(app.dialogs.urls().empty());
}

// The line names the way requests leave, follows a change of corvada.ini without a restart and
// never shows the proxy's password.
TEST_F(About, TellsTheNetworkPathAsTheSettingsAreNow) {
    EXPECT_EQ(form().networklabel->text(), "Network: direct connections");
    form().hide();
    spit(app->path("corvada.ini"), makeIni({{"URLS", "ServiceHost", "https://svc.test"},
                                            {"NETWORK", "Proxy", "socks5h://me:secret@127.0.0.1:9050"},
                                            {"NETWORK", "NoProxy", "localhost"}}));
    form().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form()));
    EXPECT_EQ(form().networklabel->text(),
              "Network: through the proxy socks5h://127.0.0.1:9050 (host names resolved by the proxy), "
              "except localhost");
}

// Enter and Space close the window as a click does, wherever the keyboard focus is when it opens.
TEST(AboutKeys, EnterAndSpaceClose) {
    AppFixture app;
    app.start();
    TForm2& f = app.about();
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space}) {
        f.show();
        f.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
        QWidget* focus = QApplication::focusWidget();
        QTest::keyClick(focus ? focus : &f, key);
        EXPECT_FALSE(f.isVisible()) << key;
    }
    EXPECT_TRUE(app.dialogs.urls().empty());
}

// With a larger desktop font, or in a longer language, the window grows instead of drawing its
// lines over each other: no two overlap, each has the height its text needs and all lie inside.
TEST(AboutLayout, LinesNeverOverlap) {
    guiApp();
    const QFont desktop = QApplication::font();
    QFont larger = desktop;
    larger.setPointSizeF(desktop.pointSizeF() * 1.6);
    const struct {
        const char* language;
        QFont font;
    } cases[] = {{"en", desktop}, {"en", larger}, {"de", desktop}, {"de", larger}};
    for (const auto& c : cases) {
        corvada::installTranslations(c.language);
        QApplication::setFont(c.font);
        {
            AppFixture app(makeIni({{"NETWORK", "Proxy", "socks5h://127.0.0.1:9050"}, {"NETWORK", "NoProxy", "localhost"}}));
            app.start();
            TForm2& f = app.about();
            f.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
            const std::string where = std::string(c.language) + " at " + std::to_string(c.font.pointSizeF()) + " pt";
            const QList<QLabel*> lines = f.findChildren<QLabel*>();
            for (qsizetype i = 0; i < lines.size(); ++i) {
                const QLabel* a = lines[i];
                if (!a->isVisible()) continue;
                EXPECT_TRUE(f.rect().contains(a->geometry())) << where << ": " << a->objectName().toStdString();
                const int needed = a->hasHeightForWidth() ? a->heightForWidth(a->width()) : a->sizeHint().height();
                EXPECT_GE(a->height(), needed) << where << ": " << a->objectName().toStdString();
                for (qsizetype j = i + 1; j < lines.size(); ++j) {
                    if (!lines[j]->isVisible()) continue;
                    EXPECT_FALSE(a->geometry().intersects(lines[j]->geometry()))
                        << where << ": " << a->objectName().toStdString() << " over "
                        << lines[j]->objectName().toStdString();
                }
            }
            f.hide();
        }
    }
    QApplication::setFont(desktop);
    corvada::installTranslations("en");
}
