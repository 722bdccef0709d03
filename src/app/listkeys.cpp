#include "app/listkeys.h"

#include <QAbstractItemView>
#include <QItemSelectionModel>
#include <QKeyEvent>

#include "app/corvadaapplication.h"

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
    const QModelIndex current = list->currentIndex();
    if (current.isValid() && list->selectionModel() && !list->selectionModel()->isSelected(current))
        list->selectionModel()->select(current, QItemSelectionModel::ClearAndSelect);
}

class ListKeys : public QObject {
public:
    ListKeys(QAbstractItemView* list, std::function<void()> onMove, std::function<void()> onEnter)
        : QObject(list), onMove_(std::move(onMove)), onEnter_(std::move(onEnter)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (e->type() != QEvent::KeyPress && e->type() != QEvent::KeyRelease)
            return QObject::eventFilter(watched, e);
        const auto* key = static_cast<QKeyEvent*>(e);
        const bool plain = (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        if (e->type() == QEvent::KeyPress && enter && plain && onEnter_) {
            selectCurrent(static_cast<QAbstractItemView*>(parent()));
            runHandler(onEnter_);
            return true;
        }
        if (e->type() == QEvent::KeyRelease && movesListFocus(key->key()) && onMove_) runHandler(onMove_);
        return QObject::eventFilter(watched, e);
    }

private:
    std::function<void()> onMove_, onEnter_;
};

}  // namespace

void driveListByKeys(QAbstractItemView* list, std::function<void()> onMove,
                     std::function<void()> onEnter) {
    list->installEventFilter(new ListKeys(list, std::move(onMove), std::move(onEnter)));
}

}  // namespace corvada
