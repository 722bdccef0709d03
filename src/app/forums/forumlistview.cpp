/*
 * A single-selection, non-editable list showing a JoinedForumsModel, which the view creates and
 * owns. Each row's display text is a forum id, which the accessors read back. Every accessor
 * returns an empty or invalid result while no model is set.
 */
#include "app/forums/forumlistview.h"

#include <QItemSelectionModel>

#include "app/forums/joinedforumsmodel.h"

namespace corvada {

ForumListView::ForumListView(QWidget* parent) : QListView(parent) {
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Rows are as high as the font needs, whatever it is: no fixed height to overflow.
    setUniformItemSizes(false);
}

void ForumListView::setForums(JoinedForums& joined) {
    // The model is detached before it is deleted, so the view never holds a deleted model. It is
    // parented to the view, so it is also deleted along with the view.
    if (forums_) {
        setModel(nullptr);
        delete forums_;
    }
    auto* model = new JoinedForumsModel(joined, this);
    setModel(model);
    forums_ = model;
}

int ForumListView::count() const { return forums_ ? forums_->rowCount() : 0; }

QString ForumListView::forumAt(int row) const {
    return forums_ ? forums_->index(row).data(Qt::DisplayRole).toString() : QString();
}

QModelIndex ForumListView::indexOf(const QString& forumId) const {
    return forums_ ? forums_->indexOf(forumId) : QModelIndex();
}

bool ForumListView::selectForum(const QString& forumId) {
    const QModelIndex at = indexOf(forumId);
    if (!at.isValid()) return false;
    // ClearAndSelect drops any other selection, and the entry also becomes the current index.
    selectionModel()->setCurrentIndex(at, QItemSelectionModel::ClearAndSelect);
    return true;
}

std::optional<std::string> ForumListView::selectedForum() const {
    if (!selectionModel()) return std::nullopt;
    const QModelIndexList selected = selectionModel()->selectedIndexes();
    if (selected.isEmpty()) return std::nullopt;
    // In single selection, the first selected index is the only one.
    return selected.first().data(Qt::DisplayRole).toString().toStdString();
}

}  // namespace corvada
