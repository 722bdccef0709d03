/*
 * Presents the open forum's ForumPosts as a three-column table whose cells are built on request
 * from the record at a row. data turns a record into text, fonts, icons and custom roles, and
 * titleText adds a reply summary to a thread's first row. Posts are reshaped only through change,
 * which notes each persistent index's post position and CID, runs the change, then points the
 * index at that post's new row. Mark and date changes reach the view through rowsChanged,
 * allRowsChanged or datesChanged. The clock and the kept check are set from outside; the clock
 * starts as the local wall clock, and with no kept check no post counts as kept.
 */
#include "app/posts/postslistmodel.h"

#include <QBrush>
#include <QColor>
#include <QCoreApplication>
#include <QIcon>

#include <string>
#include <utility>
#include <vector>

#include "app/artwork.h"
#include "platform/translation.h"
#include "posts/datetext.h"

namespace corvada {

namespace {

// An index author line holding "--" says the member chose not to disclose it.
bool authorDisclosed(const std::string& author) { return author.find("--") == std::string::npos; }

}  // namespace

qint64 PostsListModel::seconds(const TMyRec& rec) const {
    const std::optional<QDateTime> moment = postWallClock(rec.timestamp, posts_.header().timeOffset);
    // A timestamp that gives no wall-clock time counts as 0 seconds, before every real date in
    // date order.
    return moment ? moment->toSecsSinceEpoch() : 0;
}

QString PostsListModel::titleText(int row, const TMyRec& rec) const {
    const QString title = QString::fromStdString(rec.title);
    // Unthreaded lists and replies (depth above 0) show the bare title.
    if (!posts_.threaded() || posts_.depthOfRow(row) != 0) return title;
    const size_t pos = posts_.postOfRow(row);
    const Threads& threads = posts_.threads();
    const Threads::Summary& thread = threads.summaryOf(pos);
    // Only the post that starts a thread speaks for it (a reply the filter lifted to the top
    // does not).
    if (threads.parentOf(pos) != Threads::kNone || thread.replies == 0) return title;
    const QString replies = QString::fromStdString(translated("PostsListModel", "%n reply(s)", nullptr, thread.replies));
    const std::optional<QDateTime> last =
        postWallClock(posts_.posts()[thread.lastPos].timestamp, posts_.header().timeOffset);
    // The latest-reply part is empty when the thread's last post has no usable timestamp.
    const QString latest = last ? postAgeText(*last, now_()) : QString();
    const int fresh = posts_.newRepliesInThread(pos);
    // New replies add a third part between the reply count and the latest date; without any, the
    // shorter form is used.
    if (fresh > 0)
        return QCoreApplication::translate("PostsListModel", "%1 (%2, %3, last %4)",
                                           "title (replies, new replies, latest reply's date)")
            .arg(title, replies, QString::fromStdString(translated("PostsListModel", "%n new", nullptr, fresh)), latest);
    return QCoreApplication::translate("PostsListModel", "%1 (%2, last %3)", "title (replies, latest reply's date)")
        .arg(title, replies, latest);
}

PostsListModel::PostsListModel(ForumPosts& posts, QObject* parent)
    : QAbstractTableModel(parent), posts_(posts), now_([] { return QDateTime::currentDateTime(); }) {}

int PostsListModel::rowCount(const QModelIndex& parent) const {
    // A flat table: no valid parent has child rows.
    return parent.isValid() ? 0 : posts_.rowCount();
}

int PostsListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kColumnCount;
}

QVariant PostsListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // Only the horizontal header is described; vertical sections get an empty QVariant.
    if (orientation != Qt::Horizontal) return {};
    // A first click on a header sorts titles and authors from A, dates from the newest.
    if (role == Qt::InitialSortOrderRole) return section == kDateColumn ? Qt::DescendingOrder : Qt::AscendingOrder;
    if (role != Qt::DisplayRole) return {};
    switch (section) {
        case kTitleColumn: return QCoreApplication::translate("PostsListModel", "Title");
        case kAuthorColumn: return QCoreApplication::translate("PostsListModel", "Author");
        case kDateColumn: return QCoreApplication::translate("PostsListModel", "Date");
        default: return {};
    }
}

QVariant PostsListModel::data(const QModelIndex& index, int role) const {
    // A row past rowCount, possible once the posts shrink, gives an empty QVariant.
    if (!index.isValid() || index.row() >= posts_.rowCount()) return {};
    const TMyRec& rec = posts_.at(index.row());
    const int column = index.column();
    switch (role) {
        case kSortRole:
            // Letter case does not count, in any language (a locale-aware compare alone may
            // put every capital first).
            if (column == kTitleColumn) return QString::fromStdString(rec.title).toCaseFolded();
            // The author sorts by its folded display text, so every undisclosed author sorts
            // together under the translated "not disclosed".
            if (column != kDateColumn) return data(index, Qt::DisplayRole).toString().toCaseFolded();
            // The date falls through to the display branch and returns seconds there, so sorting
            // compares numbers, not age texts.
            [[fallthrough]];
        case Qt::DisplayRole:
        case Qt::EditRole:
            // Made into display text only when asked for: many thousand posts are held once.
            if (column == kTitleColumn) return titleText(index.row(), rec);
            if (column == kAuthorColumn)
                return authorDisclosed(rec.author) ? QString::fromStdString(rec.author)
                                                   : QCoreApplication::translate("PostsListModel", "not disclosed");
            if (column == kDateColumn) {
                if (role == kSortRole) return seconds(rec);
                const std::optional<QDateTime> moment = postWallClock(rec.timestamp, posts_.header().timeOffset);
                // The display text is an age counted back from now_; no usable timestamp gives
                // empty text.
                return moment ? postAgeText(*moment, now_()) : QString();
            }
            return {};
        case Qt::ToolTipRole:
            // The full date and time behind "yesterday".
            if (column == kDateColumn)
                if (const auto text = postDateText(rec.timestamp, posts_.header().timeOffset)) return *text;
            return {};
        case Qt::AccessibleTextRole: {
            if (column != kTitleColumn) return {};
            QString text = titleText(index.row(), rec);
            // Depth and "collapsed" are spoken only in conversations, and "collapsed" only when
            // the post has replies to hide.
            if (posts_.threaded()) {
                const int depth = posts_.depthOfRow(index.row());
                if (depth > 0) text += QCoreApplication::translate("PostsListModel", ", reply at level %1").arg(depth);
                if (posts_.isCollapsed(rec.cid) && posts_.threads().hasReplies(posts_.postOfRow(index.row())))
                    text += QCoreApplication::translate("PostsListModel", ", collapsed");
            }
            if (isKept(rec)) text += QCoreApplication::translate("PostsListModel", ", kept");
            if (rec.isNew) text += QCoreApplication::translate("PostsListModel", ", new");
            if (rec.ignored) text += QCoreApplication::translate("PostsListModel", ", ignored");
            return text;
        }
        case Qt::DecorationRole:
            // A mark beside the title, not colour alone: a dot for new, an arrow into a tray
            // for kept.
            if (column != kTitleColumn) return {};
            return postMarkIcon(rec.isNew, isKept(rec));
        case Qt::ForegroundRole:
            return rec.ignored ? QVariant(QBrush(QColor(Qt::gray))) : QVariant();
        case Qt::FontRole: {
            // A thread's first row is bold while a reply in it is new.
            const bool bold = rec.isNew || (posts_.threaded() && column == kTitleColumn &&
                                            posts_.depthOfRow(index.row()) == 0 &&
                                            posts_.newRepliesInThread(posts_.postOfRow(index.row())) > 0);
            // Rows with neither mark return nothing and keep the view's font; the variants copy
            // baseFont_, so it should match that font.
            if (!rec.ignored && !bold) return {};
            QFont font = baseFont_;
            font.setStrikeOut(rec.ignored);
            font.setBold(bold);
            return font;
        }
        case kThreadedRole:
            return posts_.threaded();
        case kDepthRole:
            return posts_.depthOfRow(index.row());
        case kHeadRowRole:
            return posts_.headRowOf(index.row());
        case kThreadLastRole: {
            // Unthreaded, a row gives its own seconds; threaded, it gives the seconds of its
            // thread's latest post.
            if (!posts_.threaded()) return seconds(rec);
            const size_t pos = posts_.postOfRow(index.row());
            return seconds(posts_.posts()[posts_.threads().summaryOf(pos).lastPos]);
        }
        case kHasRepliesRole:
            return posts_.threaded() && posts_.threads().hasReplies(posts_.postOfRow(index.row()));
        case kCollapsedRole:
            return posts_.isCollapsed(rec.cid);
        case kIgnoredRole:
            return rec.ignored;
        case kNewRole:
            return rec.isNew;
        case kKeptRole:
            return isKept(rec);
        case kCidRole:
            return QString::fromStdString(rec.cid);
        default:
            return {};
    }
}

// The view is told a layout change is coming, then each persistent index's post is recorded,
// change runs, and every index is moved to its post's new row. An index whose post is no longer
// listed becomes invalid.
void PostsListModel::change(const std::function<void()>& change) {
    emit layoutAboutToBeChanged();
    const QModelIndexList pointing = persistentIndexList();
    std::vector<std::pair<size_t, std::string>> posts;
    posts.reserve(size_t(pointing.size()));
    for (const QModelIndex& index : pointing) {
        // Positions and CIDs are read before change runs, while rows still map to the old posts.
        const size_t pos = posts_.postOfRow(index.row());
        posts.emplace_back(pos, posts_.posts()[pos].cid);
    }
    change();
    QModelIndexList moved;
    moved.reserve(pointing.size());
    for (size_t i = 0; i < posts.size(); ++i) {
        const int row = posts_.rowOfPost(posts[i].first, posts[i].second);
        // Each index keeps its column; only its row moves.
        moved.push_back(row < 0 ? QModelIndex() : createIndex(row, pointing[qsizetype(i)].column()));
    }
    changePersistentIndexList(pointing, moved);
    emit layoutChanged();
}

void PostsListModel::rowsChanged(const std::vector<int>& rows) {
    // One dataChanged per row, covering all of its columns.
    for (int row : rows) emit dataChanged(index(row, 0), index(row, kColumnCount - 1));
}

void PostsListModel::allRowsChanged() {
    // An empty list emits nothing, since index(-1, …) would be invalid.
    if (posts_.rowCount() > 0) emit dataChanged(index(0, 0), index(posts_.rowCount() - 1, kColumnCount - 1));
}

void PostsListModel::datesChanged() {
    // Only the date column's display text is refreshed, since only it depends on now_.
    if (posts_.rowCount() > 0)
        emit dataChanged(index(0, kDateColumn), index(posts_.rowCount() - 1, kDateColumn), {Qt::DisplayRole});
}

}  // namespace corvada
