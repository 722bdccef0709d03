#include "app/posts/postslistmodel.h"

#include <QCoreApplication>
#include <QBrush>
#include <QColor>

#include <string>
#include <utility>
#include <vector>

namespace corvada {

PostsListModel::PostsListModel(ForumPosts& posts, QObject* parent)
    : QAbstractListModel(parent), posts_(posts) {}

int PostsListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : posts_.rowCount();
}

QVariant PostsListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= posts_.rowCount()) return {};
    const TMyRec& rec = posts_.at(index.row());
    switch (role) {
        case Qt::DisplayRole:
        case Qt::EditRole:
            // Made into display text only when asked for: many thousand titles are held once.
            return QString::fromStdString(rec.title);
        case Qt::AccessibleTextRole: {
            QString text = QString::fromStdString(rec.title);
            if (rec.isNew) text += QCoreApplication::translate("PostsListModel", ", new");
            if (rec.ignored) text += QCoreApplication::translate("PostsListModel", ", ignored");
            return text;
        }
        case Qt::ForegroundRole:
            return rec.ignored ? QVariant(QBrush(QColor(Qt::gray))) : QVariant();
        case Qt::FontRole: {
            if (!rec.ignored && !rec.isNew) return {};
            QFont font = baseFont_;
            font.setStrikeOut(rec.ignored);
            font.setBold(rec.isNew);
            return font;
        }
        case kIgnoredRole:
            return rec.ignored;
        case kNewRole:
            return rec.isNew;
        case kCidRole:
            return QString::fromStdString(rec.cid);
        default:
            return {};
    }
}

void PostsListModel::change(const std::function<void()>& change) {
    emit layoutAboutToBeChanged();
    const QModelIndexList pointing = persistentIndexList();
    std::vector<std::pair<size_t, std::string>> posts;
    posts.reserve(size_t(pointing.size()));
    for (const QModelIndex& index : pointing) {
        const size_t pos = posts_.postOfRow(index.row());
        posts.emplace_back(pos, posts_.posts()[pos].cid);
    }
    change();
    QModelIndexList moved;
    moved.reserve(pointing.size());
    for (const auto& [pos, cid] : posts) {
        const int row = posts_.rowOfPost(pos, cid);
        moved.push_back(row < 0 ? QModelIndex() : createIndex(row, 0));
    }
    changePersistentIndexList(pointing, moved);
    emit layoutChanged();
}

void PostsListModel::rowsChanged(const std::vector<int>& rows) {
    for (int row : rows) emit dataChanged(index(row), index(row));
}

void PostsListModel::allRowsChanged() {
    if (posts_.rowCount() > 0) emit dataChanged(index(0), index(posts_.rowCount() - 1));
}

}  // namespace corvada
