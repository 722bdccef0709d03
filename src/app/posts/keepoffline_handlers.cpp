// "Keep for offline reading…" on the posts list: the open forum's index refreshed, then every
// post not downloaded yet kept behind the progress window.
#include "app/posts/postscontroller.h"

#include <QAction>

#include <set>
#include <string>

#include "app/corvadaapplication.h"
#include "app/posts/keepofflinedialog.h"
#include "app/userdialogs.h"
#include "drafts/draftnames.h"
#include "posts/offline/keeprequest.h"
#include "posts/postfiles.h"
#include "posts/postitem.h"
#include "storage/config.h"
#include "storage/textfile.h"

using namespace corvada;

void PostsController::addKeepOfflineAction(QWidget* window) {
    auto* action = new QAction(QStringLiteral("Keep for offline reading…"), postsList);
    action->setObjectName(QStringLiteral("keepForumOfflineAction"));
    postsList->setContextMenuPolicy(Qt::ActionsContextMenu);
    postsList->addAction(action);
    QObject::connect(action, &QAction::triggered, window, guarded([this] { keepForumOfflineClick(); }));
}

void PostsController::keepForumOfflineClick() {
    if (view.currentForumId.empty() || view.currentForumId == kScratchPadForumId) {
        dialogs().message("Open a forum first: its posts are kept for offline reading");
        return;
    }
    // Marks live only in the list, and the refresh rebuilds it: they are read before and put
    // back after, so the marks the member set both count and stay.
    const std::set<std::string> ignored = ignoredPostCids(*postsList);
    // New posts are kept too. A failed refresh ends here as the Refresh link's does.
    if (!refreshIndexOrSay()) return;
    for (int i = 0; i < postsList->count(); ++i)
        if (PostItem* post = postItem(postsList->item(i)); post && ignored.count(post->rec.cid))
            post->setIgnored(true);

    KeepRequest request = keepRequestFor(session().programFolder, view.currentForumId, session().uhash, config());
    request.ignoredCids = ignored;
    // The post in view may have been one of those kept: it shows its document in place of the
    // hint to download it, as a click on it would now, already while the summary is up.
    (void)keepForumOfflineWithProgress(postsList->window(), request, keepForumOffline,
                                       [this] { showKeptPostInView(); });
}

void PostsController::showKeptPostInView() {
    QListWidgetItem* current = postsList->currentItem();
    const TMyRec* rec = postRecord(current);
    if (!rec || rec->ignored || currentPostTitleEtc->text().isEmpty() || !isSafeCid(rec->cid) ||
        !fileExists(downloadedDocumentPath(session().programFolder, view.currentForumId, rec->cid)))
        return;
    const QString typedTitle = postTitle->text();
    showPost(current, false);
    postTitle->setText(typedTitle);
}
