// Publishing the draft named by the title box: local checks, posting permit, pinning the sealed
// document, registering it and loading the index the service returns.
#include "app/corvadaMain.h"
#include "app/failuremessage.h"
#include "app/waitcursor.h"

#include <QCoreApplication>

#include "drafts/draftnames.h"
#include "net/transport.h"
#include "protocol/endpoints.h"
#include "posts/datetext.h"
#include "posts/postfiles.h"
#include "posts/postitem.h"
#include "posts/postrequests.h"
#include "posts/publishedpost.h"
#include "posts/tagset.h"
#include "storage/config.h"
#include "storage/forumsecrets.h"
#include "storage/sealed.h"
#include "storage/textfile.h"
#include "app/userdialogs.h"

using namespace corvada;

namespace {

// Repaints around the upload without handling queued clicks, so a second press of "Post!"
// cannot publish the same draft again while this one is on its way.
void repaintPending() { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); }

std::vector<std::string> selectedTags(const QListWidget* tagsList) {
    std::vector<std::string> tags;
    for (int i = 0; i < tagsList->count(); ++i)
        if (tagsList->item(i)->isSelected()) tags.push_back(tagsList->item(i)->text().toStdString());
    return tags;
}

}  // namespace

void TForm1::sendPostBtnClick() {
    if (currentForumId.empty() || currentForumId == corvada::kScratchPadForumId) {
        dialogs().message("Currently no Forum has been selected.\nThough you can create rough RTF "
                          "files here\nNone of them can be posted to the cloud");
        return;
    }
    const std::string typedTitle = postTitle->text().toStdString();
    const std::string draft = corvada::draftPath(programFolder, currentForumId, typedTitle);
    if (!fileExists(draft)) {
        dialogs().message("Sorry, but the following draft is not available: \n\n[" + typedTitle +
                          "]\n\nDid you save it? Our system creates a filename from the title and "
                          "expects it to have an extension of .rtf (such as files saved by "
                          "Wordpad)");
        return;
    }
    if (fileSize(draft) > kMaxPostBytes) {
        dialogs().message("Sorry, no post can be greater than " + std::to_string(kMaxPostBytes) +
                          " bytes");
        return;
    }
    const std::string tags = tagText(selectedTags(tagsList));
    if (tags.empty() &&
        !dialogs().askYesNo("No tags?", "You have not set any tag!\nAre you sure you still want to post?"))
        return;

    const std::string hashFile = hashFilePath(programFolder, md5FileHex(draft));
    if (fileExists(hashFile)) {
        dialogs().message("The same content was previously uploaded:\n[" + readTextFile(hashFile) +
                          "]\n\nIf you still want to upload, please make some changes and try "
                          "again. This system will NOT allow uploading exactly the same content "
                          "that was previously used.");
        return;
    }

    // The sealed copy goes on every way out of this handler, refusals and errors included.
    ScratchFile sealed(makeTempFile("pub"));
    sealed.remove();
    // Nothing is published that was not sealed with the forum's own passphrase.
    const auto unsealed = readSealedText(passphraseFilePath(programFolder, currentForumId));
    if (!succeededOrShown(unsealed)) return;
    const std::string& passphrase = unsealed.value();
    const std::string ph = passwordHashOf(passphrase);
    {
        BusyCursor busy;
        sealOrUnseal("-e", draft, sealed.path(), passphrase);
    }

    const std::string n = unixTimeText();
    const std::string permit = [&] {
        BusyCursor busy;
        return trim(postForm(config().serviceHost + protocol::endpoint::kPostingPermit,
                             permitRequestFields(uhash, currentForumId, n, ph)));
    }();
    const std::string refusal = permitRefusal(permit, config().supportEmail);
    if (!refusal.empty()) {
        dialogs().message(refusal);
        return;
    }
    const PinningTarget target = choosePinning(permit, config().pinataApi, config().infuraApi);

    repaintPending();
    const std::string pinned = [&] {
        BusyCursor busy;
        return trim(uploadFile(target.url, target.headers, {}, "file", sealed.path()));
    }();
    sealed.remove();
    repaintPending();
    if (pinningFailed(pinned)) {
        dialogs().message("There was an error pinning to the IPFS cloud\nPlease contact " +
                          config().supportEmail);
        return;
    }

    const std::string title = trim(typedTitle);
    Registration registration;
    registration.uhash = uhash;
    registration.forumId = currentForumId;
    registration.pinningAnswer = pinned;
    registration.sealedTitle = sealString(passphrase, title);
    registration.n = unixTimeText();
    registration.sealedTags = sealString(passphrase, tags);
    registration.now = nowText();
    const std::string index = [&] {
        BusyCursor busy;
        return postForm(config().serviceHost + protocol::endpoint::kRegisterPost,
                        registrationFields(registration));
    }();
    if (index.empty()) {
        dialogs().message("Could not get the index file for " + currentForumId +
                          "\nPlease contact " + config().supportEmail);
        return;
    }
    // Recorded only once the service has taken the post, so a failed registration does not
    // block the same content for good.
    // The post is published either way: a record or index copy that cannot be written is
    // reported and the new index is shown from memory.
    succeededOrShown(writeTextFile(hashFile, hashFileText(title, currentForumId)));
    const std::string indexPath = indexFilePath(programFolder, currentForumId);
    const std::vector<std::string> listedBefore =
        fileExists(indexPath) ? indexContentIds(readFileBytes(indexPath)) : std::vector<std::string>{};
    succeededOrShown(writeTextFile(indexPath, index));
    loadIndex(currentForumId, index, false);
    showPublishedPost(listedBefore, title);
}

void TForm1::showPublishedPost(const std::vector<std::string>& listedBefore, const std::string& title) {
    std::vector<const TMyRec*> listed;
    listed.reserve(size_t(postsList->count()));
    for (int i = 0; i < postsList->count(); ++i) listed.push_back(postRecord(postsList->item(i)));
    std::erase(listed, nullptr);
    const int row = publishedPostRow(listedBefore, listed, title);
    if (row >= 0) {
        postsList->setCurrentRow(row, QItemSelectionModel::ClearAndSelect);
        postsList->scrollToItem(postsList->currentItem());
        postsListClick();
    }
    dialogs().message("Your post [" + title + "] was published in the forum " + currentForumId);
}
