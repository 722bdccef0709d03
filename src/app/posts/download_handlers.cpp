// Downloading the focused post from the IPFS gateway into the forum's "downloaded" folder.
#include "app/posts/postscontroller.h"
#include "app/failuremessage.h"
#include "app/richviews.h"
#include "app/backgroundwork.h"

#include <QCoreApplication>
#include <atomic>
#include <utility>

#include <QLabel>
#include <QListWidget>

#include "ipfs/cid.h"
#include "net/transport.h"
#include "protocol/endpoints.h"
#include "posts/postfiles.h"
#include "posts/postrequests.h"
#include "posts/verifiedfetch.h"
#include "search/searchservice.h"
#include "storage/config.h"
#include "storage/forumsecrets.h"
#include "storage/sealed.h"
#include "storage/textfile.h"
#include "app/userdialogs.h"
#include "platform/translation.h"

using namespace corvada;

namespace {

// Puts a caption back when the download ends, however it ends. Meanwhile the caption keeps at
// least its height, so that a shorter text does not move what is below it up and back.
struct CaptionBack {
    QLabel* label;
    QString text;
    int minimumHeight;
    CaptionBack(QLabel* label, QString text)
        : label(label), text(std::move(text)), minimumHeight(label->minimumHeight()) {
        label->setMinimumHeight(label->height());
    }
    ~CaptionBack() {
        label->setText(text);
        label->setMinimumHeight(minimumHeight);
    }
    CaptionBack(const CaptionBack&) = delete;
    CaptionBack& operator=(const CaptionBack&) = delete;
};

// The progress window names the post it fetches.
QString downloadTitle(const std::string& postTitle) {
    const std::string title = trim(postTitle);
    return title.empty() ? QCoreApplication::translate("PostsController", "Downloading the post")
                         : QCoreApplication::translate("PostsController", "Downloading “%1”")
                               .arg(QString::fromStdString(title));
}

// Which gateway served the post, and which were passed over and why.
QString servedByText(const download::Downloaded& post) {
    std::string text = withValues(translated("PostsController", "Served by %1"), {post.gateway});
    for (const std::string& passed : post.passedOver)
        text += "\n" + withValues(translated("PostsController", "Passed over %1"), {passed});
    return QString::fromStdString(text);
}

}  // namespace

void PostsController::postsListDblClick() {
    clickKeepTimer_.stop();  // the double click downloads in front
    const int row = postsList->currentRow();
    if (row < 0 || row >= posts_.rowCount()) return;
    const TMyRec* rec = &posts_.at(row);
    if (rec->ignored) {
        ignoreUserChkbox->setChecked(true);
        return;
    }
    ignoreUserChkbox->setChecked(false);
    // The member's own download takes over from the posts kept behind: no two write one post.
    stopPrefetching();

    const QString caption = currentPostTitleEtc->text();
    // The record may go if a load runs while we wait: the request keeps what it needs.
    const PostDownload post{session().programFolder, view.currentForumId(), session().uhash, rec->cid,
                            trim(caption.toStdString()),
                            gatewayList(session().gatewayPrefix, config().fallbackGateways)};
    const DownloadCheck check = checkDownload(post);
    if (!std::holds_alternative<download::Ready>(check)) {
        showDownloadRefusal(check, post.cid);
        return;
    }
    const auto& ready = std::get<download::Ready>(check);
    if (fileExists(ready.localPath) &&
        !dialogs().askYesNo(translated("PostsController", "File already available locally"),
                            translated("PostsController",
                                       "This file is already on your disk\nDownloading again will overwrite "
                                       "it\n\nIt will be surprising if you got anything different as the "
                                       "IPFS cloud is quite immutable (i.e always the same)")))
        return;

    std::atomic<bool> fetched{false};
    TransferControl control;
    const DownloadOutcome outcome = [&] {
        // The caption says what is going on while the gateways are asked; every ending puts it
        // back before anything is shown.
        const CaptionBack captionBack(currentPostTitleEtc, caption);
        currentPostTitleEtc->setText(
            QCoreApplication::translate("PostsController", "Please wait... downloading from IPFS"));
        return runWithProgress(postsList->window(), downloadTitle(rec->title), control,
                               [&](TransferControl& c) {
                                   return downloadPost(post, ready, [&](download::Step) { fetched = true; }, &c);
                               });
    }();
    if (std::holds_alternative<download::Cancelled>(outcome)) return;  // the window as it was
    // Once the gateways were asked, the gateway named by the last download no longer applies.
    if (fetched) currentPostTitleEtc->setToolTip(QString());
    showDownloadOutcome(outcome);
    if (std::holds_alternative<download::Downloaded>(outcome)) markRead(posts_.rowOf(post.cid));  // opened
}

void PostsController::showDownloadRefusal(const DownloadCheck& check, const std::string& cid) {
    if (std::holds_alternative<download::InvalidCid>(check))
        dialogs().message(withValues(translated("PostsController",
                                                "This post cannot be downloaded: the index lists it with an "
                                                "invalid content id\n\n[%1]"),
                                     {cid}));
    else if (const auto* unchecked = std::get_if<download::UncheckableCid>(&check))
        dialogs().message(withValues(
            translated("PostsController", "This post cannot be downloaded: its content id cannot be "
                                          "checked\n\n[%1]\n%2"),
            {cid, unchecked->error}));
}

void PostsController::showDownloadOutcome(const DownloadOutcome& outcome) {
    if (const auto* unreadable = std::get_if<download::PassphraseUnreadable>(&outcome)) {
        dialogs().message(unreadable->error);
    } else if (std::holds_alternative<download::NotMember>(outcome)) {
        dialogs().message(translated("PostsController", "Sorry. User does not seem to be part of the forum"));
    } else if (const auto* unavailable = std::get_if<download::Unavailable>(&outcome)) {
        dialogs().message(unavailablePostText(*unavailable, config().supportEmail));
    } else if (const auto* unwritten = std::get_if<download::TempNotWritten>(&outcome)) {
        dialogs().message(unwritten->error);
    } else if (const auto* sealed = std::get_if<download::NotUnsealed>(&outcome)) {
        dialogs().message(withValues(translated("PostsController",
                                                "Sorry, the RTF file could not be found\nMaybe there is a "
                                                "temporary Internet glitch?\n\nCheck: [%1]"),
                                     {sealed->tempPath}));
    } else if (const auto* failed = std::get_if<download::TransportFailed>(&outcome)) {
        dialogs().error(unreachableText(translated("PostsController", "the forum service"), failed->error));
    } else if (const auto* done = std::get_if<download::Downloaded>(&outcome)) {
        if (SearchService* index = steps_.searchIndex ? steps_.searchIndex() : nullptr)
            index->documentChanged(done->localPath);
        loadRtfFile(currentPost, done->localPath);
        // Names the gateway until another post is chosen.
        currentPostTitleEtc->setToolTip(servedByText(*done));
        QLabel* status = currentPostTitleEtc;
        QObject::connect(postsList->selectionModel(), &QItemSelectionModel::currentChanged, status,
                         [status] { status->setToolTip(QString()); }, Qt::SingleShotConnection);
        if (!done->recordError.empty()) dialogs().message(done->recordError);
    }
}
