#pragma once
#include <QFont>
#include <QRect>
#include <QString>

#include "app/textdirection.h"

namespace corvada {

// Draws a joined forum's count of new posts (and a quiet mark when its background refresh
// failed) at the trailing end of its entry in the forum list (the left when mirrored); the entry's text stays the forum id, which the list's handlers read.
class ForumListDelegate : public OwnDirectionDelegate {
public:
    static constexpr int kNewPostsRole = Qt::UserRole + 1;
    // Why the last background refresh of the forum failed; empty when it did not.
    static constexpr int kRefreshFailedRole = Qt::UserRole + 2;

    using OwnDirectionDelegate::OwnDirectionDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

    // "3 new", or "" for none.
    static QString countText(int newPosts);
    // What the entry shows at its right: the count, and whether the forum could not be refreshed.
    static QString markerText(int newPosts, bool refreshFailed);

protected:
    // The name is cut ("…") where the marker begins: at any font size and in any language the
    // two never overlap.
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;

private:
    // Where the marker is drawn in an entry; an empty rectangle for no marker.
    static QRect markerRect(const QStyleOptionViewItem& option, const QString& marker, const QFont& font);
    static QFont markerFont(const QFont& base, bool failed);
};

}  // namespace corvada
