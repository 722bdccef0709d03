#pragma once
#include <QAbstractTableModel>
#include <QDateTime>
#include <QFont>

#include <functional>

#include "posts/forumposts.h"

namespace corvada {

// The open forum's listed posts as a Qt table model: one row per listed post, in index order,
// with its title, author and date. An ignored post is greyed and struck through, a new one bold
// and marked; a kept post (its document on this computer) is marked too. Every state is also a
// role and part of the text a screen reader is given. Listed as conversations, a thread's first
// row with replies also says how many there are, how many are new and when the latest came, and
// it is bold while any is new.
class PostsListModel : public QAbstractTableModel {
public:
    enum Column { kTitleColumn, kAuthorColumn, kDateColumn, kColumnCount };
    static constexpr int kIgnoredRole = Qt::UserRole + 1;
    static constexpr int kNewRole = Qt::UserRole + 2;
    static constexpr int kCidRole = Qt::UserRole + 3;
    static constexpr int kKeptRole = Qt::UserRole + 4;
    // What a column sorts by: the title or author text, the date's seconds.
    static constexpr int kSortRole = Qt::UserRole + 5;
    // Conversations: whether the list shows them, a row's depth, the row its thread starts at,
    // the seconds of the thread's latest post, whether the row's post has replies and whether
    // they are collapsed.
    static constexpr int kThreadedRole = Qt::UserRole + 6;
    static constexpr int kDepthRole = Qt::UserRole + 7;
    static constexpr int kHeadRowRole = Qt::UserRole + 8;
    static constexpr int kThreadLastRole = Qt::UserRole + 9;
    static constexpr int kHasRepliesRole = Qt::UserRole + 10;
    static constexpr int kCollapsedRole = Qt::UserRole + 11;

    PostsListModel(ForumPosts& posts, QObject* parent);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // The font rows are drawn with, for the bold and struck-through variants.
    void setBaseFont(const QFont& font) { baseFont_ = font; }
    // Whether a post's document is kept on this computer (none: never).
    void setKeptCheck(std::function<bool(const TMyRec&)> kept) { kept_ = std::move(kept); }
    // The clock recent dates are counted back from (the local wall clock by default).
    void setClock(std::function<QDateTime()> now) { now_ = std::move(now); }

    // Runs change on the posts (a load, a filter, a tail). Whatever points at a row (the view's
    // selection and current row) follows its post by content id, or lets go of a post no longer
    // listed.
    void change(const std::function<void()>& change);
    // Tells the view that these rows look different (a mark changed).
    void rowsChanged(const std::vector<int>& rows);
    void allRowsChanged();
    // The dates of recent posts read again against the clock ("5 minutes ago" grows older).
    void datesChanged();

private:
    // The title with what a thread's first row says of its replies.
    QString titleText(int row, const TMyRec& rec) const;
    qint64 seconds(const TMyRec& rec) const;
    bool isKept(const TMyRec& rec) const { return kept_ && kept_(rec); }

    ForumPosts& posts_;
    QFont baseFont_;
    std::function<bool(const TMyRec&)> kept_;
    std::function<QDateTime()> now_;
};

}  // namespace corvada
