// How the windows look on other desktops: artwork drawn for 200 % and the first window fitted to
// a small screen, colours from a dark palette, and the layout mirrored for a right-to-left
// language with English texts still reading as written.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QStandardItemModel>
#include <QTest>
#include <QTextCursor>
#include <QToolButton>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "app/artwork.h"
#include "app/corvadaAbout.h"
#include "app/corvadaMain.h"
#include "app/creationDesc.h"
#include "app/forums/forumlistdelegate.h"
#include "app/linklabel.h"
#include "app/snippetdelegate.h"
#include "app/textdirection.h"
#include "app/translations.h"
#include "appfixture.h"
#include "platform/rtf/richmemo.h"
#include "search/snippettext.h"

using namespace corvada::test;

namespace {

QPalette darkPalette() {
    QPalette p;
    p.setColor(QPalette::Window, QColor(45, 45, 48));
    p.setColor(QPalette::WindowText, QColor(230, 230, 230));
    p.setColor(QPalette::Base, QColor(30, 30, 30));
    p.setColor(QPalette::Text, QColor(235, 235, 235));
    p.setColor(QPalette::Button, QColor(55, 55, 58));
    p.setColor(QPalette::ButtonText, QColor(230, 230, 230));
    p.setColor(QPalette::Link, QColor(110, 180, 255));
    p.setColor(QPalette::Highlight, QColor(40, 110, 190));
    p.setColor(QPalette::HighlightedText, Qt::white);
    return p;
}

// The dark palette for one test, the usual one restored after it.
class DarkDesktop : public ::testing::Test {
protected:
    void SetUp() override {
        guiApp();
        saved_ = QApplication::palette();
        QApplication::setPalette(darkPalette());
    }
    void TearDown() override { QApplication::setPalette(saved_); }
    QPalette saved_;
};

int distance(QColor a, QColor b) {
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
}

// The pixels of image within area that are close to colour.
std::vector<QPoint> pixelsNear(const QImage& image, QColor colour, QRect area = {}) {
    if (area.isNull()) area = image.rect();
    std::vector<QPoint> found;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (image.rect().contains(x, y) && distance(image.pixelColor(x, y), colour) < 40) found.push_back({x, y});
    return found;
}

// The part of image that holds every pixel other than background (a null image when none does).
QImage ink(const QImage& image, QColor background) {
    QRect used;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y) != background) used |= QRect(x, y, 1, 1);
    return used.isNull() ? QImage() : image.copy(used);
}

// Letters without smoothing, on whole pixels: the same text drawn at two places gives the same
// pixels, so two drawings compare exactly.
QFont crispFont() {
    QFont f = QApplication::font();
    f.setPointSize(14);
    f.setStyleStrategy(QFont::NoAntialias);
    f.setHintingPreference(QFont::PreferFullHinting);
    return f;
}

// text as a window of the given direction draws a caption (mnemonics shown), cropped to its ink.
QImage drawnText(const QString& text, Qt::LayoutDirection direction) {
    QImage image(600, 40, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setLayoutDirection(direction);
    painter.setFont(crispFont());
    painter.setPen(Qt::black);
    painter.drawText(image.rect(), Qt::AlignLeft | Qt::AlignAbsolute | Qt::AlignVCenter | Qt::TextShowMnemonic, text);
    painter.end();
    return ink(image, Qt::white);
}

// A list entry as delegate draws it in a row width pixels wide of a list of the given direction
// (which cuts long texts at their end), cropped to its ink.
QImage drawnEntry(const QStyledItemDelegate& delegate, const QModelIndex& index, int width,
                  Qt::LayoutDirection direction) {
    QImage image(width, 30, QImage::Format_RGB32);
    image.fill(Qt::white);
    QStyleOptionViewItem option;
    option.rect = image.rect();
    option.palette.setColor(QPalette::Text, Qt::black);
    option.palette.setColor(QPalette::Base, Qt::white);
    option.direction = direction;
    option.textElideMode = Qt::ElideRight;
    option.font = crispFont();
    option.fontMetrics = QFontMetrics(option.font);
    QPainter painter(&image);
    painter.setLayoutDirection(direction);  // as a list's painter takes the list's
    delegate.paint(&painter, option, index);
    painter.end();
    return ink(image, Qt::white);
}

}  // namespace

// At 200 % every icon is drawn for the device's pixels, never a small bitmap enlarged.
TEST(Artwork, IconsAreDrawnAtTheDevicePixelRatio) {
    guiApp();
    const std::pair<const char*, QIcon> icons[] = {
        {"tray", corvada::trayIcon()}, {"app", corvada::appIcon()}, {"magnifier", corvada::magnifierIcon()}};
    for (const auto& [name, icon] : icons) {
        for (const int side : {16, 24, 48}) {
            for (const qreal dpr : {1.0, 2.0}) {
                const QPixmap pm = icon.pixmap(QSize(side, side), dpr);
                EXPECT_EQ(pm.size(), QSize(side, side) * dpr) << name << " " << side << " " << dpr;
                EXPECT_EQ(pm.devicePixelRatio(), dpr) << name << " " << side << " " << dpr;
            }
            // Full resolution: not the 1x picture with each pixel doubled.
            const QImage sharp = icon.pixmap(QSize(side, side), 2.0).toImage();
            const QImage doubled = sharp.scaled(side, side).scaled(side * 2, side * 2);
            EXPECT_NE(sharp.convertToFormat(QImage::Format_ARGB32), doubled.convertToFormat(QImage::Format_ARGB32))
                << name << " " << side;
            // Painted onto a 200 % surface (as a button draws it) it is the same full picture.
            QImage surface(side * 2, side * 2, QImage::Format_ARGB32_Premultiplied);
            surface.setDevicePixelRatio(2.0);
            surface.fill(Qt::transparent);
            QPainter painter(&surface);
            icon.paint(&painter, QRect(0, 0, side, side));
            painter.end();
            EXPECT_EQ(surface.convertToFormat(QImage::Format_ARGB32), sharp.convertToFormat(QImage::Format_ARGB32))
                << name << " " << side;
        }
    }
    const QPixmap logo = corvada::logoPixmap(243, 234, 2.0);
    EXPECT_EQ(logo.size(), QSize(486, 468));
    EXPECT_EQ(logo.devicePixelRatio(), 2.0);
    EXPECT_EQ(logo.deviceIndependentSize(), QSizeF(243, 234));
}

// Run a second time with QT_SCALE_FACTOR=2 (app_look_200_test): the windows then show the
// artwork at full resolution.
TEST(HighDpi, WindowsShowArtworkAtFullResolution) {
    guiApp();
    if (qApp->devicePixelRatio() != 2.0) GTEST_SKIP() << "only under QT_SCALE_FACTOR=2";
    AppFixture app;
    app.start();
    const QPixmap logo = app.about().Image1->pixmap();
    EXPECT_EQ(logo.devicePixelRatio(), 2.0);
    EXPECT_EQ(logo.size(), app.about().Image1->size() * 2);
    QToolButton* search = app.main().searchBtn;
    const QPixmap icon = search->icon().pixmap(search->iconSize(), search->devicePixelRatioF());
    EXPECT_EQ(icon.devicePixelRatio(), 2.0);
    EXPECT_EQ(icon.size(), search->iconSize() * 2);
    const QPixmap windowIcon = app.main().windowIcon().pixmap(QSize(32, 32), 2.0);
    EXPECT_EQ(windowIcon.size(), QSize(64, 64));
}

// At 200 % the offscreen screen's 800 x 800 pixels are 400 x 400, less than the main window's
// designed size: it opens inside the free area, title bar and all (the create and join forms
// scroll instead).
TEST(HighDpi, TheFirstWindowFitsTheScreen) {
    guiApp();
    if (qApp->devicePixelRatio() != 2.0) GTEST_SKIP() << "only under QT_SCALE_FACTOR=2";
    AppFixture app;
    app.start();
    TForm1& f = app.main();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
    const QRect area = f.screen()->availableGeometry();
    const QRect frame = f.frameGeometry();
    EXPECT_TRUE(area.contains(frame)) << frame.x() << "," << frame.y() << " " << frame.width() << "x"
                                      << frame.height() << " in " << area.width() << "x" << area.height();
}

// A document that sets no colour is written in the palette's text colour on its base; the
// colours a document sets itself are kept; links take the palette's link colour.
TEST_F(DarkDesktop, DocumentTextFollowsThePaletteAndKeepsItsOwnColours) {
    corvada::RichMemo memo;
    memo.resize(400, 200);
    memo.loadRtf("{\\rtf1{\\colortbl;\\red255\\green0\\blue0;}\\fs40 Plain words \\cf1 Red words\\cf0  "
                 "{\\field{\\*\\fldinst{HYPERLINK \"https://a.example\"}}{\\fldrslt Link}}\\par}");
    memo.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&memo));
    const QImage shot = memo.viewport()->grab().toImage();
    const auto rectOf = [&](int from, int to) {
        QTextCursor a(memo.document()), b(memo.document());
        a.setPosition(from);
        b.setPosition(to);
        const QRect r = memo.cursorRect(a).united(memo.cursorRect(b));
        const qreal dpr = shot.devicePixelRatio();  // the picture has the device's pixels
        return QRect((QPointF(r.topLeft()) * dpr).toPoint(), (QSizeF(r.size()) * dpr).toSize());
    };
    const QRect plain = rectOf(0, 11), red = rectOf(12, 21), link = rectOf(22, 26);
    const QPalette dark = darkPalette();
    EXPECT_EQ(shot.pixelColor(shot.width() - 5, shot.height() - 5), dark.color(QPalette::Base));
    EXPECT_FALSE(pixelsNear(shot, dark.color(QPalette::Text), plain).empty());
    EXPECT_TRUE(pixelsNear(shot, Qt::black, plain).empty());
    EXPECT_FALSE(pixelsNear(shot, QColor(255, 0, 0), red).empty());
    EXPECT_TRUE(pixelsNear(shot, dark.color(QPalette::Text), red).empty());
    EXPECT_FALSE(pixelsNear(shot, dark.color(QPalette::Link), link).empty());
    EXPECT_TRUE(pixelsNear(shot, QColor(0, 0, 255), link).empty());
}

// Link labels take the palette's link colour, and its window text colour without the link look.
TEST_F(DarkDesktop, LinkLabelsUseThePalettesLinkColour) {
    corvada::LinkLabel link(QStringLiteral("Refresh"));
    QFont big = link.font();
    big.setPointSize(20);
    link.setFont(big);
    const QImage linkShot = link.grab().toImage();
    EXPECT_FALSE(pixelsNear(linkShot, darkPalette().color(QPalette::Link)).empty());
    EXPECT_TRUE(pixelsNear(linkShot, QColor(0, 0, 255)).empty());
    link.setLinkLook(false);
    EXPECT_FALSE(pixelsNear(link.grab().toImage(), darkPalette().color(QPalette::WindowText)).empty());

    // The About window is light by design (its background is the highlighted text colour): its
    // links must not keep a dark desktop's pale link colour there.
    AppFixture app;
    app.start();
    const QPalette about = app.about().Label9->palette();
    EXPECT_GE(std::abs(about.color(QPalette::Link).lightness() - about.color(QPalette::Window).lightness()), 100);
}

// The delegates draw mirrored: the forum list's count of new posts at the entry's trailing end,
// a search result's title and snippet from its leading edge; both in the palette's text colour.
TEST_F(DarkDesktop, DelegatesDrawMirrored) {
    QStandardItemModel model;
    auto* forum = new QStandardItem(QString());
    forum->setData(12, corvada::ForumListDelegate::kNewPostsRole);
    auto* result = new QStandardItem(QStringLiteral("Seeds"));
    result->setData(QStringLiteral("okra"), SnippetDelegate::kSnippetRole);
    model.appendRow({forum, result});
    corvada::ForumListDelegate forumDelegate;
    SnippetDelegate snippetDelegate;
    const struct {
        const char* name;
        QStyledItemDelegate* delegate;
        int column;
        bool atTrailingEnd;
    } cases[] = {{"forum count", &forumDelegate, 0, true}, {"search result", &snippetDelegate, 1, false}};
    for (const auto& c : cases) {
        for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
            QImage image(300, 40, QImage::Format_RGB32);
            image.fill(darkPalette().color(QPalette::Base));
            QStyleOptionViewItem option;
            option.rect = image.rect();
            option.palette = darkPalette();
            option.direction = direction;
            option.font.setPointSize(12);
            QPainter painter(&image);
            c.delegate->paint(&painter, option, model.index(0, c.column));
            painter.end();
            const auto text = pixelsNear(image, darkPalette().color(QPalette::Text));
            ASSERT_FALSE(text.empty()) << c.name << " " << direction;
            const bool atRight = c.atTrailingEnd == (direction == Qt::LeftToRight);
            for (const QPoint& p : text) {
                EXPECT_EQ(p.x() > 150, atRight) << c.name << " " << direction << " " << p.x();
                if (HasFailure()) break;
            }
        }
    }
}

// A search match is marked yellow whatever the palette; its letters stay dark on it, on a dark
// desktop too.
TEST_F(DarkDesktop, SearchMatchesStayReadable) {
    QStandardItemModel model;
    auto* result = new QStandardItem(QStringLiteral("Seeds"));
    result->setData(corvada::snippetHtml("sow \x01okra\x02 now"), SnippetDelegate::kSnippetRole);
    model.appendRow(result);
    QImage image(300, 60, QImage::Format_RGB32);
    image.fill(darkPalette().color(QPalette::Base));
    QStyleOptionViewItem option;
    option.rect = image.rect();
    option.palette = darkPalette();
    option.font.setPointSize(14);
    QPainter painter(&image);
    SnippetDelegate().paint(&painter, option, model.index(0, 0));
    painter.end();
    const auto mark = pixelsNear(image, QColor(0xff, 0xe4, 0x5c));
    ASSERT_FALSE(mark.empty());
    QRect marked;
    for (const QPoint& p : mark) marked |= QRect(p, QSize(1, 1));
    EXPECT_FALSE(pixelsNear(image, Qt::black, marked).empty());
    EXPECT_TRUE(pixelsNear(image, darkPalette().color(QPalette::Text), marked).empty());
}

// Under a right-to-left language the window mirrors: the lists sit at the right of the document
// they belong to, and the bars between them drag the mirrored way.
TEST(RightToLeft, MainWindowMirrors) {
    struct Restore {
        ~Restore() { QApplication::setLayoutDirection(Qt::LeftToRight); }
    } restore;
    for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
        QApplication::setLayoutDirection(direction);
        AppFixture app;
        app.start();
        TForm1& f = app.main();
        f.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
        const bool rtl = direction == Qt::RightToLeft;
        const auto centreX = [&](QWidget* w) { return w->mapTo(&f, w->rect().center()).x(); };

        f.PageControl1->setCurrentWidget(f.TabSheet2);
        QCoreApplication::processEvents();
        EXPECT_EQ(centreX(f.joinedForumList) > centreX(f.forumDesc), rtl) << direction;

        f.PageControl1->setCurrentWidget(f.currWorkTab);
        QCoreApplication::processEvents();
        QWidget* lists = f.findChild<QWidget*>("ListsPanel");
        ASSERT_NE(lists, nullptr);
        f.postsList->show();  // as in Posts mode
        QCoreApplication::processEvents();
        EXPECT_EQ(centreX(f.postsList) > centreX(f.currentPost), rtl) << direction;
        EXPECT_EQ(centreX(f.postsList) > f.width() / 2, rtl) << direction;

        // Dragging the bar towards the document widens the lists.
        const int before = lists->width();
        QWidget* bar = f.Splitter2;
        const QPoint start = bar->rect().center();
        const QPoint end = start + QPoint(rtl ? -30 : 30, 0);
        const auto send = [&](QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
            QMouseEvent e(type, at, bar->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
            QCoreApplication::sendEvent(bar, &e);
        };
        send(QEvent::MouseButtonPress, start, Qt::LeftButton);
        send(QEvent::MouseMove, end, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, end, Qt::NoButton);
        EXPECT_EQ(lists->width(), before + 30) << direction;
    }
}

// Under a right-to-left language without its own translation the texts are English: they keep
// their own direction. "Post!" is not shown as "!Post", a count as "new 34", and a long title is
// cut at its own end. Each is drawn the right-to-left way and compared with the English window.
TEST(RightToLeft, EnglishTextsReadAsWritten) {
    struct Restore {
        ~Restore() { QApplication::setLayoutDirection(Qt::LeftToRight); }
    } restore;
    QApplication::setLayoutDirection(Qt::RightToLeft);
    AppFixture app;
    app.start();
    const struct {
        QString shown, written;
    } captions[] = {{app.main().sendPostBtn->text(), QStringLiteral("P&ost!")},
                    {app.main().createForumBtn->text(), QStringLiteral("One final step to c&reate a forum!")},
                    {app.description().Button1->text(), QStringLiteral("C&reate!")}};
    for (const auto& c : captions)
        EXPECT_EQ(drawnText(c.shown, Qt::RightToLeft), drawnText(c.written, Qt::LeftToRight)) << c.written.toStdString();

    QStandardItemModel model;
    auto* counted = new QStandardItem(QString());
    counted->setData(34, corvada::ForumListDelegate::kNewPostsRole);
    auto* longTitle = new QStandardItem(QStringLiteral("Minutes of the annual general meeting of the society"));
    model.appendRow({counted, longTitle});
    corvada::ForumListDelegate forums;
    corvada::OwnDirectionDelegate titles;
    ASSERT_GT(QFontMetrics(crispFont()).horizontalAdvance(longTitle->text()), 200);  // it is cut
    const struct {
        const char* name;
        const QStyledItemDelegate& delegate;
        QModelIndex index;
    } entries[] = {{"count of new posts", forums, model.index(0, 0)}, {"long title", titles, model.index(0, 1)}};
    for (const auto& e : entries) {
        const QImage leftToRight = drawnEntry(e.delegate, e.index, 200, Qt::LeftToRight);
        ASSERT_FALSE(leftToRight.isNull()) << e.name;
        EXPECT_EQ(drawnEntry(e.delegate, e.index, 200, Qt::RightToLeft), leftToRight) << e.name;
    }
    // The window's lists of titles draw their entries that way.
    for (QAbstractItemView* list : std::initializer_list<QAbstractItemView*>{
             app.main().postsList, app.main().draftsList, app.main().tagsList, app.main().joinedForumList})
        EXPECT_NE(dynamic_cast<corvada::OwnDirectionDelegate*>(list->itemDelegate()), nullptr)
            << list->objectName().toStdString();
    // No hint sends the member to a side, which the mirrored window swaps.
    for (const QWidget* w : app.main().findChildren<QWidget*>())
        for (const char* side : {"on the left", "on the right"})
            EXPECT_FALSE(w->toolTip().contains(QLatin1String(side))) << w->objectName().toStdString();
}

// The forum list draws a forum's name and its marker ("34 new, not refreshed") side by side at a
// large font, in English and German, left to right and mirrored: where the marker is drawn the
// entry shows the marker alone, and the name is cut before it.
TEST(ForumList, NameAndMarkerNeverOverlapAtALargeFont) {
    guiApp();
    QFont large = QApplication::font();
    large.setPixelSize(30);
    const QString name = QStringLiteral("GardenersOfKeralaAndTheirFriends2024");
    corvada::ForumListDelegate delegate;
    for (const char* language : {"en", "de"}) {
        corvada::installTranslations(language);
        ASSERT_EQ(corvada::ForumListDelegate::countText(2), language == std::string("de") ? "2 neu" : "2 new");
        for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
            auto draw = [&](const QString& text) {
                QStandardItemModel model;
                auto* item = new QStandardItem(text);
                item->setData(34, corvada::ForumListDelegate::kNewPostsRole);
                item->setData(QStringLiteral("no answer"), corvada::ForumListDelegate::kRefreshFailedRole);
                model.appendRow(item);
                QImage image(500, 48, QImage::Format_RGB32);
                image.fill(Qt::white);
                QStyleOptionViewItem option;
                option.rect = image.rect();
                option.direction = direction;
                option.font = large;
                option.fontMetrics = QFontMetrics(large);
                QPainter painter(&image);
                delegate.paint(&painter, option, model.index(0, 0));
                return image;
            };
            const QImage both = draw(name);
            const QImage markerOnly = draw(QString());
            // The marker's columns: those the marker alone inks.
            int first = markerOnly.width(), last = -1;
            for (int x = 0; x < markerOnly.width(); ++x)
                for (int y = 0; y < markerOnly.height(); ++y)
                    if (markerOnly.pixel(x, y) != qRgb(255, 255, 255)) {
                        first = std::min(first, x);
                        last = std::max(last, x);
                    }
            ASSERT_LT(first, last) << language;
            int differing = 0, nameInked = 0;
            for (int x = 0; x < both.width(); ++x)
                for (int y = 0; y < both.height(); ++y) {
                    const bool inMarker = x >= first - 2 && x <= last + 2;
                    if (inMarker && both.pixel(x, y) != markerOnly.pixel(x, y)) ++differing;
                    if (!inMarker && both.pixel(x, y) != qRgb(255, 255, 255)) ++nameInked;
                }
            EXPECT_EQ(differing, 0) << language << " " << direction;
            EXPECT_GT(nameInked, 0) << language << " " << direction;  // some of the name shows
        }
    }
    corvada::installTranslations("en");
}
