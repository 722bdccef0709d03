// Fetching, storing and loading a forum's index into the posts list, the tags list and the
// balance label.
#include "app/posts/postscontroller.h"
#include "app/failuremessage.h"

#include "net/transport.h"
#include "protocol/endpoints.h"
#include "app/backgroundwork.h"
#include "app/waitcursor.h"
#include "posts/datetext.h"
#include "posts/forumindex.h"
#include "posts/indexflow.h"
#include "posts/postfiles.h"
#include "posts/postitem.h"
#include "posts/postrequests.h"
#include "storage/config.h"
#include "storage/error.h"
#include "storage/forumsecrets.h"
#include "storage/textfile.h"
#include "app/userdialogs.h"

using namespace corvada;

void PostsController::RefreshLabelClick() { refreshIndexOrSay(); }

bool PostsController::refreshIndexOrSay() {
    bool cancelled = false;
    if (refreshIndex(&cancelled)) return true;
    if (!cancelled) dialogs().message("Could not refresh the index\nPlease try again");
    return false;
}

bool PostsController::refreshIndex(bool* cancelled) {
    // Copies for the worker thread: the window's own state stays on this one.
    const std::string programFolder = session().programFolder;
    const std::string forumId = view.currentForumId;
    const std::string uhash = session().uhash;
    TransferControl control;
    const RefreshOutcome outcome =
        runWithProgress(postsList->window(), QStringLiteral("Refreshing the index"), control,
                        [&](TransferControl& c) { return fetchForumIndex(programFolder, forumId, uhash, &c); });
    // A transport failure ends the action with its text in the error box, as it always has.
    if (const auto* failed = std::get_if<refresh::TransportFailed>(&outcome)) throw Error(unreachableText("the forum service", failed->error));
    if (std::holds_alternative<refresh::Cancelled>(outcome)) {
        // index.txt is as it was. A refresh of the open forum leaves the list alone; a forum
        // being opened is opened on the index it was last given.
        if (cancelled) {
            *cancelled = true;
            return false;
        }
        loadIndex(forumId, "", false);
        return true;
    }
    if (const auto* unreadable = std::get_if<refresh::PassphraseUnreadable>(&outcome))
        dialogs().message(unreadable->error);
    if (const auto* done = std::get_if<refresh::Refreshed>(&outcome)) {
        if (!done->copyError.empty()) dialogs().message(done->copyError);
        loadIndex(view.currentForumId, done->index, false);
        return true;
    }
    dialogs().message("There is a problem accessing this Forum: [" + view.currentForumId + "]\n" +
                      "Are you sure, you are member of that forum?");
    steps_.enterScratchPadMode();
    return false;
}

void PostsController::loadIndex(const std::string& forumId, const std::string& indexText, bool filter) {
    BusyCursor busy;
    // What the user chose survives the rebuild: the selected tags (a full load lists them again)
    // and the shown post, when it is listed again.
    QStringList chosenTags;
    for (QListWidgetItem* item : tagsList->selectedItems()) chosenTags.push_back(item->text());
    const TMyRec* shownRec = postRecord(postsList->currentItem());
    const std::string shownCid = shownRec ? shownRec->cid : std::string();

    postsList->clear();  // deletes every entry and the record it owns
    if (!filter) tagsList->clear();

    // Without the passphrase the index is still listed; its titles stay sealed.
    const auto unsealed = readSealedText(passphraseFilePath(session().programFolder, forumId));
    succeededOrShown(unsealed);
    const std::string passphrase = unsealed.ok() ? unsealed.value() : std::string();

    std::string stored;
    if (indexText.empty()) {
        const std::string path = indexFilePath(session().programFolder, forumId);
        if (!fileExists(path)) {
            clearShownPost();
            return;
        }
        stored = readFileBytes(path);
    }
    std::vector<std::string> selected;
    if (filter)
        for (const QString& tag : chosenTags) selected.push_back(tag.toStdString());

    LoadedIndex index =
        readIndex(indexText.empty() ? stored : indexText, passphrase, filter ? &selected : nullptr);
    if (!index.hasHeader) {
        clearShownPost();
        return;
    }

    view.timeOffset = index.header.timeOffset;
    balanceQuibsLabel->setText(
        QString::fromStdString("Current balance: " + index.header.balance + " Quibs"));
    balanceQuibsLabel->show();

    if (!filter) {
        QStringList tags;
        tags.reserve(qsizetype(index.tags.size()));
        for (const auto& t : index.tags) tags.push_back(QString::fromStdString(t));
        tagsList->addItems(tags);
        for (int i = 0; i < tagsList->count(); ++i)
            if (chosenTags.contains(tagsList->item(i)->text())) tagsList->item(i)->setSelected(true);
    }
    postsList->setUpdatesEnabled(false);
    QListWidgetItem* shown = nullptr;
    for (TMyRec& rec : index.posts) {
        auto* item = new PostItem(std::move(rec));
        if (!shown && !shownCid.empty() && item->rec.cid == shownCid) shown = item;
        postsList->addItem(item);
    }
    postsList->setUpdatesEnabled(true);
    if (shown) {
        postsList->setCurrentItem(shown, QItemSelectionModel::ClearAndSelect);
        postsList->scrollToItem(shown);
        // A title typed for the next post stays: reloading is no new choice of a post.
        const QString typedTitle = postTitle->text();
        showPost(shown, false);
        postTitle->setText(typedTitle);
    } else {
        clearShownPost();
    }

    view.newTags.clear();
}
