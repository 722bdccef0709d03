#include "app/drafts/composer.h"

#include <QAction>
#include <QCloseEvent>
#include <QDateTime>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextEdit>
#include <QToolBar>
#include <QVBoxLayout>

#include "app/corvadaapplication.h"
#include "app/layouthelpers.h"
#include "app/shortcuts.h"
#include "app/textdirection.h"
#include "app/userdialogs.h"
#include "drafts/composerdocument.h"
#include "drafts/draftnames.h"
#include "storage/textfile.h"

namespace corvada {
namespace {

constexpr int kMaxTitle = 75;  // as the title box of the Notes tab

}  // namespace

Composer::Composer(ComposerHost host, const ComposerStart& start, QWidget* parent)
    : QWidget(parent, Qt::Window), host_(std::move(host)), parentCid_(start.parentCid.toStdString()) {
    setObjectName(QStringLiteral("composer"));
    setAttribute(Qt::WA_DeleteOnClose);
    buildWindow();
    autosave_.setSingleShot(true);
    autosave_.setInterval(kComposerAutosaveMs);
    connect(&autosave_, &QTimer::timeout, this, [this] { save(); });
    load(start);
}

Composer::~Composer() {
    // Closed by its parent window's end without a close of its own: what is unsaved of a draft
    // already listed is still written.
    if (dirty_ && !savedTitle_.empty()) {
        ComposerDraft draft{composerRtf(*editor_->document()).toStdString(), tags_->text().toStdString(), parentCid_};
        (void)saveComposerDraft(pathOf(savedTitle_), draft);
    }
}

void Composer::buildWindow() {
    setWindowTitle(tr("Composer"));
    auto* v = new QVBoxLayout(this);

    auto* form = new QFormLayout;
    title_ = named(new QLineEdit(this), "composerTitle");
    title_->setMaxLength(kMaxTitle);
    title_->setAccessibleName(tr("Title"));
    tags_ = named(new QLineEdit(this), "composerTags");
    tags_->setAccessibleName(tr("Tags"));
    setHint(tags_, tr("Tags of the post, separated by commas"));
    auto* titleLabel = named(new QLabel(tr("&Title:"), this), "composerTitleLabel");
    titleLabel->setBuddy(title_);
    auto* tagsLabel = named(new QLabel(tr("T&ags:"), this), "composerTagsLabel");
    tagsLabel->setBuddy(tags_);
    setTabOrder(title_, tags_);
    form->addRow(titleLabel, title_);
    form->addRow(tagsLabel, tags_);
    v->addLayout(form);

    auto* bar = named(new QToolBar(this), "composerToolBar");
    bar->setAccessibleName(tr("Formatting"));
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    v->addWidget(bar);

    editor_ = named(new QTextEdit(this), "composerEditor");
    editor_->setAccessibleName(tr("Text of the post"));
    editor_->setAcceptRichText(true);
    editor_->setTabChangesFocus(true);  // Tab leaves the text, so every control is reachable by keys
    v->addWidget(editor_, 1);

    auto edit = [this](auto change) {
        return [this, change] {
            QTextCursor c = editor_->textCursor();
            change(c);
            editor_->setTextCursor(c);
            editor_->setFocus();
        };
    };
    addTool(bar, "composerBoldAction", tr("&Bold"), edit([](QTextCursor& c) { toggleCharStyle(c, CharStyle::Bold); }));
    addTool(bar, "composerItalicAction", tr("&Italic"),
            edit([](QTextCursor& c) { toggleCharStyle(c, CharStyle::Italic); }));
    addTool(bar, "composerUnderlineAction", tr("&Underline"),
            edit([](QTextCursor& c) { toggleCharStyle(c, CharStyle::Underline); }));
    addTool(bar, "composerBulletsAction", tr("Bulleted &list"),
            edit([](QTextCursor& c) { toggleList(c, ListStyle::Bulleted); }));
    addTool(bar, "composerNumbersAction", tr("&Numbered list"),
            edit([](QTextCursor& c) { toggleList(c, ListStyle::Numbered); }));
    addTool(bar, "composerQuotationAction", tr("&Quotation"), edit([](QTextCursor& c) { toggleQuotation(c); }));
    addTool(bar, "composerLinkAction", tr("Lin&k…"), [this] { addLink(); });
    addTool(bar, "composerPictureAction", tr("&Picture…"), [this] { addPicture(); });

    // Every tool stays on the bar, also in a longer language: none is hidden behind its overflow
    // button, out of Tab's reach.
    bar->setMinimumWidth(bar->sizeHint().width());

    auto* row = new QHBoxLayout;
    status_ = named(new QLabel(this), "composerStatus");
    status_->setAccessibleName(tr("Draft status"));
    status_->setWordWrap(true);
    externalBtn_ = named(new QPushButton(tr("Edit in the e&xternal editor"), this), "composerExternalBtn");
    externalBtn_->setAccessibleName(tr("Edit in the external editor"));
    // "Post!" keeps its "!" at its end in a right-to-left window.
    postBtn_ = named(new QPushButton(inOwnDirection(tr("P&ost!")), this), "composerPostBtn");
    postBtn_->setAccessibleName(tr("Post"));
    row->addWidget(status_, 1);
    row->addWidget(externalBtn_);
    row->addWidget(postBtn_);
    v->addLayout(row);
    connect(externalBtn_, &QPushButton::clicked, this, guarded([this] { editExternally(); }));
    connect(postBtn_, &QPushButton::clicked, this, guarded([this] { post(); }));
    for (const char* name : {"composerPostAction", "composerExternalAction"}) {
        auto* action = named(new QAction(this), name);
        applyShortcut(action);
        addAction(action);
        QPushButton* button = std::string_view(name) == "composerPostAction" ? postBtn_ : externalBtn_;
        connect(action, &QAction::triggered, button, &QPushButton::click);
    }

    // Tab walks in reading order: the fields, the tools, the text, the buttons.
    QWidget* previous = tags_;
    for (QAction* action : bar->actions()) {
        if (QWidget* button = bar->widgetForAction(action)) {
            setTabOrder(previous, button);
            previous = button;
        }
    }
    setTabOrder(previous, editor_);
    setTabOrder(editor_, externalBtn_);
    setTabOrder(externalBtn_, postBtn_);

    connect(editor_->document(), &QTextDocument::contentsChanged, this, [this] { changed(); });
    connect(title_, &QLineEdit::textEdited, this, [this] { changed(); });
    connect(tags_, &QLineEdit::textEdited, this, [this] { changed(); });
    fitOnPrimaryScreen(this, QSize(640, 480));
}

QAction* Composer::addTool(QToolBar* bar, const char* name, const QString& text, std::function<void()> run) {
    auto* action = named(new QAction(text, this), name);
    applyShortcut(action);
    action->setShortcutContext(Qt::WindowShortcut);
    QString hint = text;
    hint.remove(u'&');
    const QKeySequence key = action->shortcut();
    if (!key.isEmpty()) hint += QStringLiteral(" (%1)").arg(key.toString(QKeySequence::NativeText));
    action->setToolTip(hint);
    bar->addAction(action);
    // A tool button takes the focus from the keyboard too, and is named by its text.
    if (QWidget* button = bar->widgetForAction(action)) {
        button->setObjectName(QString::fromLatin1(name).replace(QLatin1String("Action"), QLatin1String("Button")));
        button->setFocusPolicy(Qt::StrongFocus);
        button->setAccessibleName(text.isEmpty() ? hint : QString(text).remove(u'&').remove(u'…'));
    }
    connect(action, &QAction::triggered, this, guarded(std::move(run)));
    return action;
}

void Composer::load(const ComposerStart& start) {
    loading_ = true;
    const std::string title = cleanDraftTitle(start.title.toStdString());
    title_->setText(QString::fromStdString(title));
    tags_->setText(start.tags);
    ComposerDraft existing;
    const bool opened = !title.empty() && fileExists(pathOf(title)) && loadComposerDraft(pathOf(title), existing);
    if (opened) {
        savedTitle_ = title;
        savedTags_ = existing.tags;
        savedParent_ = existing.parentCid;
        loadComposerRtf(QByteArray::fromStdString(existing.rtf), editor_->document());
        if (start.tags.isEmpty()) tags_->setText(QString::fromStdString(existing.tags));
        if (parentCid_.empty()) parentCid_ = existing.parentCid;
    }
    QTextCursor end(editor_->document());
    end.movePosition(QTextCursor::End);
    if (!start.quotationRtf.isEmpty()) {
        // The quotation goes below what the draft holds already: nothing typed is replaced.
        QTextDocument quotation;
        loadComposerRtf(start.quotationRtf, &quotation);
        if (!editor_->document()->isEmpty()) end.insertBlock();
        end.insertFragment(QTextDocumentFragment(&quotation));
    }
    editor_->document()->setModified(false);
    if (opened && start.quotationRtf.isEmpty()) {
        // A draft opened again shows from its start, and a long one is laid out from there in
        // steps once the window shows. A caret at its end would have all of it laid out before
        // the window could show (a 500 KB draft took most of a tenth of a second).
        editor_->moveCursor(QTextCursor::Start);
    } else {
        editor_->setTextCursor(end);  // below the quotation, where the answer goes
    }
    loading_ = false;
    // A reply is listed in the drafts at once; a new post once it has a title or text.
    dirty_ = !opened || !start.quotationRtf.isEmpty();
    if (!title.empty()) save();
    editor_->setFocus();
}

void Composer::changed() {
    if (loading_) return;
    dirty_ = true;
    if (!autosave_.isActive()) autosave_.start();
}

bool Composer::save() {
    autosave_.stop();
    if (!dirty_) return true;
    std::string title = cleanDraftTitle(title_->text().toStdString());
    if (title.empty()) {
        if (editor_->document()->isEmpty() && savedTitle_.empty()) {
            dirty_ = false;
            return true;  // nothing typed: nothing to keep
        }
        // Text without a title is kept under a title of its own, which the member may change.
        title = savedTitle_.empty()
                    ? cleanDraftTitle(tr("Untitled %1")
                                          .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh.mm.ss")))
                                          .left(kMaxTitle)
                                          .toStdString())
                    : savedTitle_;
        title_->setText(QString::fromStdString(title));
    }
    if (title != savedTitle_ && fileExists(pathOf(title))) {
        // Another draft has that title: it is never overwritten; this one stays where it was.
        showStatus(tr("A draft titled \"%1\" exists already; this one is kept as \"%2\".")
                       .arg(QString::fromStdString(title), QString::fromStdString(savedTitle_)));
        if (savedTitle_.empty()) return false;
        title = savedTitle_;
    }
    const std::string path = pathOf(title);
    const ComposerDraft draft{composerRtf(*editor_->document()).toStdString(), tags_->text().toStdString(), parentCid_};
    // The tags and parent are written only when they changed: a save while typing is one file.
    const bool notesChanged = title != savedTitle_ || draft.tags != savedTags_ || parentCid_ != savedParent_;
    const Status written = saveComposerDraft(path, draft, notesChanged);
    if (!written.ok()) {
        // Shown in the window, not in a box: the next autosave tries again.
        showStatus(tr("The draft could not be saved: %1").arg(QString::fromStdString(written.error())));
        autosave_.start();
        return false;
    }
    if (title != savedTitle_) {
        if (!savedTitle_.empty()) {
            const std::string before = pathOf(savedTitle_);
            removeComposerDraft(before);
            if (host_.draftChanged) host_.draftChanged(before);
        }
        if (host_.listDraft) host_.listDraft(title, savedTitle_);
        savedTitle_ = title;
    }
    if (host_.draftChanged) host_.draftChanged(path);
    savedTags_ = draft.tags;
    savedParent_ = parentCid_;
    dirty_ = false;
    showStatus(tr("Saved at %1").arg(QTime::currentTime().toString(QStringLiteral("hh:mm:ss"))));
    emit saved(QString::fromStdString(title));
    return true;
}

void Composer::closeEvent(QCloseEvent* e) {
    save();
    QWidget::closeEvent(e);
}

void Composer::addLink() {
    const std::optional<std::string> address =
        dialogs().askText(tr("Link").toStdString(), tr("Address of the link (https://… or mailto:…):").toStdString());
    if (!address || address->empty()) return;
    QTextCursor c = editor_->textCursor();
    if (!insertLink(c, QString::fromStdString(*address))) {
        dialogs().message(tr("\"%1\" is not a web or mail address.").arg(QString::fromStdString(*address)).toStdString());
        return;
    }
    editor_->setTextCursor(c);
}

void Composer::addPicture() {
    const std::string file = dialogs().choosePicture(tr("Picture").toStdString());
    if (file.empty()) return;
    QImageReader reader(QString::fromStdString(file));
    reader.setAutoTransform(true);
    const QImage image = reader.read();
    if (image.isNull()) {
        dialogs().message(tr("The picture could not be read: %1").arg(reader.errorString()).toStdString());
        return;
    }
    QTextCursor c = editor_->textCursor();
    if (!insertPicture(c, image)) {
        dialogs().message(tr("The post's pictures would be too large to show: a post shows pictures of at most "
                             "%n megapixels in all.",
                             nullptr, static_cast<int>(picturePixelBudget() / 1000000))
                              .toStdString());
        return;
    }
    editor_->setTextCursor(c);
}

void Composer::post() {
    if (!save() || savedTitle_.empty()) {
        if (savedTitle_.empty()) dialogs().message(tr("Post title cannot be blank").toStdString());
        return;
    }
    if (!host_.publish) return;
    ComposerDraft draft;
    if (!loadComposerDraft(pathOf(savedTitle_), draft)) return;
    host_.publish(savedTitle_, draft);
}

void Composer::editExternally() {
    if (!save() || savedTitle_.empty() || !host_.editExternally) return;
    host_.editExternally(savedTitle_);
    // The editor has ended: the composer shows what it left (a draft it emptied is gone).
    ComposerDraft draft;
    loading_ = true;
    if (loadComposerDraft(pathOf(savedTitle_), draft)) {
        // Shown from its start, as when the composer opens. The caret goes there before anything
        // is laid out (without a page size nothing is): left at the end, where the reading leaves
        // it, or moved from there, it would have all of a long draft laid out first. The page
        // size given back, the document is laid out from its start in steps.
        QTextDocument* doc = editor_->document();
        const QSizeF page = doc->pageSize();
        doc->setPageSize(QSizeF(0, 0));
        loadComposerRtf(QByteArray::fromStdString(draft.rtf), doc);
        editor_->moveCursor(QTextCursor::Start);
        doc->setPageSize(page);
    } else {
        editor_->clear();
        savedTitle_.clear();  // the flow removed the emptied draft and its entry
    }
    loading_ = false;
    dirty_ = false;
}

void Composer::showStatus(const QString& text) {
    status_->setText(text);
}

}  // namespace corvada
