// New posts kept before the click: after each refresh the new posts are kept behind, and a
// click on a post not kept yet keeps it at once and shows it when it is in place. Nothing of it
// ever asks or tells the member in a box.
#include "app/posts/postscontroller.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QStyleHints>

#include "app/prefetcher.h"
#include "posts/postfiles.h"
#include "posts/verifiedfetch.h"
#include "search/searchservice.h"
#include "storage/config.h"

using namespace corvada;

Prefetcher& PostsController::prefetcher() {
    if (!prefetcher_) {
        // Made at first use: the settings (gateways) are read after the window is built.
        Prefetcher::Steps steps;
        steps.programFolder = session().programFolder;
        steps.uhash = session().uhash;
        steps.gateways = gatewayList(session().gatewayPrefix, config().fallbackGateways);
        steps.ended = [this](const std::string& forumId, const std::string& cid, const PostKept& kept) {
            postKeptBehind(forumId, cid, kept);
        };
        steps.progress = [this](int kept, int total) { showKeepingProgress(kept, total); };
        prefetcher_ = std::make_unique<Prefetcher>(std::move(steps), nullptr);
    }
    return *prefetcher_;
}

void PostsController::prefetchNewPosts(const std::vector<std::string>& forumIds) {
    if (config().prefetchMB <= 0) return;
    prefetcher().prefetch(forumIds, config().prefetchMB);
}

void PostsController::stopPrefetching() {
    clickKeepTimer_.stop();
    if (prefetcher_) prefetcher_->stopAll();
}

void PostsController::waitForPrefetching() {
    if (prefetcher_) prefetcher_->waitUntilIdle();
}

bool PostsController::prefetching() const { return prefetcher_ && prefetcher_->busy(); }

void PostsController::showKeepingProgress(int kept, int total) {
    if (steps_.keepingProgress) steps_.keepingProgress(kept, total);
}

void PostsController::keepOnClick(int row) {
    clickKeepTimer_.stop();
    const TMyRec& rec = posts_.at(row);
    if (rec.ignored || documentKept(rec)) return;
    // A content id that cannot be fetched keeps its note: a double click says why in words.
    const PostDownload post{session().programFolder, view.currentForumId(), session().uhash, rec.cid, rec.title, {}};
    if (!std::holds_alternative<download::Ready>(checkDownload(post))) return;
    showNote(QCoreApplication::translate("PostsController", "Please wait... downloading from IPFS"));
    // Started once no double click follows: that one downloads in front, as it always has.
    clickKeepCid_ = rec.cid;
    clickKeepTimer_.start(QGuiApplication::styleHints()->mouseDoubleClickInterval());
}

void PostsController::keepClickedPost() {
    const int row = posts_.shownRow();
    if (row < 0 || posts_.at(row).cid != clickKeepCid_ || documentKept(posts_.at(row))) return;
    prefetcher().keepNow(view.currentForumId(), posts_.at(row));
}

void PostsController::postKeptBehind(const std::string& forumId, const std::string& cid, const PostKept& kept) {
    if (kept.ok)
        if (SearchService* index = steps_.searchIndex ? steps_.searchIndex() : nullptr)
            index->documentChanged(downloadedDocumentPath(session().programFolder, forumId, cid));
    // Only the post in view changes what the window shows.
    if (forumId != view.currentForumId()) return;
    const int row = posts_.shownRow();
    if (row < 0 || posts_.at(row).cid != cid || posts_.at(row).ignored) return;
    if (kept.ok) {
        const QString typedTitle = postTitle->text();  // showing it again is no new choice
        showPost(row, false);
        postTitle->setText(typedTitle);
        readWhenShownLongEnough(row);
    } else if (!documentKept(posts_.at(row))) {
        showNote(QCoreApplication::translate("PostsController",
                                             "This post could not be downloaded now: %1\nDouble click to try again")
                     .arg(QString::fromStdString(kept.reason)));
    }
}
