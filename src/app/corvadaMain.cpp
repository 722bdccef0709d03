#include "app/corvadaMain.h"
#include "app/backgroundrefresher.h"
#include "app/notifier.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QEvent>

#include "app/busycursor.h"
#include "app/corvadaapplication.h"
#include "app/drafts/draftscontroller.h"
#include "app/forums/forumscontroller.h"
#include "app/posts/postscontroller.h"
#include "app/startupevent.h"
#include "search/searchservice.h"

TForm1* Form1 = nullptr;

TForm1::TForm1(QWidget* parent) : QWidget(parent) {
    Form1 = this;
    corvada::installBusyCursorHooks();
    buildLayout();
    buildControllers();
    createTrayIcon();
    connectShellHandlers();
    forums_->connectHandlers(this);
    posts_->connectHandlers(this);
    drafts_->connectHandlers(this);
    connect(searchBtn, &QToolButton::clicked, this, corvada::guarded([this] { searchBtnClick(); }));
    installKeyboard();
    corvada::runHandler([this] { FormCreate(); });
}

TForm1::~TForm1() {
    refresher_.reset();  // stops a round under way before anything it reports to goes
    FormDestroy();
    // The controllers are deleted before the components: the focus leaving a component as it is
    // deleted must not reach a controller's focus handler any more.
    disconnect(qApp, nullptr, this, nullptr);
    if (Form1 == this) Form1 = nullptr;
}

QString TForm1::tabCaption(QWidget* page) const {
    return PageControl1->tabText(PageControl1->indexOf(page));
}

void TForm1::setTabCaption(QWidget* page, const QString& caption) {
    PageControl1->setTabText(PageControl1->indexOf(page), caption);
}

bool TForm1::event(QEvent* e) {
    if (e->type() == corvada::kDeferredStartupEvent) {
        corvada::runHandler([this] { deferredStartupStep(); });
        return true;
    }
    return QWidget::event(e);
}

void TForm1::changeEvent(QEvent* e) {
    QWidget::changeEvent(e);
    if (e->type() == QEvent::WindowStateChange && !hidingFromTray_)
        corvada::runHandler([this] { FormWindowStateChange(); });
}

void TForm1::closeEvent(QCloseEvent* e) {
    // Closing the main window ends the program, even while the search window is open.
    e->accept();
    QCoreApplication::quit();
}

bool TForm1::eventFilter(QObject* watched, QEvent* e) {
    if (watched == TabSheet1 && e->type() == QEvent::Resize)
        corvada::runHandler([this] { TabSheet1Resize(); });
    return QWidget::eventFilter(watched, e);
}
