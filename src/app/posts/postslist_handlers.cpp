// The posts list: showing the focused post, counting the selected posts, ignore marks and
// picking posts by their tags.
#include "app/posts/postscontroller.h"

#include <QTextCharFormat>

#include "app/listitems.h"
#include "app/richviews.h"

#include "posts/datetext.h"
#include "posts/postfiles.h"
#include "posts/postitem.h"
#include "posts/tagset.h"
#include "storage/textfile.h"

using namespace corvada;

namespace {

// Tags are compared as the index spells them: items keep their blanks here.
bool carriesAnyTag(const TMyRec& rec, const QStringList& wanted) {
    for (std::string_view item : splitTagItems(rec.tags, /*trimItems=*/false)) {
        const QString text = QString::fromUtf8(item.data(), qsizetype(item.size()));
        if (wanted.contains(text, Qt::CaseSensitive)) return true;
    }
    return false;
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
    if (!showPost(postsList->currentItem(), true)) clearShownPost();
    updateTagCount(false);
}

bool PostsController::showPost(QListWidgetItem* item, bool withItsTags) {
    const TMyRec* rec = postRecord(item);
    if (!rec) return false;
    const QString title = item->text();
    const auto date = postDateText(rec->timestamp, view.timeOffset);
    ignoreUserChkbox->setChecked(rec->ignored);
    currentPostTitleEtc->setText(date ? title + QStringLiteral(" - ") + *date : title);

    if (rec->author.find("--") != std::string::npos) {
        authorLabel->hide();
    } else {
        const QString author = QString::fromStdString(rec->author);
        authorLabel->setText(author);
        authorLabel->setToolTip(author +
                                QStringLiteral("\nDbl-Click to apply ignore status to all "
                                               "posts from this author"));
        authorLabel->show();
    }

    postTitle->setText(title);
    // A CID that is not plain letters and digits never names a file.
    const bool onDisk = isSafeCid(rec->cid) &&
                        fileExists(downloadedDocumentPath(session().programFolder, view.currentForumId, rec->cid));
    if (rec->ignored)
        showNote(QStringLiteral("This post is currently ignored"));
    else if (onDisk)
        loadRtfFile(currentPost, downloadedDocumentPath(session().programFolder, view.currentForumId, rec->cid));
    else
        showNote(QStringLiteral("File not yet downloaded from IPFS cloud. Double click to download it"));

    if (!withItsTags) return true;
    for (std::string_view tag : splitTagItems(rec->tags, /*trimItems=*/false)) {
        const QString text = QString::fromUtf8(tag.data(), qsizetype(tag.size()));
        for (int i = 0; i < tagsList->count(); ++i)
            if (tagsList->item(i)->text() == text) tagsList->item(i)->setSelected(true);
    }
    return true;
}

void PostsController::clearShownPost() {
    currentPostTitleEtc->clear();
    currentPost->clear();
    authorLabel->hide();
    ignoreUserChkbox->setChecked(false);
}

void PostsController::postsListMouseDown() {
    view.selectedPostCount = int(postsList->selectedItems().size());
    updateTagCount(false);
}

void PostsController::ignoreUserChkboxClick() {
    const bool state = ignoreUserChkbox->isChecked();
    for (QListWidgetItem* item : postsList->selectedItems())
        if (PostItem* post = postItem(item)) post->setIgnored(state);
}

void PostsController::authorLabelClick() {
    applyIgnoreToAuthor(authorLabel->text(), ignoreUserChkbox->isChecked());
}

void PostsController::applyIgnoreToAuthor(const QString& author, bool state) {
    const std::string wanted = author.toStdString();
    for (int i = 0; i < postsList->count(); ++i)
        if (PostItem* post = postItem(postsList->item(i)); post && post->rec.author == wanted)
            post->setIgnored(state);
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
    QStringList wanted;
    for (int i = 0; i < tagsList->count(); ++i)
        if (tagsList->item(i)->isSelected()) wanted.push_back(tagsList->item(i)->text());

    QListWidgetItem* shown = postsList->currentItem();
    QListWidgetItem* first = nullptr;
    bool shownPicked = false;
    int matches = 0;
    for (int i = 0; i < postsList->count(); ++i) {
        QListWidgetItem* item = postsList->item(i);
        const TMyRec* rec = postRecord(item);
        const bool match = rec && carriesAnyTag(*rec, wanted);
        item->setSelected(match);
        if (!match) continue;
        ++matches;
        if (!first) first = item;
        if (item == shown) shownPicked = true;
    }
    // The shown post is always one of those picked (the one shown before when it was picked,
    // else the first), and the chosen tags stay selected for the next filter or post.
    QListWidgetItem* focus = shownPicked ? shown : first;
    postsList->setCurrentItem(focus, QItemSelectionModel::NoUpdate);
    if (focus) {
        postsList->scrollToItem(focus);
        showPost(focus, false);
        view.selectedPostCount = matches;
        updateTagCount(false);
    } else {
        clearShownPost();
        tagCountLabel->hide();
    }
    return matches;
}

bool PostsController::showPostWithCid(const std::string& cid) {
    const auto find = [this, &cid]() -> QListWidgetItem* {
        for (int i = 0; i < postsList->count(); ++i)
            if (const TMyRec* rec = postRecord(postsList->item(i)); rec && rec->cid == cid)
                return postsList->item(i);
        return nullptr;
    };
    QListWidgetItem* item = cid.empty() ? nullptr : find();
    if (!item && !cid.empty() && view.tagFilterOn) {
        view.tagFilterOn = false;
        loadIndex(view.currentForumId, "", false);
        item = find();
    }
    postsList->clearSelection();
    postsList->setCurrentItem(item, item ? QItemSelectionModel::ClearAndSelect
                                         : QItemSelectionModel::NoUpdate);
    if (item) postsList->scrollToItem(item);
    postsListClick();
    return item != nullptr;
}
