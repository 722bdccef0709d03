#pragma once
#include <QListView>
#include <QString>

#include <optional>
#include <string>

namespace corvada {

class JoinedForums;
class JoinedForumsModel;

// The forum list: a view over the joined forums, one entry a forum named by its id.
class ForumListView : public QListView {
public:
    explicit ForumListView(QWidget* parent = nullptr);

    // Shows joined's forums from now on and as they change.
    void setForums(JoinedForums& joined);

    int count() const;
    // The id of the forum in row, "" for no such row.
    QString forumAt(int row) const;
    // The forum's entry, or an invalid index when it is not listed.
    QModelIndex indexOf(const QString& forumId) const;
    // Makes the forum's entry the current and only selected one; false when it is not listed.
    bool selectForum(const QString& forumId);
    // The id of the selected forum, if one is selected.
    std::optional<std::string> selectedForum() const;

private:
    JoinedForumsModel* forums_ = nullptr;
};

}  // namespace corvada
