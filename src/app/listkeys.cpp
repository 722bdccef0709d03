/*
 * Adds keyboard handling to item views through event filters parented to the view, so each filter
 * is destroyed with its view. ListKeys consumes a plain Enter or Return press after selecting the
 * focused entry and running onEnter. It runs onMove on the release of a focus-moving key, after
 * the view has already handled the press. MenuKeys watches both the view and its viewport. It
 * consumes the Menu key or the key bound to listMenuAction, and swallows the keyboard context-menu
 * event that can follow.
 */
#include "app/listkeys.h"

#include <QAbstractItemView>
#include <QItemSelectionModel>
#include <QContextMenuEvent>
#include <QKeyEvent>

#include "app/corvadaapplication.h"
#include "app/shortcuts.h"

namespace corvada {

bool movesListFocus(int key) {
    switch (key) {
        case Qt::Key_Up: case Qt::Key_Down: case Qt::Key_PageUp: case Qt::Key_PageDown:
        case Qt::Key_Home: case Qt::Key_End:
            return true;
        default:
            return false;
    }
}

namespace {

// Tab into a list gives it a focused entry without selecting it; Enter acts on the entry the
// user sees focused, as a double click would on the entry it selects.
void selectCurrent(QAbstractItemView* list) {
    // Acts only when there is a current entry and a selection model and the entry is not yet
    // selected. ClearAndSelect drops any other selection, so onEnter sees just the focused entry.
    const QModelIndex current = list->currentIndex();
    if (current.isValid() && list->selectionModel() && !list->selectionModel()->isSelected(current))
        list->selectionModel()->select(current, QItemSelectionModel::ClearAndSelect);
}

class ListKeys : public QObject {
public:
    // The filter's parent is the view it filters, and eventFilter relies on this when it casts
    // parent() to select the current entry.
    ListKeys(QAbstractItemView* list, std::function<void()> onMove, std::function<void()> onEnter)
        : QObject(list), onMove_(std::move(onMove)), onEnter_(std::move(onEnter)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (e->type() != QEvent::KeyPress && e->type() != QEvent::KeyRelease)
            return QObject::eventFilter(watched, e);
        const auto* key = static_cast<QKeyEvent*>(e);
        // The keypad modifier is ignored, so keypad Enter counts as plain; any other modifier lets
        // the key through to the view.
        const bool plain = (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        // With an empty onEnter, Enter is not consumed and reaches the view as usual.
        if (e->type() == QEvent::KeyPress && enter && plain && onEnter_) {
            selectCurrent(static_cast<QAbstractItemView*>(parent()));
            runHandler(onEnter_);
            // Returning true keeps the view from also handling Enter.
            return true;
        }
        // This runs on the release, because by then the view has moved its current index on the
        // press. The event is still passed on.
        if (e->type() == QEvent::KeyRelease && movesListFocus(key->key()) && onMove_) runHandler(onMove_);
        return QObject::eventFilter(watched, e);
    }

private:
    std::function<void()> onMove_, onEnter_;
};

class MenuKeys : public QObject {
public:
    MenuKeys(QObject* parent, std::function<void()> onMenu) : QObject(parent), onMenu_(std::move(onMenu)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (e->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(e);
            const bool menuKey = key->key() == Qt::Key_Menu && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
            if (menuKey || isShortcutKey("listMenuAction", *key)) {
                runHandler(onMenu_);
                return true;
            }
        }
        // Some desktops follow the Menu key with a menu event of their own: already answered.
        if (e->type() == QEvent::ContextMenu &&
            static_cast<QContextMenuEvent*>(e)->reason() == QContextMenuEvent::Keyboard)
            return true;
        return QObject::eventFilter(watched, e);
    }

private:
    std::function<void()> onMenu_;
};

}  // namespace

void openMenuByKeys(QAbstractItemView* list, std::function<void()> onMenu) {
    // One filter instance serves both the view and its viewport, so the menu event is caught
    // whichever of the two receives it.
    auto* filter = new MenuKeys(list, std::move(onMenu));
    list->installEventFilter(filter);
    list->viewport()->installEventFilter(filter);
}

void driveListByKeys(QAbstractItemView* list, std::function<void()> onMove,
                     std::function<void()> onEnter) {
    // The filter is created with the list as its parent, which ties its lifetime to the list and
    // lets it find the list again through parent().
    list->installEventFilter(new ListKeys(list, std::move(onMove), std::move(onEnter)));
}

}  // namespace corvada
