#pragma once
#include <QBrush>
#include <QColor>
#include <QFont>
#include <QListWidget>
#include <QListWidgetItem>

#include <utility>

#include "posts/postrecord.h"

namespace corvada {

// A posts-list entry: shows the title and owns the post's record, which lives exactly as long
// as the entry. Used only by window code.
class PostItem : public QListWidgetItem {
public:
    static constexpr int kType = QListWidgetItem::UserType + 1;
    static constexpr int kIgnoredRole = Qt::UserRole + 1;

    explicit PostItem(TMyRec record) : QListWidgetItem(nullptr, kType), rec(std::move(record)) {}

    // The title is made into display text only when asked for: a list of many thousand posts
    // then holds each title once.
    // An ignored post is greyed and struck through for as long as its mark lives.
    QVariant data(int role) const override {
        if (role == Qt::DisplayRole || role == Qt::EditRole) return QString::fromStdString(rec.title);
        if (rec.ignored && role == Qt::ForegroundRole) return QBrush(QColor(Qt::gray));
        if (rec.ignored && role == Qt::FontRole) {
            QFont font = listWidget() ? listWidget()->font() : QFont();
            font.setStrikeOut(true);
            return font;
        }
        return QListWidgetItem::data(role);
    }

    // Changes the ignore mark. Storing it as item data too tells the list to redraw the entry.
    void setIgnored(bool on) {
        if (rec.ignored == on) return;
        rec.ignored = on;
        setData(kIgnoredRole, on);
    }

    TMyRec rec;
};

// The posts-list entry of item, or null for an entry that is none.
inline PostItem* postItem(QListWidgetItem* item) {
    return item && item->type() == PostItem::kType ? static_cast<PostItem*>(item) : nullptr;
}

// The record of a posts-list entry, or null for an entry that carries none.
inline TMyRec* postRecord(QListWidgetItem* item) {
    PostItem* post = postItem(item);
    return post ? &post->rec : nullptr;
}

}  // namespace corvada
