// The tags list: creating tags for the next post, picking posts by tags and deleting tags
// created since the last load.
#include "app/posts/postscontroller.h"
#include "app/listitems.h"

#include <algorithm>

#include "posts/replytag.h"
#include "posts/tagset.h"
#include "storage/textfile.h"

using namespace corvada;

void PostsController::newTagBtnClick() {
    // Commas alone, or a reserved item (a reply's reference), give no tag; the box is emptied
    // like after any attempt.
    const std::string tag = typedTag(newTag->text().toStdString());
    if (tag.empty()) {
        newTag->clear();
        return;
    }

    if (forum_.addNewTag(tag)) {
        const int at = sortedTagPosition(*tagsList, tagsList->count(), tag,
                                         [](const QListWidget& list, int row) {
                                             return list.item(row)->text().toStdString();
                                         });
        tagsList->insertItem(at, QString::fromStdString(tag));
    }
    newTag->clear();
}

void PostsController::tagsLabelClick() {
    if (filterPostsByTags() > 0) updateTagCount(true);
}

void PostsController::tagsListDblClick() {
    QListWidgetItem* focused = tagsList->currentItem();
    if (!focused) return;
    tagsList->clearSelection();
    focused->setSelected(true);
    if (filterPostsByTags() > 0) updateTagCount(true);
}

void PostsController::tagsListMouseUp(Qt::MouseButton button) {
    QListWidgetItem* focused = tagsList->currentItem();
    if (!focused) return;
    const QString tag = focused->text();
    if (button != Qt::RightButton || !forum_.isNewTag(tag.toStdString())) return;
    forum_.removeNewTag(tag.toStdString());
    int index = -1;
    if (corvada::findListItem(tagsList, tag, index)) delete tagsList->takeItem(index);
}
