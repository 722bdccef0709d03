// The posts list: showing the focused post, counting the selected posts, ignore marks and
// picking posts by their tags.
#include "app/posts/postscontroller.h"

#include <QCoreApplication>
#include <QTextCharFormat>

#include "app/listitems.h"
#include "app/posts/postslistmodel.h"
#include "app/richviews.h"

#include <QSignalBlocker>

#include "posts/datetext.h"
#include "posts/postfiles.h"
#include "posts/tagset.h"
#include "storage/textfile.h"

using namespace corvada;

namespace {

// The rows as ranges of neighbours: selecting thousands of rows one by one is slow.
QItemSelection selectionOf(const QAbstractItemModel& model, const std::vector<int>& rows) {
    QItemSelection selection;
    for (size_t i = 0; i < rows.size();) {
        size_t end = i;
        while (end + 1 < rows.size() && rows[end + 1] == rows[end] + 1) ++end;
        selection.select(model.index(rows[i], 0), model.index(rows[end], 0));
        i = end + 1;
    }
    return selection;
}

}  // namespace

// Plain text takes the format at the cursor, which a post shown before may have left as a large
// bold heading: the note starts from the view's own font.
void PostsController::showNote(const QString& text) {
    currentPost->clear();
    currentPost->setCurrentCharFormat(QTextCharFormat());
    currentPost->setPlainText(text);
}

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

bool PostsController::showPost(int row, bool withItsTags) {
    if (row < 0 || row >= posts_.rowCount()) return false;
    const TMyRec& rec = posts_.at(row);
    posts_.setShownCid(rec.cid);
    const QString title = QString::fromStdString(rec.title);
    const auto date = postDateText(rec.timestamp, forum_.timeOffset());
    ignoreUserChkbox->setChecked(rec.ignored);
    currentPostTitleEtc->setText(
        date ? QCoreApplication::translate("PostsController", "%1 - %2", "post title - date").arg(title, *date) : title);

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
    const bool onDisk = documentKept(rec);
    if (rec.ignored)
        showNote(QCoreApplication::translate("PostsController", "This post is currently ignored"));
    else if (onDisk)
        loadRtfFile(currentPost, downloadedDocumentPath(session().programFolder, view.currentForumId(), rec.cid));
    else
        showNote(QCoreApplication::translate("PostsController",
                                             "File not yet downloaded from IPFS cloud. Double click to download it"));

    if (!withItsTags) return true;
    for (std::string_view tag : splitTagItems(rec.tags, /*trimItems=*/false)) {
        const QString text = QString::fromUtf8(tag.data(), qsizetype(tag.size()));
        for (int i = 0; i < tagsList->count(); ++i)
            if (tagsList->item(i)->text() == text) tagsList->item(i)->setSelected(true);
    }
    return true;
}

bool PostsController::documentKept(const TMyRec& rec) const {
    // A CID that is not plain letters and digits never names a file.
    return isSafeCid(rec.cid) &&
           fileExists(downloadedDocumentPath(session().programFolder, view.currentForumId(), rec.cid));
}

void PostsController::clearShownPost() {
    posts_.setShownCid({});
    currentPostTitleEtc->clear();
    currentPost->clear();
    authorLabel->hide();
    ignoreUserChkbox->setChecked(false);
}

void PostsController::postsListMouseDown() {
    view.selectedPostCount = int(postsList->selectedRows().size());
    updateTagCount(false);
}

void PostsController::setIgnored(int row, bool on) {
    if (row < 0 || row >= posts_.rowCount()) return;
    posts_.setIgnored(row, on);
    model_->rowsChanged({row});
}

void PostsController::ignoreUserChkboxClick() {
    const bool state = ignoreUserChkbox->isChecked();
    for (int row : postsList->selectedRows()) setIgnored(row, state);
}

void PostsController::authorLabelClick() {
    applyIgnoreToAuthor(authorLabel->text(), ignoreUserChkbox->isChecked());
}

void PostsController::applyIgnoreToAuthor(const QString& author, bool state) {
    model_->rowsChanged(posts_.setIgnoredByAuthor(author.toStdString(), state));
}

void PostsController::updateTagCount(bool force) {
    if (view.selectedPostCount > 1 || force) {
        tagCountLabel->setText(QStringLiteral("(%1)").arg(view.selectedPostCount));
        tagCountLabel->show();
    } else {
        tagCountLabel->hide();
    }
}

int PostsController::filterPostsByTags() {
    tagCountLabel->setText(QString());
    const std::vector<int> rows = posts_.rowsCarryingAnyTag(posts_.selectedTags());
    postsList->selectionModel()->select(selectionOf(*model_, rows), QItemSelectionModel::ClearAndSelect);
    // The shown post is always one of those picked (the one shown before when it was picked,
    // else the first), and the chosen tags stay selected for the next filter or post.
    const int shown = postsList->currentRow();
    const bool shownPicked = std::binary_search(rows.begin(), rows.end(), shown);
    const int focus = shownPicked ? shown : rows.empty() ? -1 : rows.front();
    postsList->setCurrentRow(focus, QItemSelectionModel::NoUpdate);
    if (focus >= 0) {
        postsList->scrollToRow(focus);
        showPost(focus, false);
        view.selectedPostCount = int(rows.size());
        updateTagCount(false);
    } else {
        clearShownPost();
        tagCountLabel->hide();
    }
    return int(rows.size());
}

bool PostsController::showPostWithCid(const std::string& cid) {
    int row = cid.empty() ? -1 : posts_.rowOf(cid);
    if (row < 0 && !cid.empty() && posts_.filterOn()) {
        setTagFilter(false);
        row = posts_.rowOf(cid);
    }
    postsList->clearSelection();
    postsList->setCurrentRow(row, row >= 0 ? QItemSelectionModel::ClearAndSelect
                                           : QItemSelectionModel::NoUpdate);
    if (row >= 0) postsList->scrollToRow(row);
    postsListClick();
    return row >= 0;
}

void PostsController::clearChoice() {
    postsList->clearSelection();
    tagsList->clearSelection();
    postsList->setCurrentRow(-1, QItemSelectionModel::NoUpdate);
    clearShownPost();
}

void PostsController::closeForum() {
    stopOpeningRefresh();
    showRefreshStatus("");
    model_->change([this] { posts_.clear(); });
    QSignalBlocker quiet(tagsList);
    tagsList->clear();
}

void PostsController::toggleTagFilter() {
    setTagFilter(!posts_.filterOn() && !posts_.selectedTags().empty());
}

// The posts held are filtered where they are: a background round's posts are among them already,
// and nothing is read from disk.
void PostsController::setTagFilter(bool on) {
    model_->change([&] { posts_.setFilter(on); });
    showShownPostAgain();
}
