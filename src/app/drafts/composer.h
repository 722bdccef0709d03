#pragma once
// The composer: a window in which a reply or a new post is written as rich text. What is typed
// is a draft like any other: listed in the drafts at once, written every few seconds while
// typing and when the window closes, published through the same flow as any draft and open to
// the external editor.
#include <QByteArray>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <string>

#include "drafts/composerdraft.h"

class QAction;
class QLabel;
class QLineEdit;
class QPushButton;
class QTextEdit;
class QToolBar;

namespace corvada {

// What a composer opens with. A reply gives "Re: <title>", the post's tags, the post's CID and
// the quotation; a new post gives nothing. When a draft of that title exists, it is opened (and a
// quotation given is added at its end).
struct ComposerStart {
    QString title;
    QString tags;             // separated by commas
    QString parentCid;        // kept with the draft as given and handed to publishing
    QByteArray quotationRtf;  // an RTF document to start with; may be empty
};

// What the composer asks of the window it belongs to.
struct ComposerHost {
    // The draft file of a title in the open forum (or the scratch pad).
    std::function<std::string(const std::string& title)> draftPath;
    // The title is listed in the drafts list, in place of previousTitle when that is not empty.
    std::function<void(const std::string& title, const std::string& previousTitle)> listDraft;
    // The draft file at path was written or removed (the search index reads it again).
    std::function<void(const std::string& path)> draftChanged;
    // "Post!": the saved draft of this title goes through the publish flow.
    std::function<void(const std::string& title, const ComposerDraft& draft)> publish;
    // The external editor runs on the saved draft of this title and returns when it ends.
    std::function<void(const std::string& title)> editExternally;
};

// How long what is typed may stay unsaved.
inline constexpr int kComposerAutosaveMs = 3000;

class Composer : public QWidget {
    Q_OBJECT
public:
    Composer(ComposerHost host, const ComposerStart& start, QWidget* parent = nullptr);
    ~Composer() override;

    // Writes the draft when anything is unsaved; false when it could not be written (the reason
    // shows in the window).
    bool save();
    // The title the draft is saved under; empty before its first save.
    QString draftTitle() const { return QString::fromStdString(savedTitle_); }
    QString parentCid() const { return QString::fromStdString(parentCid_); }
    bool hasUnsavedChanges() const { return dirty_; }
    void setAutosaveInterval(int ms) { autosave_.setInterval(ms); }

    QTextEdit* editor() const { return editor_; }
    QLineEdit* titleField() const { return title_; }
    QLineEdit* tagsField() const { return tags_; }

signals:
    // The draft was written under this title (by the autosave, a close or an explicit save).
    void saved(const QString& title);

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    void buildWindow();
    QAction* addTool(QToolBar* bar, const char* name, const QString& text, std::function<void()> run);
    void load(const ComposerStart& start);
    void changed();
    void addLink();
    void addPicture();
    void post();
    void editExternally();
    void showStatus(const QString& text);
    std::string pathOf(const std::string& title) const { return host_.draftPath(title); }

    ComposerHost host_;
    std::string savedTitle_;
    std::string savedTags_;    // as the notes beside the draft hold them
    std::string savedParent_;
    std::string parentCid_;
    bool dirty_ = false;
    bool loading_ = false;
    QTimer autosave_;
    QLineEdit* title_ = nullptr;
    QLineEdit* tags_ = nullptr;
    QTextEdit* editor_ = nullptr;
    QLabel* status_ = nullptr;
    QPushButton* postBtn_ = nullptr;
    QPushButton* externalBtn_ = nullptr;
};

}  // namespace corvada
