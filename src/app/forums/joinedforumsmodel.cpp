/*
 * Presents the joined forums as a flat Qt list model, one row per forum. The constructor registers
 * the model as the JoinedForums observer. JoinedForums then calls the private hooks around each
 * change, so rows are inserted, removed or refreshed one at a time between Qt's begin and end
 * calls. If the watched list is destroyed first, watchedGone resets the model and nulls joined_.
 * After that rowCount is zero and indexOf is invalid, and the destructor skips unregistering.
 */
#include "app/forums/joinedforumsmodel.h"

#include <QCoreApplication>

#include "app/forums/forumlistdelegate.h"

namespace corvada {

JoinedForumsModel::JoinedForumsModel(JoinedForums& joined, QObject* parent)
    : QAbstractListModel(parent), joined_(&joined) {
    joined_->setObserver(this);
}

JoinedForumsModel::~JoinedForumsModel() {
    if (joined_) joined_->setObserver(nullptr);
}

int JoinedForumsModel::rowCount(const QModelIndex& parent) const {
    // The list is flat, so any valid parent has no children. A null joined_ also gives zero rows.
    return parent.isValid() || !joined_ ? 0 : static_cast<int>(joined_->forums().size());
}

QVariant JoinedForumsModel::data(const QModelIndex& index, int role) const {
    // This check also covers a null joined_, because rowCount then returns 0 and every row fails
    // the bound.
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const JoinedForum& forum = joined_->forums()[static_cast<std::size_t>(index.row())];
    const QString id = QString::fromStdString(forum.id);
    const QString error = QString::fromStdString(forum.refreshError);
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return id;
    case ForumListDelegate::kNewPostsRole:
        return forum.newPosts;
    case ForumListDelegate::kRefreshFailedRole:
        return error;
    case Qt::ToolTipRole:
        // An empty refreshError means the last refresh succeeded, so no tooltip is shown.
        if (error.isEmpty()) return {};
        return QCoreApplication::translate("ForumsController", "Could not refresh this forum: %1").arg(error);
    case Qt::AccessibleTextRole: {
        // What the delegate draws beside the name, said after it.
        const QString marker = ForumListDelegate::markerText(forum.newPosts, !error.isEmpty());
        return marker.isEmpty() ? id : id + QStringLiteral(", ") + marker;
    }
    default:
        return {};
    }
}

// Scans linearly and returns the first row whose id matches exactly, byte for byte.
QModelIndex JoinedForumsModel::indexOf(const QString& forumId) const {
    const std::string id = forumId.toStdString();
    if (!joined_) return {};
    const auto& forums = joined_->forums();
    for (std::size_t row = 0; row < forums.size(); ++row)
        if (forums[row].id == id) return index(static_cast<int>(row));
    return {};
}

// Each begin call must come before JoinedForums changes its vector, and the matching end call
// after. Views then see the row count change in step with the data.
void JoinedForumsModel::aboutToInsert(int row) { beginInsertRows({}, row, row); }
void JoinedForumsModel::inserted() { endInsertRows(); }
void JoinedForumsModel::aboutToRemove(int row) { beginRemoveRows({}, row, row); }
void JoinedForumsModel::removed() { endRemoveRows(); }
void JoinedForumsModel::watchedGone() {
    beginResetModel();
    joined_ = nullptr;
    endResetModel();
}

// Signals the whole row for every role, so counts, errors and the accessible text all repaint
// together.
void JoinedForumsModel::rowChanged(int row) {
    const QModelIndex at = index(row);
    emit dataChanged(at, at);
}

}  // namespace corvada
