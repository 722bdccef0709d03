// Fetching, storing and loading a forum's index into the posts list, the tags list and the
// balance label.
#include "app/posts/postscontroller.h"
#include "app/failuremessage.h"
#include "app/posts/postslistmodel.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QSignalBlocker>

#include <algorithm>
#include <exception>

#include "net/transport.h"
#include "protocol/endpoints.h"
#include "app/backgroundwork.h"
#include "app/waitcursor.h"
#include "posts/datetext.h"
#include "posts/forumindex.h"
#include "posts/indexflow.h"
#include "posts/postfiles.h"
#include "forums/descriptionflow.h"
#include "posts/postrequests.h"
#include "posts/refreshround.h"
#include "posts/tagset.h"
#include "storage/config.h"
#include "storage/error.h"
#include "storage/forumsecrets.h"
#include "storage/programfolder.h"
#include "storage/privatefile.h"
#include "storage/textfile.h"
#include "app/userdialogs.h"
#include "platform/translation.h"

using namespace corvada;

void PostsController::RefreshLabelClick() { refreshIndexOrSay(); }

bool PostsController::refreshIndexOrSay() {
    bool cancelled = false;
    if (refreshIndex(&cancelled)) return true;
    if (!cancelled) dialogs().message(translated("PostsController", "Could not refresh the index\nPlease try "
                                                                    "again"));
    return false;
}

bool PostsController::refreshIndex(bool* cancelled, bool quietFailure) {
    stopOpeningRefresh();  // this refresh takes its place
    // Copies for the worker thread: the window's own state stays on this one.
    const std::string programFolder = session().programFolder;
    const std::string forumId = view.currentForumId();
    const std::string uhash = session().uhash;
    TransferControl control;
    const RefreshOutcome outcome =
        runWithProgress(postsList->window(), QCoreApplication::translate("PostsController", "Refreshing the index"), control,
                        [&](TransferControl& c) { return fetchForumIndex(programFolder, forumId, uhash, &c); });
    // A transport failure ends the action with its text in the error box, as it always has.
    if (const auto* failed = std::get_if<refresh::TransportFailed>(&outcome); failed && quietFailure) {
        loadIndex(forumId, "", false);
        forum_.setRefreshError(failed->error);
        showRefreshStatus(failed->error);
        if (steps_.refreshEnded) steps_.refreshEnded(forumId, failed->error);
        return true;
    }
    if (const auto* failed = std::get_if<refresh::TransportFailed>(&outcome)) throw Error(unreachableText(translated("PostsController", "the forum service"), failed->error));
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
        if (!appendTail(*done)) loadIndex(view.currentForumId(), done->index, false);
        prefetchNewPosts({forumId});
        // A refresh that worked clears an earlier failure everywhere it shows.
        forum_.setRefreshError(done->copyError);
        showRefreshStatus(done->copyError);
        if (steps_.refreshEnded) steps_.refreshEnded(forumId, done->copyError);
        return true;
    }
    dialogs().message(withValues(translated("PostsController",
                                            "There is a problem accessing this Forum: [%1]\nAre you sure, "
                                            "you are member of that forum?"),
                                 {view.currentForumId()}));
    steps_.enterScratchPadMode();
    return false;
}

bool PostsController::openForum() {
    stopOpeningRefresh();
    model_->change([this] { posts_.clear(); });
    forum_.open(forum_.id());  // what was read comes from its file again
    showRefreshStatus("");
    showSavedPostsOrder();
    // A forum read before opens on what is kept, at once and without the network; the service
    // is asked behind the list. Only a forum with nothing kept yet waits for its first index.
    if (!fileExists(indexFilePath(session().programFolder, view.currentForumId()))) {
        if (!refreshIndex(nullptr, true)) return false;
        startOpeningRefresh(false);  // the description still follows the service's
        return true;
    }
    loadIndex(view.currentForumId(), "", false);
    startOpeningRefresh(true);
    return true;
}

namespace {

// The service's copy of a kept description replaces it when it differs; true when it did.
bool refreshKeptDescription(const std::string& path, const std::string& uhash, const std::string& forumId,
                            TransferControl* control) {
    const DescriptionOutcome outcome = fetchDescription(uhash, forumId, control);
    const auto* fetched = std::get_if<describe::Fetched>(&outcome);
    if (!fetched || fetched->rtf.empty() || fetched->rtf == readPrivateTextFile(path)) return false;
    return writePrivateFile(path, fetched->rtf).ok();
}

}  // namespace

void PostsController::startOpeningRefresh(bool withIndex) {
    openingControl_ = std::make_unique<TransferControl>();
    openingContext_ = std::make_unique<QObject>();
    forum_.setRefreshing(true);
    if (steps_.status)
        openingTask_ = steps_.status->begin(QCoreApplication::translate("PostsController", "Refreshing the index"),
                                            [this] { stopOpeningRefresh(); });
    QObject* context = openingContext_.get();
    openingRefresh_ = std::thread([this, context, control = openingControl_.get(),
                                   programFolder = session().programFolder, forumId = view.currentForumId(),
                                   uhash = session().uhash, withIndex] {
        const LongWorkMark mark;  // a background round must not write this forum's files meanwhile
        std::optional<RefreshOutcome> outcome;
        if (withIndex) outcome = fetchForumIndex(programFolder, forumId, uhash, control);
        const bool descriptionChanged =
            !(outcome && std::holds_alternative<refresh::TransportFailed>(*outcome)) &&
            refreshKeptDescription(ProgramFolder(programFolder).forum(forumId).description(), uhash, forumId, control);
        if (control->cancelled()) return;
        QMetaObject::invokeMethod(
            context,
            [this, forumId, descriptionChanged, outcome = std::move(outcome)] {
                if (descriptionChanged && steps_.descriptionChanged) steps_.descriptionChanged(forumId);
                finishOpeningRefresh(forumId, outcome);
            },
            Qt::QueuedConnection);
    });
}

void PostsController::stopOpeningRefresh() {
    if (openingControl_) openingControl_->cancel();
    if (openingRefresh_.joinable()) openingRefresh_.join();
    openingContext_.reset();  // a result already on its way is dropped with it
    openingControl_.reset();
    forum_.setRefreshing(false);
    endOpeningTask("");
}

void PostsController::endOpeningTask(const std::string& error) {
    if (!steps_.status || !openingTask_) return;
    steps_.status->finish(openingTask_, error.empty() ? QString()
                                                      : QCoreApplication::translate("PostsController", "not refreshed: %1")
                                                            .arg(QString::fromStdString(error)));
    openingTask_ = 0;
}

void PostsController::waitForOpeningRefresh() {
    while (openingRefresh_.joinable()) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

void PostsController::finishOpeningRefresh(const std::string& forumId,
                                           const std::optional<RefreshOutcome>& outcome) {
    if (openingRefresh_.joinable()) openingRefresh_.join();
    openingControl_.reset();
    if (forumId == view.currentForumId() && outcome) {
        const std::string error = refreshFailureText(*outcome);
        if (const auto* done = std::get_if<refresh::Refreshed>(&*outcome)) {
            if (!appendTail(*done)) loadIndex(forumId, done->index, posts_.filterOn());
            prefetchNewPosts({forumId});
        }
        forum_.setRefreshError(error);
        showRefreshStatus(error);
        if (steps_.refreshEnded) steps_.refreshEnded(forumId, error);
        endOpeningTask(error);
    }
    forum_.setRefreshing(false);
    endOpeningTask("");
    // The context goes last: this call runs in it.
    openingContext_.release()->deleteLater();
}

void PostsController::showRefreshStatus(const std::string& error) {
    if (!refreshStatusLabel) return;
    refreshStatusLabel->setText(
        error.empty() ? QString()
                      : QCoreApplication::translate("PostsController", "not refreshed: %1").arg(QString::fromStdString(error)));
    refreshStatusLabel->setVisible(!error.empty());
}

std::string PostsController::forumPassphrase(const std::string& forumId) const {
    // Without the passphrase the index is still listed; its titles stay sealed.
    const auto unsealed = readSealedText(passphraseFilePath(session().programFolder, forumId));
    if (!quiet_) succeededOrShown(unsealed);
    return unsealed.ok() ? unsealed.value() : std::string();
}

bool PostsController::appendTail(const refresh::Refreshed& done) {
    if (!appendPosts(done.heldPosts, {}, {}, /*check=*/true)) return false;
    if (done.index.empty()) return true;  // nothing new: the list stays as it is
    const std::string_view text = done.index;
    return appendPosts(done.heldPosts,
                       done.headerLine.empty() ? text.substr(0, text.find_first_of("\r\n"))
                                               : std::string_view(done.headerLine),
                       done.newPostLines);
}

bool PostsController::takeRoundResult(const ForumRoundResult& r) {
    if (r.forumId != forum_.id() || !posts_.hasIndex()) return false;
    forum_.setRefreshError(r.failed ? r.error : std::string());
    showRefreshStatus(forum_.refreshError());
    if (r.failed || !r.changed) return true;
    quiet_ = true;
    const struct Loud {
        bool& quiet;
        ~Loud() { quiet = false; }
    } loud{quiet_};
    if (!appendPosts(r.heldPosts, r.headerLine, r.newPostLines)) loadIndex(forum_.id(), "", posts_.filterOn());
    return true;
}

bool PostsController::appendPosts(size_t heldPosts, std::string_view headerLine, const std::string& newPostLines,
                                  bool check) {
    // A tail fits only the posts held now, all of them of this forum.
    if (heldPosts == 0 || !posts_.hasIndex() || !forum_.seenKnown() || posts_.posts().size() != heldPosts)
        return false;
    if (check) return true;
    const IndexHeader header = parseIndexHeader(headerLine);
    std::vector<TMyRec> tail = parseIndexTail(newPostLines, forumPassphrase(forum_.id()));
    const size_t from = posts_.posts().size();
    model_->change([&] { posts_.append(header, std::move(tail)); });
    showTags();  // tags made for the next post stay
    balanceQuibsLabel->setText(
        QCoreApplication::translate("PostsController", "Current balance: %1 Quibs").arg(QString::fromStdString(header.balance)));
    balanceQuibsLabel->show();
    takeNewMarks(from);
    return true;
}

void PostsController::loadIndex(const std::string& forumId, const std::string& indexText, bool filter) {
    BusyCursor busy;
    const std::string passphrase = forumPassphrase(forumId);

    // The stored index is read as it is parsed, and only once the posts held before are let go:
    // a large forum's file is never held whole, nor its posts twice.
    auto read = [&] {
        return indexText.empty()
                   ? readIndexFile(indexFilePath(session().programFolder, forumId), passphrase, nullptr)
                   : readIndex(indexText, passphrase, nullptr);
    };
    std::exception_ptr failed;
    model_->change([&] {
        try {
            posts_.reload(read);
        } catch (...) {
            // The list must still end its change; it is left empty.
            failed = std::current_exception();
            posts_.load(LoadedIndex());
        }
        posts_.setFilter(filter);
    });
    if (failed) std::rethrow_exception(failed);
    const bool listed = posts_.hasIndex();
    forum_.clearNewTags();
    showTags();
    if (!listed) {
        clearShownPost();
        return;
    }
    takeNewMarks(0);

    balanceQuibsLabel->setText(
        QCoreApplication::translate("PostsController", "Current balance: %1 Quibs")
            .arg(QString::fromStdString(posts_.header().balance)));
    balanceQuibsLabel->show();
    showShownPostAgain();
}

void PostsController::showShownPostAgain() {
    const int shown = posts_.shownRow();
    if (shown < 0) {
        postsList->setCurrentRow(-1, QItemSelectionModel::NoUpdate);
        clearShownPost();
        return;
    }
    if (postsList->currentRow() != shown) postsList->setCurrentRow(shown, QItemSelectionModel::ClearAndSelect);
    postsList->scrollToRow(shown);
    // A title typed for the next post stays: reloading is no new choice of a post.
    const QString typedTitle = postTitle->text();
    showPost(shown, false);
    postTitle->setText(typedTitle);
}

void PostsController::showTags() {
    QSignalBlocker quiet(tagsList);
    tagsList->clear();
    QStringList tags;
    std::vector<std::string> all = posts_.tags();
    for (const std::string& tag : forum_.newTags()) {
        if (std::any_of(all.begin(), all.end(), [&](const std::string& t) { return tagEqualsIgnoringCase(t, tag); }))
            continue;  // published with it since
        all.insert(all.begin() + sortedTagPosition(all, int(all.size()), tag,
                                                   [](const auto& list, int i) { return std::string_view(list[size_t(i)]); }),
                   tag);
    }
    tags.reserve(qsizetype(all.size()));
    for (const auto& t : all) tags.push_back(QString::fromStdString(t));
    tagsList->addItems(tags);
    for (int i = 0; i < tagsList->count(); ++i)
        if (posts_.isTagSelected(all[size_t(i)])) tagsList->item(i)->setSelected(true);
}

void PostsController::takeTagSelection() {
    std::vector<std::string> selected;
    for (int i = 0; i < tagsList->count(); ++i)
        if (tagsList->item(i)->isSelected()) selected.push_back(tagsList->item(i)->text().toStdString());
    posts_.setSelectedTags(std::move(selected));
}
