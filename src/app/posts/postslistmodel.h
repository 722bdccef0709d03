#pragma once
#include <QAbstractListModel>
#include <QFont>

#include <functional>

#include "posts/forumposts.h"

namespace corvada {

// The open forum's listed posts as a Qt list model: one row per listed post, its title as the
// display text. An ignored post is greyed and struck through, a new one bold; both states are
// also roles and part of the text a screen reader is given.
class PostsListModel : public QAbstractListModel {
public:
    static constexpr int kIgnoredRole = Qt::UserRole + 1;
    static constexpr int kNewRole = Qt::UserRole + 2;
    static constexpr int kCidRole = Qt::UserRole + 3;

    PostsListModel(ForumPosts& posts, QObject* parent);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    // The font rows are drawn with, for the bold and struck-through variants.
    void setBaseFont(const QFont& font) { baseFont_ = font; }

    // Runs change on the posts (a load, a filter, a tail). Whatever points at a row (the view's
    // selection and current row) follows its post by content id, or lets go of a post no longer
    // listed.
    void change(const std::function<void()>& change);
    // Tells the view that these rows look different (a mark changed).
    void rowsChanged(const std::vector<int>& rows);
    void allRowsChanged();

private:
    ForumPosts& posts_;
    QFont baseFont_;
};

}  // namespace corvada
