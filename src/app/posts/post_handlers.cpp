// Wiring of the posts subsystem's handlers on the main window.
#include "app/corvadaMain.h"

#include <QKeyEvent>
#include <QMouseEvent>

#include "app/corvadaapplication.h"

using namespace corvada;

namespace {

// Mouse and key events of the two lists that their signals do not report: a press on the posts
// list (seen before the list changes its selection), a key that moves the focused post, and a
// button released over the tags list.
class PostsListsWatcher : public QObject {
public:
    explicit PostsListsWatcher(TForm1* form) : QObject(form), form_(form) {}

protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (watched == form_->postsList->viewport() && e->type() == QEvent::MouseButtonPress)
            runHandler([this] { form_->postsListMouseDown(); });
        else if (watched == form_->postsList && e->type() == QEvent::KeyRelease &&
                 movesFocus(static_cast<QKeyEvent*>(e)->key()))
            runHandler([this] { form_->postsListClick(); });
        else if (watched == form_->tagsList->viewport() && e->type() == QEvent::MouseButtonRelease) {
            const Qt::MouseButton button = static_cast<QMouseEvent*>(e)->button();
            runHandler([this, button] { form_->tagsListMouseUp(button); });
        }
        return QObject::eventFilter(watched, e);
    }

private:
    static bool movesFocus(int key) {
        switch (key) {
            case Qt::Key_Up: case Qt::Key_Down: case Qt::Key_PageUp: case Qt::Key_PageDown:
            case Qt::Key_Home: case Qt::Key_End:
                return true;
            default:
                return false;
        }
    }

    TForm1* form_;
};

}  // namespace

void TForm1::connectPostHandlers() {
    // The tags list keeps its own order (ignoring letter case), which Qt's sorting would not.
    tagsList->setSortingEnabled(false);
    // All entries are one line high: lets a list of many thousand posts lay out at once.
    postsList->setUniformItemSizes(true);

    auto* watcher = new PostsListsWatcher(this);
    postsList->viewport()->installEventFilter(watcher);
    postsList->installEventFilter(watcher);
    tagsList->viewport()->installEventFilter(watcher);

    connect(RefreshLabel, &LinkLabel::clicked, this, guarded([this] { RefreshLabelClick(); }));
    connect(postsList, &QListWidget::itemClicked, this, guarded([this] { postsListClick(); }));
    connect(postsList, &QListWidget::itemDoubleClicked, this,
            guarded([this] { postsListDblClick(); }));
    // clicked() is the user's click only: setting the box while showing a post copies no marks.
    connect(ignoreUserChkbox, &QCheckBox::clicked, this, guarded([this] { ignoreUserChkboxClick(); }));
    connect(authorLabel, &LinkLabel::doubleClicked, this, guarded([this] { authorLabelClick(); }));
    connect(newTagBtn, &QPushButton::clicked, this, guarded([this] { newTagBtnClick(); }));
    connect(tagsLabel, &LinkLabel::clicked, this, guarded([this] { tagsLabelClick(); }));
    connect(tagsList, &QListWidget::itemDoubleClicked, this, guarded([this] { tagsListDblClick(); }));
    connect(sendPostBtn, &QPushButton::clicked, this, guarded([this] { sendPostBtnClick(); }));
}
