// "Keep for offline reading…" on the posts list: the open forum's index refreshed, then every
// post not downloaded yet kept behind the progress window.
#include "app/posts/postscontroller.h"

#include <QCoreApplication>
#include <QAction>

#include <string>

#include "app/corvadaapplication.h"
#include "app/posts/keepofflinedialog.h"
#include "app/userdialogs.h"
#include "drafts/draftnames.h"
#include "posts/offline/keeprequest.h"
#include "posts/postfiles.h"
#include "search/searchservice.h"
#include "storage/config.h"
#include "storage/textfile.h"
#include "platform/translation.h"

using namespace corvada;

void PostsController::addKeepOfflineAction(QWidget* window) {
    auto* action = new QAction(QCoreApplication::translate("PostsController", "Keep for offline reading…"), postsList);
    action->setObjectName(QStringLiteral("keepForumOfflineAction"));
    postsList->setContextMenuPolicy(Qt::ActionsContextMenu);
    postsList->addAction(action);
    QObject::connect(action, &QAction::triggered, window, guarded([this] { keepForumOfflineClick(); }));
}

void PostsController::keepForumOfflineClick() {
    if (view.currentForumId().empty() || view.currentForumId() == kScratchPadForumId) {
        dialogs().message(translated("PostsController", "Open a forum first: its posts are kept for offline reading"));
        return;
    }
    // New posts are kept too. A failed refresh ends here as the Refresh link's does; the marks
    // the member set stay with their posts through it, and count.
    if (!refreshIndexOrSay()) return;
    stopPrefetching();  // keeping the forum takes over: no two write one post

    KeepRequest request = keepRequestFor(session().programFolder, view.currentForumId(), session().uhash, config());
    request.ignoredCids = posts_.ignoredCids();
    // Each post goes into the search index as it is kept, from the download threads.
    if (SearchService* index = steps_.searchIndex ? steps_.searchIndex() : nullptr)
        request.onKept = [index](const std::string& path) { index->documentChanged(path); };
    // The post in view may have been one of those kept: it shows its document in place of the
    // hint to download it, as a click on it would now, already while the summary is up.
    (void)keepForumOfflineWithProgress(postsList->window(), request, keepForumOffline,
                                       [this] { showKeptPostInView(); });
}

void PostsController::showKeptPostInView() {
    const int current = postsList->currentRow();
    if (current < 0 || current >= posts_.rowCount()) return;
    const TMyRec& rec = posts_.at(current);
    if (rec.ignored || currentPostTitleEtc->text().isEmpty() || !documentKept(rec))
        return;
    const QString typedTitle = postTitle->text();
    showPost(current, false);
    postTitle->setText(typedTitle);
}
