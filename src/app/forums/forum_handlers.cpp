// Window handlers of the forum subsystem (creating, joining, listing, opening and controlling
// forums) on the main window: their connections, the forum list and the "Control forum" rule.
#include <QApplication>
#include <QEvent>
#include <QFile>
#include <QMouseEvent>

#include <functional>
#include <utility>

#include "app/corvadaMain.h"
#include "app/corvadaapplication.h"
#include "forums/forumfolder.h"
#include "forums/forumselection.h"
#include "storage/programfolder.h"

using corvada::guarded;

namespace {

// Reports double clicks on a widget that has no signal for them (a one-line edit).
class DoubleClickFilter : public QObject {
public:
    DoubleClickFilter(QObject* parent, std::function<void()> onDoubleClick)
        : QObject(parent), onDoubleClick_(std::move(onDoubleClick)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (e->type() == QEvent::MouseButtonDblClick &&
            static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton)
            onDoubleClick_();
        return QObject::eventFilter(watched, e);
    }

private:
    std::function<void()> onDoubleClick_;
};

bool isInside(const QWidget* w, const QWidget* page) {
    return w && (w == page || page->isAncestorOf(w));
}

}  // namespace

void TForm1::connectForumHandlers() {
    connect(createForumBtn, &QPushButton::clicked, this, guarded([this] { createForumBtnClick(); }));
    connect(joinForumBtn, &QPushButton::clicked, this, guarded([this] { joinForumBtnClick(); }));
    connect(joinedForumList, &QListWidget::itemClicked, this,
            guarded([this] { joinedForumListClick(); }));
    connect(joinedForumList, &QListWidget::itemDoubleClicked, this,
            guarded([this] { joinedForumListDblClick(); }));
    connect(Label16, &corvada::LinkLabel::clicked, this, guarded([this] { Label16Click(); }));
    connect(PageControl1, &QTabWidget::currentChanged, this, guarded([this] {
                // Showing the "Forums" tab moves the user into it.
                if (PageControl1->currentWidget() == TabSheet2) TabSheet2Enter();
                PageControl1Change();
            }));
    // The focus entering the "Forums" tab from elsewhere in this window (a message box or
    // another window handing the focus back does not count).
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
        if (!old || old->window() != this || isInside(old, TabSheet2)) return;
        if (isInside(now, TabSheet2)) corvada::runHandler([this] { TabSheet2Enter(); });
    });
    connect(controlForumbtn, &QPushButton::clicked, this,
            guarded([this] { controlForumbtnClick(); }));
    connect(addQuibsLabel, &corvada::LinkLabel::clicked, this,
            guarded([this] { extraQuibsDblClick(); }));
    extraQuibs->installEventFilter(new DoubleClickFilter(
        this, [this] { corvada::runHandler([this] { extraQuibsDblClick(); }); }));
}

void TForm1::refreshForumList() {
    joinedForumList->clear();
    for (const std::string& name : corvada::listForums(session().programFolder))
        joinedForumList->addItem(QString::fromStdString(name));
}

void TForm1::updateControlForumButton() {
    const auto id = corvada::selectedText(joinedForumList);
    if (PageControl1->currentWidget() != TabSheet2 || !id) {
        controlForumbtn->hide();
        return;
    }
    controlForumbtn->setVisible(corvada::isCreatorFolder(corvada::forumFolder(session().programFolder, *id)));
}

void TForm1::PageControl1Change() { updateControlForumButton(); }

// Rebuilding the list drops the selection, and the "Control forum" button follows it. The view
// follows it too: with no forum selected, the description of the last one would pass for the
// selection's, so the welcome document takes its place, as at start-up.
void TForm1::TabSheet2Enter() {
    refreshForumList();
    updateControlForumButton();
    QFile welcome(
        QString::fromStdString(corvada::ProgramFolder(session().programFolder).welcomeDocument()));
    if (welcome.open(QIODevice::ReadOnly))
        forumDesc->loadRtf(welcome.readAll());
    else
        forumDesc->clear();
}
