// Handlers of the drafts list (clicking, deleting, posted marks) and the connections of the
// drafts and Notes-mode handlers.
#include <QCoreApplication>
#include <QEvent>
#include <QMouseEvent>

#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

#include "app/drafts/draftscontroller.h"
#include "app/failuremessage.h"
#include "app/listitems.h"
#include "app/corvadaapplication.h"
#include "drafts/draftdocument.h"
#include "drafts/draftnames.h"
#include "drafts/composerdraft.h"
#include "drafts/draftinfo.h"
#include "drafts/draftreply.h"
#include "drafts/draftslist.h"
#include "posts/replytag.h"
#include "posts/tagset.h"
#include "storage/textfile.h"
#include "app/userdialogs.h"
#include "platform/translation.h"

using corvada::guarded;

namespace {

// Watches the drafts list's mouse buttons. A right press is swallowed so that it does not move
// the selection: a right click deletes the entry selected before, wherever the pointer is.
class RightButtonWatcher : public QObject {
public:
    // The parent owns the watcher, so it is deleted with the object it is given (the drafts list,
    // in connectHandlers); onRelease is called for every button release, whichever button it was.
    RightButtonWatcher(QObject* parent, std::function<void(Qt::MouseButton)> onRelease)
        : QObject(parent), onRelease_(std::move(onRelease)) {}

protected:
    // Only press, release and double-click reach the checks below; every other event goes to the
    // base filter unchanged.
    bool eventFilter(QObject* watched, QEvent* e) override {
        const auto type = e->type();
        if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease &&
            type != QEvent::MouseButtonDblClick)
            return QObject::eventFilter(watched, e);
        // The static_cast holds because the three event types let through above are all mouse
        // events.
        const auto* mouse = static_cast<QMouseEvent*>(e);
        // The release callback runs before the event is kept or passed on, for every button;
        // draftsListMouseUp is the one that ignores buttons other than the right one.
        if (type == QEvent::MouseButtonRelease) onRelease_(mouse->button());
        // True swallows the event, so right presses, releases and double-clicks never reach the
        // list and the selection stays put; left-button events pass through and select as usual.
        return mouse->button() == Qt::RightButton;
    }

private:
    std::function<void(Qt::MouseButton)> onRelease_;
};

// A screen reader says "Title, posted" for an entry marked "*Title", whichever code listed or
// marked it.
void describeDrafts(QListWidget* list, int first, int last) {
    // first and last are inclusive, as the model's rowsInserted and dataChanged signals give them.
    for (int row = first; row <= last; ++row) {
        QListWidgetItem* item = list->item(row);
        // A row with no item is skipped.
        if (!item) continue;
        const QString text = item->text();
        // Example: "*Trip" gets "Trip, posted"; "Trip" gets an empty QVariant, which clears any
        // earlier spoken text so the reader falls back to the item's own text.
        const QVariant spoken =
            text.startsWith(QLatin1Char('*'))
                ? QVariant(QCoreApplication::translate("Corvada", "%1, posted").arg(text.mid(1)))
                : QVariant();
        // Writing only on a difference stops the loop: setData raises dataChanged, which comes
        // back here through connectHandlers, and that second pass finds the value equal and writes
        // nothing.
        if (item->data(Qt::AccessibleTextRole) != spoken) item->setData(Qt::AccessibleTextRole, spoken);
    }
}

// The texts of all rows in list order, marks included ("*Title" stays "*Title").
std::vector<std::string> entriesOf(const QListWidget* list) {
    std::vector<std::string> entries;
    entries.reserve(static_cast<size_t>(list->count()));
    for (int i = 0; i < list->count(); ++i) entries.push_back(list->item(i)->text().toStdString());
    return entries;
}

}  // namespace

// The widget pointers are copied into the private base; session and view are held by reference, so
// both must outlive the controller.
DraftsController::DraftsController(const DraftWidgets& widgets, const Session& session,
                                   ForumViewState& view, DraftSteps steps)
    : DraftWidgets(widgets), session_(session), view(view), steps_(std::move(steps)) {}

// Each connection ends when window is destroyed. Calling this twice would connect every handler
// twice and install a second right-button watcher.
void DraftsController::connectHandlers(QWidget* window) {
    QObject::connect(PostsOrDraftsLabel, &corvada::LinkLabel::clicked, window,
                     guarded([this] { PostsOrDraftsLabelClick(); }));
    QObject::connect(PostsOrDraftsLabel, &corvada::LinkLabel::pressed, window,
                     [this](Qt::MouseButton button) {
                         corvada::runHandler(
                             [this, button] { PostsOrDraftsLabelMouseDown(button); });
                     });
    QObject::connect(draftsList, &QListWidget::itemClicked, window,
                     guarded([this] { draftsListClick(); }));
    // Mouse events of a QListWidget arrive at its viewport, so the filter sits there. The watcher
    // is parented to draftsList and is freed with it.
    draftsList->viewport()->installEventFilter(
        new RightButtonWatcher(draftsList, [this](Qt::MouseButton button) {
            corvada::runHandler([this, button] { draftsListMouseUp(button); });
        }));
    QObject::connect(editPostBtn, &QPushButton::clicked, window,
                     guarded([this] { Button1Click(); }));
    // composeBtn may be null; it is then neither connected nor shown or hidden.
    if (composeBtn)
        QObject::connect(composeBtn, &QPushButton::clicked, window, guarded([this] { composeBtnClick(); }));
    // The spoken text follows every row that is added and every text change (such as
    // markPostedDrafts' setText), whichever code made it. The lambdas capture the list, not this.
    QObject::connect(draftsList->model(), &QAbstractItemModel::rowsInserted, window,
                     [list = draftsList](const QModelIndex&, int first, int last) {
                         describeDrafts(list, first, last);
                     });
    QObject::connect(draftsList->model(), &QAbstractItemModel::dataChanged, window,
                     [list = draftsList](const QModelIndex& from, const QModelIndex& to) {
                         describeDrafts(list, from.row(), to.row());
                     });
}

corvada::Composer* DraftsController::openComposer(const corvada::ComposerStart& start) {
    corvada::ComposerHost host;
    // Paths resolve against the forum open when the composer asks, not the one open when it
    // started.
    host.draftPath = [this](const std::string& title) { return draftPath(title); };
    host.listDraft = [this](const std::string& title, const std::string& previous) {
        listComposedDraft(title, previous);
    };
    // The composer reports each saved or removed draft file so the search index reads it again.
    host.draftChanged = [this](const std::string& path) { indexDocument(path); };
    host.publish = [this](const std::string& title, const corvada::ComposerDraft& draft) {
        // A reply names its parent in the sealed tags beside the tags typed.
        const std::vector<std::string> typed = corvada::typedTags(draft.tags);
        // When no publish step is wired, publishing does nothing.
        if (steps_.publish)
            steps_.publish(title, draft.parentCid.empty() ? corvada::tagText(typed)
                                                          : corvada::replyTagText(typed, draft.parentCid));
    };
    // The external editor flow reads its title from the title box, so the box is set first.
    host.editExternally = [this](const std::string& title) {
        postTitle->setText(QString::fromStdString(title));
        Button1Click();
    };
    // Parented to the list's top-level window, which owns it.
    auto* composer = new corvada::Composer(std::move(host), start, draftsList->window());
    composer->show();
    return composer;
}

void DraftsController::composeBtnClick() {
    corvada::ComposerStart start;
    // The title is cleaned; an empty one starts the composer without a title.
    start.title = QString::fromStdString(corvada::cleanDraftTitle(postTitle->text().toStdString()));
    openComposer(start);
}

// Four cases, e.g. with the list ["A", "*B"]: title "C", previous "B" renames row 1 to "C"
// (dropping its mark); title "A", previous "B" removes "*B" because "A" is already listed; title
// "D", no previous, appends "D"; title "A", no previous, changes nothing and writes no file.
void DraftsController::listComposedDraft(const std::string& title, const std::string& previousTitle) {
    std::vector<std::string> entries = entriesOf(draftsList);
    // The larger of the two indexes finds the title in either form, plain or marked, since an
    // absent form gives -1.
    const int listed = std::max(corvada::indexOfIgnoringCase(entries, title),
                                corvada::indexOfIgnoringCase(entries, "*" + title));
    const int before = previousTitle.empty()
                           ? -1
                           : std::max(corvada::indexOfIgnoringCase(entries, previousTitle),
                                      corvada::indexOfIgnoringCase(entries, "*" + previousTitle));
    // Renaming in place keeps the entry's row.
    if (before >= 0 && listed < 0) draftsList->item(before)->setText(QString::fromStdString(title));
    else if (before >= 0) delete draftsList->takeItem(before);
    else if (listed < 0) new QListWidgetItem(QString::fromStdString(title), draftsList);
    else return;
    saveDraftsList();
}

void DraftsController::draftsListClick() {
    const QListWidgetItem* item = draftsList->currentItem();
    // A click can leave the current item unselected (a Ctrl-click that deselects it); nothing
    // loads then.
    if (!item || !item->isSelected()) return;
    // The title box gets the bare title, so showDraft resolves the draft's file rather than a
    // marked name.
    postTitle->setText(QString::fromStdString(corvada::removeMarks(item->text().toStdString())));
    showDraft();
}

void DraftsController::draftsListMouseUp(Qt::MouseButton button) {
    const QList<QListWidgetItem*> selected = draftsList->selectedItems();
    // The swallowed right press left the selection as it was, so the first selected entry is the
    // one deleted, wherever the pointer was.
    if (selected.isEmpty() || button != Qt::RightButton) return;
    const std::string entry = selected.first()->text().toStdString();
    int index = -1;
    // An entry no longer found in the list is left alone.
    if (!corvada::findListItem(draftsList, QString::fromStdString(entry), index)) return;
    // Only an entry with no '*' anywhere asks first; a posted draft is deleted without a question.
    // The wording depends on whether the scratch pad's notes are open.
    if (entry.find('*') == std::string::npos) {
        const std::string question =
            view.currentForumId() != corvada::kScratchPadForumId
                ? corvada::translated("DraftsController", "This draft does not look like it was put to use, "
                                                          "\n"
                                                          "are you sure you want to delete it?")
                : corvada::translated("DraftsController", "This is a personal note, \nare you sure you want "
                                                          "to delete it?");
        if (!corvada::dialogs().askYesNo(corvada::translated("DraftsController", "Delete an unused draft/note?"),
                                         question))
            return;
    }
    const std::string path = draftPath(corvada::removeMarks(entry));
    // With what it carries beside it (its tags and the post it answers), if anything.
    corvada::removeComposerDraft(path);
    // Told after the file is gone, so the search index drops the document.
    indexDocument(path);
    currentPost->clear();
    // takeItem removes the row, and delete frees the item.
    delete draftsList->takeItem(index);
    saveDraftsList();
}

void DraftsController::markPostedDrafts() {
    // markPosted must give back one entry per row, in row order, since each row takes the entry at
    // its own index.
    const std::vector<std::string> marked =
        corvada::markPosted(entriesOf(draftsList), steps_.posts->postTitles());
    for (int i = 0; i < draftsList->count(); ++i)
        draftsList->item(i)->setText(QString::fromStdString(marked[static_cast<size_t>(i)]));
}

void DraftsController::deselectAll(QListWidget* list) { list->clearSelection(); }

// The file is the one of the forum open now, so the list must already hold that forum's entries.
void DraftsController::saveDraftsList() {
    // A list that cannot be written is reported; the titles stay listed in the window.
    corvada::succeededOrShown(corvada::saveDraftsListFile(
        corvada::draftsListPath(session().programFolder, view.currentForumId()), entriesOf(draftsList)));
}

void DraftsController::openReplyDraft(const corvada::ReplyDraftStart& start) {
    if (notesMode_ == corvada::NotesMode::ScratchPad) return;  // a reply answers a forum's post
    const std::string base = corvada::cleanDraftTitle(start.title);
    // A title that cleans down to nothing makes no draft.
    if (base.empty()) return;
    const std::vector<std::string> entries = entriesOf(draftsList);
    const auto taken = [&](const std::string& title) {
        return corvada::fileExists(draftPath(title)) || corvada::indexOfIgnoringCase(entries, title) >= 0 ||
               corvada::indexOfIgnoringCase(entries, "*" + title) >= 0;
    };
    std::string title = base;
    // Example: when "Re: Trip" is already a file or listed (plain or as "*Re: Trip"), the draft
    // becomes "Re: Trip (2)", then "(3)", and so on.
    for (int n = 2; taken(title); ++n) title = base + " (" + std::to_string(n) + ")";

    const std::string path = draftPath(title);
    const std::string document = start.quotationRtf.empty() ? corvada::newDraftDocument() : start.quotationRtf;
    if (!corvada::succeededOrShown(corvada::writeTextFile(path, document))) return;
    // A draft whose info cannot be written is deleted again, so no reply draft exists without the
    // post it answers.
    if (!corvada::succeededOrShown(corvada::writeDraftInfo(path, {start.parentCid, start.tags}))) {
        corvada::deleteFile(path);
        return;
    }
    indexDocument(path);

    // As a new draft is shown: Drafts mode, the title listed and selected, its document in view.
    if (notesMode_ == corvada::NotesMode::Posts) PostsOrDraftsLabelClick();
    auto* item = new QListWidgetItem(QString::fromStdString(title), draftsList);
    saveDraftsList();
    // ClearAndSelect leaves the new entry as the only one selected.
    draftsList->setCurrentItem(item, QItemSelectionModel::ClearAndSelect);
    draftsList->scrollToItem(item);
    // showDraft reads its path from the title box, so the box is set before it runs.
    postTitle->setText(QString::fromStdString(title));
    currentPost->clear();
    showDraft();
    // The answer is written in the composer, on the draft just made (its quotation is in it).
    corvada::ComposerStart composerStart;
    composerStart.title = QString::fromStdString(title);
    QStringList tags;
    for (const std::string& tag : start.tags) tags << QString::fromStdString(tag);
    // Tags are joined with ", ", e.g. {"a", "b"} gives "a, b".
    composerStart.tags = tags.join(QStringLiteral(", "));
    composerStart.parentCid = QString::fromStdString(start.parentCid);
    openComposer(composerStart);
}
