// The posts list: showing the focused post, counting the selected posts, ignore marks and
// picking posts by their tags.
#include "app/posts/postscontroller.h"

#include <QCoreApplication>
#include <QActionGroup>
#include <QHeaderView>
#include <QMenu>
#include <QStyle>
#include <QTextCharFormat>

#include <algorithm>
#include <utility>

#include "app/corvadaapplication.h"
#include "app/listitems.h"
#include "app/posts/postslistmodel.h"
#include "app/richviews.h"

#include <QSignalBlocker>

#include "posts/datetext.h"
#include "posts/postfiles.h"
#include "posts/postsorder.h"
#include "storage/programfolder.h"
#include "posts/tagset.h"
#include "drafts/draftnames.h"
#include "storage/textfile.h"

using namespace corvada;


// Plain text takes the format at the cursor, which a post shown before may have left as a large
// bold heading: the note starts from the view's own font.
void PostsController::showNote(const QString& text) {
    currentPost->clear();
    currentPost->setCurrentCharFormat(QTextCharFormat());
    currentPost->setPlainText(text);
}

// Handles a change of the focused row. The tag count, the title box and the tag selection are
// cleared first, so showPost with withItsTags true selects only the focused post's own tags. A
// shown post then starts its read timing and keep-on-click for that row; otherwise the read timer
// stops and every pane is emptied.
void PostsController::postsListClick() {
    tagCountLabel->setText(QString());
    postTitle->setText(QString());
    tagsList->clearSelection();
    // Without a focused post nothing is shown: no earlier post, no tick left in the box.
    const int row = postsList->currentRow();
    if (showPost(row, true)) {
        readWhenShownLongEnough(row);
        keepOnClick(row);
    } else {
        readTimer_.stop();
        clearShownPost();
    }
    updateTagCount(false);
}

// Fills the panes for one listed row, or returns false and changes nothing when row is outside
// 0..rowCount-1 (-1 when no row is current). The body is chosen in this order: a note for an
// ignored post (even if its file is on disk), the downloaded RTF when documentKept finds it, else
// a download hint. With withItsTags, tag items are added to whatever selection is already there.
bool PostsController::showPost(int row, bool withItsTags) {
    if (row < 0 || row >= posts_.rowCount()) return false;
    const TMyRec& rec = posts_.at(row);
    posts_.setShownCid(rec.cid);
    const QString title = QString::fromStdString(rec.title);
    // postDateText can give no date; the title line is then the title alone.
    const auto date = postDateText(rec.timestamp, forum_.timeOffset());
    ignoreUserChkbox->setChecked(rec.ignored);
    currentPostTitleEtc->setText(
        date ? QCoreApplication::translate("PostsController", "%1 - %2", "post title - date").arg(title, *date) : title);
    showInReplyTo(posts_.postOfRow(row));
    showReplies(posts_.postOfRow(row));

    // An author holding "--" is not disclosed, so the label is hidden instead of showing that
    // text.
    if (rec.author.find("--") != std::string::npos) {
        authorLabel->hide();
    } else {
        const QString author = QString::fromStdString(rec.author);
        authorLabel->setText(author);
        authorLabel->setAccessibleName(QCoreApplication::translate("PostsController", "Author: %1").arg(author));
        authorLabel->setToolTip(QCoreApplication::translate("PostsController",
                                                            "%1\nDbl-Click to apply ignore status to all "
                                                            "posts from this author")
                                    .arg(author));
        authorLabel->show();
    }

    postTitle->setText(title);
    enableReplyActions(true);
    const bool onDisk = documentKept(rec);
    if (rec.ignored)
        showNote(QCoreApplication::translate("PostsController", "This post is currently ignored"));
    else if (onDisk)
        loadRtfFile(currentPost, downloadedDocumentPath(session().programFolder, view.currentForumId(), rec.cid));
    else
        showNote(QCoreApplication::translate("PostsController",
                                             "File not yet downloaded from IPFS cloud. Double click to download it"));

    if (!withItsTags) return true;
    // Each tag is compared whole and untrimmed against each item's full text; a tag with no
    // matching item selects nothing.
    for (std::string_view tag : splitTagItems(rec.tags, /*trimItems=*/false)) {
        const QString text = QString::fromUtf8(tag.data(), qsizetype(tag.size()));
        for (int i = 0; i < tagsList->count(); ++i)
            if (tagsList->item(i)->text() == text) tagsList->item(i)->setSelected(true);
    }
    return true;
}

// The CID check runs first, so a CID that fails it is never joined into a path or looked up on
// disk.
bool PostsController::documentKept(const TMyRec& rec) const {
    // A CID that is not plain letters and digits never names a file.
    return isSafeCid(rec.cid) &&
           fileExists(downloadedDocumentPath(session().programFolder, view.currentForumId(), rec.cid));
}

// pos is a position in posts_.posts(), not a list row. The label is reset first, so a post with no
// parent (parentOfPost below 0) leaves it empty and hidden.
void PostsController::showInReplyTo(size_t pos) {
    inReplyToLabel->clear();
    inReplyToLabel->hide();
    const int parent = posts_.parentOfPost(pos);
    if (parent < 0) return;
    const TMyRec& rec = posts_.posts()[size_t(parent)];
    const QString title = QString::fromStdString(rec.title);
    // An author who is not disclosed is not named.
    const QString text =
        rec.author.find("--") != std::string::npos
            ? QCoreApplication::translate("PostsController", "In reply to %1").arg(title)
            : QCoreApplication::translate("PostsController", "In reply to %1 by %2")
                  .arg(title, QString::fromStdString(rec.author));
    inReplyToLabel->setTextFormat(Qt::PlainText);
    inReplyToLabel->setText(text);
    inReplyToLabel->setAccessibleName(text);
    // A parent the tag filter hides is named only: a click would change what the list shows.
    inReplyToLabel->setLinkLook(posts_.rowOfPost(size_t(parent), rec.cid) >= 0);
    // The label shows only while the posts list itself is visible within its window.
    inReplyToLabel->setVisible(postsList->isVisibleTo(postsList->window()));
}

// Follows the focused row's in-reply-to link. The linkLook check stops a plain-text label from
// reaching showPostWithCid, which could expand threads or turn the tag filter off.
void PostsController::showParentOfShownPost() {
    const int row = postsList->currentRow();
    if (row < 0 || row >= posts_.rowCount() || !inReplyToLabel->linkLook()) return;
    const int parent = posts_.parentOfPost(posts_.postOfRow(row));
    if (parent >= 0) (void)showPostWithCid(posts_.posts()[size_t(parent)].cid);
}

// Empties everything showPost fills and clears the shown CID, so no earlier post stays on screen
// when nothing is focused.
void PostsController::clearShownPost() {
    inReplyToLabel->clear();
    inReplyToLabel->hide();
    repliesList->clear();
    repliesLabel->hide();
    repliesList->hide();
    posts_.setShownCid({});
    enableReplyActions(false);
    currentPostTitleEtc->clear();
    currentPost->clear();
    authorLabel->hide();
    ignoreUserChkbox->setChecked(false);
}

void PostsController::postsListMouseDown() {
    // The count is taken at mouse-down; updateTagCount shows "(n)" only when it is above one.
    view.selectedPostCount = int(postsList->selectedRows().size());
    updateTagCount(false);
}

// Rows out of range are skipped; the model is told of the one row so its grey and struck-through
// look repaints.
void PostsController::setIgnored(int row, bool on) {
    if (row < 0 || row >= posts_.rowCount()) return;
    posts_.setIgnored(row, on);
    model_->rowsChanged({row});
}

void PostsController::ignoreUserChkboxClick() {
    const bool state = ignoreUserChkbox->isChecked();
    // The box's new state goes to every selected row, not only the focused one.
    for (int row : postsList->selectedRows()) setIgnored(row, state);
}

void PostsController::authorLabelClick() {
    applyIgnoreToAuthor(authorLabel->text(), ignoreUserChkbox->isChecked());
}

void PostsController::applyIgnoreToAuthor(const QString& author, bool state) {
    // setIgnoredByAuthor gives back the rows it changed, and just those are repainted.
    model_->rowsChanged(posts_.setIgnoredByAuthor(author.toStdString(), state));
}

// force shows the count even at one or zero. Example: a count of 1 with force shows "(1)"; without
// force the label shows only above 1.
void PostsController::updateTagCount(bool force) {
    if (view.selectedPostCount > 1 || force) {
        tagCountLabel->setText(QStringLiteral("(%1)").arg(view.selectedPostCount));
        tagCountLabel->show();
    } else {
        tagCountLabel->hide();
    }
}

// Selects every row carrying any selected tag and returns how many there are; rows must be
// ascending for binary_search. Example: rows {2,5,9} with row 5 current keep 5 focused, while row
// 7 current moves focus to 2. With no rows the panes are cleared, the count is hidden and 0 is
// returned.
int PostsController::filterPostsByTags() {
    tagCountLabel->setText(QString());
    const std::vector<int> rows = posts_.rowsCarryingAnyTag(posts_.selectedTags());
    postsList->selectRows(rows);
    // The shown post is always one of those picked (the one shown before when it was picked,
    // else the first), and the chosen tags stay selected for the next filter or post.
    const int shown = postsList->currentRow();
    const bool shownPicked = std::binary_search(rows.begin(), rows.end(), shown);
    const int focus = shownPicked ? shown : rows.empty() ? -1 : rows.front();
    // NoUpdate moves the current row without replacing the selection just made.
    postsList->setCurrentRow(focus, QItemSelectionModel::NoUpdate);
    if (focus >= 0) {
        postsList->scrollToRow(focus);
        // false is passed because true would add the focused post's own tags to the tag selection.
        showPost(focus, false);
        view.selectedPostCount = int(rows.size());
        updateTagCount(false);
    } else {
        clearShownPost();
        tagCountLabel->hide();
    }
    return int(rows.size());
}

// Looks for the post in three steps: the row listed now, then the row after opening collapsed
// posts above it (threaded only), then the row with the tag filter off. The filter is dropped only
// when opening did not list the post. An empty or unfound CID leaves no current row, so
// postsListClick clears the panes and false is returned.
bool PostsController::showPostWithCid(const std::string& cid) {
    int row = cid.empty() ? -1 : posts_.rowOf(cid);
    // A post under a collapsed one is listed again by opening what hides it.
    if (row < 0 && !cid.empty() && posts_.threaded()) {
        // expandAbove runs inside model_->change so the view's selection and current row follow
        // their posts through the reshaped list.
        model_->change([&] { (void)posts_.expandAbove(cid); });
        row = posts_.rowOf(cid);
    }
    if (row < 0 && !cid.empty() && posts_.filterOn()) {
        setTagFilter(false);
        row = posts_.rowOf(cid);
    }
    postsList->clearSelection();
    // ClearAndSelect makes the found post the only selected row; not found, the current row goes
    // to -1 and nothing is selected.
    postsList->setCurrentRow(row, row >= 0 ? QItemSelectionModel::ClearAndSelect
                                           : QItemSelectionModel::NoUpdate);
    if (row >= 0) postsList->scrollToRow(row);
    // postsListClick then shows the new current row, selects its tags and starts its read timing.
    postsListClick();
    return row >= 0;
}

void PostsController::clearChoice() {
    postsList->clearSelection();
    tagsList->clearSelection();
    // -1 with NoUpdate drops the current row without touching the selection just cleared.
    postsList->setCurrentRow(-1, QItemSelectionModel::NoUpdate);
    clearShownPost();
}

void PostsController::closeForum() {
    stopOpeningRefresh();
    showRefreshStatus("");
    // Clearing inside change lets the view release its rows and indexes in step with the posts.
    model_->change([this] { posts_.clear(); });
    enableReplyActions(false);
    // No forum, no conversations: the box and the menu say what the list does.
    conversationsChkbox->setChecked(false);
    if (conversationsAction_) conversationsAction_->setChecked(false);
    // tagsList emits no signals while it is emptied; the blocker lifts at the end of the method.
    QSignalBlocker quiet(tagsList);
    tagsList->clear();
}

void PostsController::toggleTagFilter() {
    // Turns the filter off when it is on. It turns on only when some tag is selected, so with no
    // tags selected it stays off.
    setTagFilter(!posts_.filterOn() && !posts_.selectedTags().empty());
}

// The posts held are filtered where they are: a background round's posts are among them already,
// and nothing is read from disk.
void PostsController::setTagFilter(bool on) {
    // Inside change the selection and current row follow their posts; showShownPostAgain then
    // displays the shown post in the refiltered list.
    model_->change([&] { posts_.setFilter(on); });
    showShownPostAgain();
}

namespace {

// Pairs each saved sort key with its column. savePostsOrder searches it by column and
// showSavedPostsOrder by key.
constexpr std::pair<PostsOrder::Key, int> kOrderColumns[] = {{PostsOrder::Key::Title, PostsListModel::kTitleColumn},
                                                             {PostsOrder::Key::Author, PostsListModel::kAuthorColumn},
                                                             {PostsOrder::Key::Date, PostsListModel::kDateColumn}};

}  // namespace

// The title stretches into the leftover width. Author and date get fixed widths measured in the
// list's own font, each plus a margin of twice the focus-frame margin and 12 pixels.
void PostsController::sizePostsColumns() {
    QHeaderView* header = postsList->header();
    header->setStretchLastSection(false);
    header->setSectionResizeMode(PostsListModel::kTitleColumn, QHeaderView::Stretch);
    header->setMinimumSectionSize(24);
    const QFontMetrics metrics(postsList->font());
    const int margin = 2 * postsList->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, postsList) + 12;
    // The author column holds a short name; a long one is elided. The date column fits the
    // usual relative texts and the short date, in the member's language.
    const int author = metrics.horizontalAdvance(QCoreApplication::translate("PostsListModel", "not disclosed"));
    // The date width is the widest of a fixed late-in-year short date and two relative age texts,
    // so any of them fits in the member's locale.
    int date = metrics.horizontalAdvance(QLocale().toString(QDate(2026, 12, 31), QLocale::ShortFormat));
    for (const QString& text : {postAgeText(QDateTime(QDate(2026, 1, 1), QTime(0, 0)),
                                            QDateTime(QDate(2026, 1, 1), QTime(0, 59))),
                                postAgeText(QDateTime(QDate(2026, 1, 1), QTime(0, 0)),
                                            QDateTime(QDate(2026, 1, 1), QTime(23, 0)))})
        date = std::max(date, metrics.horizontalAdvance(text));
    // The author width is capped at nine average characters. Example: with averageCharWidth 7 the
    // column is at most 63 plus the margin, even if "not disclosed" is wider.
    header->resizeSection(PostsListModel::kAuthorColumn, std::min(author, metrics.averageCharWidth() * 9) + margin);
    header->resizeSection(PostsListModel::kDateColumn, date + margin);
}

void PostsController::savePostsOrder() {
    // Nothing is written while showSavedPostsOrder applies a stored order, since its sortBy would
    // otherwise save it straight back. Nothing is written with no forum or in the scratch pad
    // forum either.
    if (showingSavedOrder_ || view.currentForumId().empty() || view.currentForumId() == kScratchPadForumId) return;
    PostsOrder order;
    for (const auto& [key, column] : kOrderColumns)
        if (postsList->sortColumn() == column) order = {key, postsList->sortOrder() == Qt::DescendingOrder};
    const std::string path = ProgramFolder(session().programFolder).forum(view.currentForumId()).postsOrder();
    // A sort column not in kOrderColumns leaves the default order, and the default order deletes
    // the file instead of writing one.
    if (order == PostsOrder{}) {
        if (fileExists(path)) deleteFile(path);
    } else {
        (void)writeTextFile(path, postsOrderText(order) + "\n");  // a lost choice is only a lost choice
    }
}

void PostsController::showSavedPostsOrder() {
    // A key matching no entry, as for the default order, leaves column at -1, the menu's index
    // order.
    const PostsOrder order = parsePostsOrder(
        readTextFile(ProgramFolder(session().programFolder).forum(view.currentForumId()).postsOrder()));
    int column = -1;
    for (const auto& [key, keyColumn] : kOrderColumns)
        if (order.key == key) column = keyColumn;
    showingSavedOrder_ = true;
    postsList->sortBy(column, order.descending ? Qt::DescendingOrder : Qt::AscendingOrder);
    showingSavedOrder_ = false;
}

// Adds a "Sort by" submenu to the posts list, with one checkable action per order: index order
// first, then title, author and date. The action group lets only one stay checked.
void PostsController::addSortActions(QWidget* window) {
    // The header's clicks from the keyboard: the list's menu (Menu key or Shift+F10) sorts too.
    auto* menu = new QMenu(QCoreApplication::translate("PostsController", "Sort by"), postsList);
    menu->menuAction()->setObjectName(QStringLiteral("sortPostsAction"));
    auto* group = new QActionGroup(menu);
    const std::pair<int, const char*> entries[] = {
        {-1, QT_TRANSLATE_NOOP("PostsController", "Index order")},
        {PostsListModel::kTitleColumn, QT_TRANSLATE_NOOP("PostsController", "Title")},
        {PostsListModel::kAuthorColumn, QT_TRANSLATE_NOOP("PostsController", "Author")},
        {PostsListModel::kDateColumn, QT_TRANSLATE_NOOP("PostsController", "Date")}};
    const char* names[] = {"sortByIndexAction", "sortByTitleAction", "sortByAuthorAction", "sortByDateAction"};
    for (size_t i = 0; i < std::size(entries); ++i) {
        const int column = entries[i].first;
        QAction* action = menu->addAction(QCoreApplication::translate("PostsController", entries[i].second));
        action->setObjectName(QString::fromLatin1(names[i]));
        action->setCheckable(true);
        group->addAction(action);
        // Chosen again, a column reverses its order, as a second click on its header does.
        QObject::connect(action, &QAction::triggered, window, guarded([this, column] {
            // The first order comes from the model's header data: descending for dates, ascending
            // otherwise.
            auto order = Qt::SortOrder(model_->headerData(column, Qt::Horizontal, Qt::InitialSortOrderRole).toInt());
            // Example: dates already sorted descending and chosen again become ascending. Index
            // order (-1) never reverses.
            if (column >= 0 && postsList->sortColumn() == column && postsList->sortOrder() == order)
                order = order == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
            postsList->sortBy(column, order);
        }));
    }
    QObject::connect(menu, &QMenu::aboutToShow, menu, [this, group] {
        const QList<QAction*> actions = group->actions();
        const int column = postsList->sortColumn();
        // Actions are in the entries' order, so column c checks action c+1, and any column outside
        // 0..kColumnCount-1, such as -1, checks index order.
        actions[column < 0 || column >= PostsListModel::kColumnCount ? 0 : column + 1]->setChecked(true);
    });
    postsList->addAction(menu->menuAction());
}
