#pragma once
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QString>
#include <QTabWidget>
#include <QWidget>

#include <functional>
#include <string>

#include "app/forumviewstate.h"
#include "app/linklabel.h"
#include "app/posts/postsside.h"
#include "app/session.h"
#include "app/splitterbar.h"
#include "app/drafts/composer.h"
#include "drafts/notesmode.h"
#include "platform/rtf/richmemo.h"

namespace corvada {
class SearchService;
struct ReplyDraftStart;
}  // namespace corvada

// The main window's components the drafts subsystem works with, named as in the window. The
// Notes tab's mode decides which of the posts-side controls show, so those are here too.
struct DraftWidgets {
    QTabWidget* PageControl1 = nullptr;
    QWidget* currWorkTab = nullptr;            // Notes
    QWidget* TitlePanel = nullptr;
    corvada::LinkLabel* RefreshLabel = nullptr;
    corvada::LinkLabel* addQuibsLabel = nullptr;
    QLineEdit* extraQuibs = nullptr;
    corvada::LinkLabel* PostsOrDraftsLabel = nullptr;
    QCheckBox* ignoreUserChkbox = nullptr;
    corvada::LinkLabel* authorLabel = nullptr;
    QListWidget* draftsList = nullptr;
    QLabel* currentPostTitleEtc = nullptr;
    corvada::RichMemo* currentPost = nullptr;
    corvada::SplitterBar* Splitter4 = nullptr;
    QWidget* mainTagsPanel = nullptr;
    QLabel* tagCountLabel = nullptr;
    QLineEdit* postTitle = nullptr;
    QPushButton* editPostBtn = nullptr;
    QPushButton* sendPostBtn = nullptr;
    QPushButton* composeBtn = nullptr;         // opens the composer on the title box's draft
};

// What the Notes tab's modes ask of the posts subsystem and of the window; the window wires
// these.
struct DraftSteps {
    // The posts side, asked through its narrow interface.
    PostsSide* posts = nullptr;
    // Tells the window's listeners that the mode changed.
    std::function<void(corvada::NotesMode)> notesModeChanged;
    // The search index, told of each draft or note saved or deleted (null: none).
    std::function<corvada::SearchService*()> searchIndex;
    // Publishes the draft of a title with the tag text (as tagText gives it) through the
    // publish flow.
    std::function<void(const std::string& title, const std::string& tags)> publish;
};

// Drafts and notes, and the Notes tab's modes (scratch pad, and in a forum Posts or Drafts): the
// drafts list, the external editor and the mode switches.
class DraftsController : private DraftWidgets {
public:
    DraftsController(const DraftWidgets& widgets, const Session& session, ForumViewState& view,
                     DraftSteps steps);

    // Connects the components' signals to the handlers; window is the context of every
    // connection.
    void connectHandlers(QWidget* window);

    void enterScratchPadMode();
    void enterForumMode();
    void PostsOrDraftsLabelClick();
    void PostsOrDraftsLabelMouseDown(Qt::MouseButton button);
    void draftsListClick();
    void draftsListMouseUp(Qt::MouseButton button);
    void Button1Click();

    // The Notes tab's mode; the setter derives the tab caption, the Posts/Drafts label (text,
    // hint, cursor) and which of the posts and drafts controls show.
    corvada::NotesMode notesMode() const { return notesMode_; }
    void setNotesMode(corvada::NotesMode mode);
    // The open forum's count of new posts, shown in the tab caption ("<forum> (3 new)").
    void setNewPostCount(int newPosts);
    void markPostedDrafts();
    void deselectAll(QListWidget* list);
    void saveDraftsList();
    std::string draftPath(const std::string& title) const;
    void showDraft();
    // A reply to a shown post: a new draft titled after it (a title no draft has yet, so an
    // earlier reply is never written over), its document the quotation (or empty), answering
    // the post and offering its tags; listed, selected and shown in Drafts mode as a new draft
    // is.
    void openReplyDraft(const corvada::ReplyDraftStart& start);

    // Opens a composer (a reply, a new post or an existing draft); it is listed among the drafts
    // as soon as it has a title. The window owns it; it deletes itself when closed.
    corvada::Composer* openComposer(const corvada::ComposerStart& start);
    // The composer button: the draft named in the title box, or a new post when it is empty.
    void composeBtnClick();

private:
    // Back in Posts mode with a reply draft's title in the box, the tags of the post it answers
    // are selected (the member may change them) for "Post!".
    void offerReplyTags();
    const Session& session() const { return session_; }
    // The search index reads the document at path again, or drops it when it is gone.
    void indexDocument(const std::string& path);
    void reloadDraftsList();
    void listComposedDraft(const std::string& title, const std::string& previousTitle);
    void showPostsControls(bool on);
    // The tab caption: "Notes", or the forum's id with its count of new posts.
    void showCaption();

    const Session& session_;
    ForumViewState& view;
    DraftSteps steps_;
    corvada::NotesMode notesMode_ = corvada::NotesMode::ScratchPad;
    int newPosts_ = 0;
};
