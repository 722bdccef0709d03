#pragma once
#include <QAbstractListModel>

#include "forums/joinedforums.h"

namespace corvada {

// The joined forums as the forum list shows them: one row a forum, its text the forum id (which
// the list's handlers read), its count and refresh state in the delegate's roles, and what a
// screen reader says of it. Rows follow JoinedForums as it changes, one by one, so that a view
// keeps its selection through counts, refreshes and forums joined or left.
class JoinedForumsModel : public QAbstractListModel, private JoinedForumsObserver {
public:
    JoinedForumsModel(JoinedForums& joined, QObject* parent = nullptr);
    ~JoinedForumsModel() override;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    // The row of the forum, or an invalid index when it is not joined.
    QModelIndex indexOf(const QString& forumId) const;

private:
    void aboutToInsert(int row) override;
    void inserted() override;
    void aboutToRemove(int row) override;
    void removed() override;
    void rowChanged(int row) override;
    void watchedGone() override;

    // Null once the forums watched are gone (the window's end), before this model's.
    JoinedForums* joined_;
};

}  // namespace corvada
