// Publishing the draft named by the title box: local checks, posting permit, pinning the sealed
// document, registering it and loading the index the service returns.
#include <QCoreApplication>

#include "app/posts/postscontroller.h"
#include "app/failuremessage.h"
#include "app/backgroundwork.h"

#include "drafts/draftnames.h"
#include "drafts/draftinfo.h"
#include "net/transport.h"
#include "protocol/endpoints.h"
#include "posts/datetext.h"
#include "posts/postfiles.h"
#include "posts/postrequests.h"
#include "posts/publishedpost.h"
#include "posts/replytag.h"
#include "posts/tagset.h"
#include "storage/config.h"
#include "storage/forumsecrets.h"
#include "storage/programfolder.h"
#include "storage/sealed.h"
#include "storage/textfile.h"
#include "app/userdialogs.h"
#include "platform/translation.h"

using namespace corvada;


void PostsController::sendPostBtnClick() {
    const std::string typedTitle = postTitle->text().toStdString();
    // A reply names its parent in the sealed tags; the tags the member picked stay as picked.
    const std::vector<std::string>& picked = posts_.selectedTags();
    // The draft's info file, found by the typed title, may carry a parent content id. When that id
    // is empty, the plain tag text is published.
    const std::string parent =
        readDraftInfo(corvada::draftPath(session().programFolder, view.currentForumId(), typedTitle)).parentCid;
    publishTitled(typedTitle, parent.empty() ? tagText(picked) : replyTagText(picked, parent));
}

void PostsController::publishTitled(const std::string& typedTitle, const std::string& tags) {
    // With no forum, or the scratch pad, nothing is checked or sent.
    if (view.currentForumId().empty() || view.currentForumId() == corvada::kScratchPadForumId) {
        dialogs().message(translated("PostsController",
                                     "Currently no Forum has been selected.\nThough you can create rough RTF "
                                     "files here\nNone of them can be posted to the cloud"));
        return;
    }
    const PublishDraft draft{session().programFolder, view.currentForumId(), session().uhash,
                             corvada::draftPath(session().programFolder, view.currentForumId(), typedTitle),
                             typedTitle, tags};
    // draftReadyToPublish shows its own message when it refuses.
    if (!draftReadyToPublish(draft)) return;
    // Tag text whose trimmed items are all empty counts as no tags, and the member must confirm
    // before publishing.
    if (shownTagItems(tags, true).empty() &&
        !dialogs().askYesNo(translated("PostsController", "No tags?"),
                            translated("PostsController", "You have not set any tag!\nAre you sure you still "
                                                          "want to post?")))
        return;
    // The display names the step under way; Cancel stops it until the registration is sent,
    // after which the post is published whatever the member does.
    TransferControl control;
    // publishDraft runs under a progress display that hands it the transfer control, so Cancel can
    // reach it.
    const PublishOutcome outcome = runWithProgress(
        sendPostBtn->window(), QCoreApplication::translate("PostsController", "Publishing the post"), control,
        [&](TransferControl& c) { return publishDraft(draft, {}, &c); });
    // A cancelled run returns without any message.
    if (std::holds_alternative<publish::Cancelled>(outcome)) return;  // nothing was spent
    showPublishOutcome(outcome);
}

// Only a missing draft and a draft over kMaxPostBytes are refused here. Any other check result
// lets publishing go on.
bool PostsController::draftReadyToPublish(const PublishDraft& draft) {
    const DraftCheck check = checkDraft(draft.draftPath);
    if (std::holds_alternative<publish::DraftMissing>(check)) {
        dialogs().message(withValues(translated("PostsController",
                                                "Sorry, but the following draft is not available: \n\n[%1]\n\n"
                                                "Did you save it? Our system creates a filename from the title "
                                                "and expects it to have an extension of .rtf (such as files "
                                                "saved by %2)"),
                                     {draft.typedTitle, editorName(session_.editorPath)}));
        return false;
    }
    if (std::holds_alternative<publish::DraftTooLarge>(check)) {
        dialogs().message(withValues(translated("PostsController", "Sorry, no post can be greater than %1 "
                                                                   "bytes"),
                                     {std::to_string(kMaxPostBytes)}));
        return false;
    }
    return true;
}

// Shows one message per outcome kind. Cancelled is filtered out by the caller, and an outcome kind
// not handled here shows nothing.
void PostsController::showPublishOutcome(const PublishOutcome& outcome) {
    if (const auto* earlier = std::get_if<publish::AlreadyUploaded>(&outcome)) {
        dialogs().message(withValues(translated("PostsController",
                                                "The same content was previously uploaded:\n[%1]\n\nIf you "
                                                "still want to upload, please make some changes and try again. "
                                                "This system will NOT allow uploading exactly the same content "
                                                "that was previously used."),
                                     {earlier->record}));
    } else if (const auto* unreadable = std::get_if<publish::PassphraseUnreadable>(&outcome)) {
        dialogs().message(unreadable->error);
    } else if (const auto* refused = std::get_if<publish::Refused>(&outcome)) {
        dialogs().message(refused->message);
    } else if (std::holds_alternative<publish::PinningFailed>(outcome)) {
        dialogs().message(withValues(
            translated("PostsController", "There was an error pinning to the IPFS cloud\nPlease contact %1"),
            {config().supportEmail}));
    } else if (const auto* foreign = std::get_if<publish::ForeignCid>(&outcome)) {
        dialogs().error(foreign->message());
    } else if (const auto* unregistered = std::get_if<publish::NotRegistered>(&outcome)) {
        dialogs().message(unregistered->message(view.currentForumId(), config().supportEmail));
    } else if (const auto* failed = std::get_if<publish::TransportFailed>(&outcome)) {
        // An unreachable service gets its own wording, naming the service. Any other transport
        // error shows the failure's own message.
        dialogs().error(meansUnreachable(failed->error) ? unreachableText(failed->service, failed->error)
                                                        : failed->message());
    } else if (const auto* done = std::get_if<publish::Published>(&outcome)) {
        // Each failed file write gets its own box, and the published post is still recorded and
        // listed afterwards.
        for (const std::string& failure : done->writeFailures) dialogs().message(failure);
        // One's own post is never new to oneself.
        if (!done->cid.empty()) {
            // The forum's folder gets the new content id. This is skipped when the service
            // returned no id.
            forum_.markPublished(ProgramFolder(session().programFolder).forum(forum_.id()).path(), done->cid);
        }
        // The index the service returned is loaded before the search below, because
        // showPublishedPost looks for the post among the reloaded rows.
        loadIndex(view.currentForumId(), done->index, false);
        showPublishedPost(done->listedBefore, done->title);
    }
}

void PostsController::showPublishedPost(const std::vector<std::string>& listedBefore, const std::string& title) {
    std::vector<const TMyRec*> listed;
    listed.reserve(size_t(posts_.rowCount()));
    // Pointers to the current rows; they stay valid only while posts_ is not reloaded.
    for (int row = 0; row < posts_.rowCount(); ++row) listed.push_back(&posts_.at(row));
    // publishedPostRow compares what was listed before with what is listed now, together with the
    // title. It returns -1 when no row is found, and the confirmation message is then still shown.
    const int row = publishedPostRow(listedBefore, listed, title);
    if (row >= 0) {
        postsList->setCurrentRow(row, QItemSelectionModel::ClearAndSelect);
        postsList->scrollToRow(row);
        // Selecting alone shows nothing, so the click handler runs as if the member had clicked
        // the row.
        postsListClick();
    }
    dialogs().message(withValues(translated("PostsController", "Your post [%1] was published in the forum %2"),
                                 {title, view.currentForumId()}));
}
