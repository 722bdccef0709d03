#pragma once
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

    explicit PostItem(TMyRec record) : QListWidgetItem(nullptr, kType), rec(std::move(record)) {}

    // The title is made into display text only when asked for: a list of many thousand posts
    // then holds each title once.
    QVariant data(int role) const override {
        if (role == Qt::DisplayRole || role == Qt::EditRole) return QString::fromStdString(rec.title);
        return QListWidgetItem::data(role);
    }

    TMyRec rec;
};

// The record of a posts-list entry, or null for an entry that carries none.
inline TMyRec* postRecord(QListWidgetItem* item) {
    return item && item->type() == PostItem::kType ? &static_cast<PostItem*>(item)->rec : nullptr;
}

}  // namespace corvada
