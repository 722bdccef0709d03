// Reply and Quote on the post in view: the draft they start is made by the drafts side.
#include <QAction>
#include <QCoreApplication>
#include <QTextCursor>

#include "app/corvadaapplication.h"
#include "app/posts/postscontroller.h"
#include "drafts/draftreply.h"
#include "drafts/quotation.h"
#include "posts/datetext.h"
#include "posts/replytag.h"

using namespace corvada;

void PostsController::addReplyActions(QWidget* window) {
    // First in the menu: they act on the post the menu opened at.
    QAction* const before = postsList->actions().isEmpty() ? nullptr : postsList->actions().first();
    const auto add = [&](const char* name, const char* text, bool quote) {
        auto* action = new QAction(QCoreApplication::translate("PostsController", text), postsList);
        action->setObjectName(QString::fromLatin1(name));
        // Only while the posts list shows: in Drafts mode the keys do nothing.
        action->setShortcutContext(Qt::WindowShortcut);
        action->setEnabled(false);
        postsList->setContextMenuPolicy(Qt::ActionsContextMenu);
        postsList->insertAction(before, action);
        QObject::connect(action, &QAction::triggered, window, guarded([this, quote] { replyToShownPost(quote); }));
    };
    add("replyAction", QT_TRANSLATE_NOOP("PostsController", "Reply"), false);
    add("quoteAction", QT_TRANSLATE_NOOP("PostsController", "Quote"), true);
    QObject::connect(replyBtn, &QPushButton::clicked, window, guarded([this] { replyToShownPost(false); }));
    QObject::connect(quoteBtn, &QPushButton::clicked, window, guarded([this] { replyToShownPost(true); }));
}

void PostsController::enableReplyActions(bool on) {
    replyBtn->setEnabled(on);
    quoteBtn->setEnabled(on);
    for (QAction* action : postsList->actions())
        if (action->objectName() == QLatin1String("replyAction") || action->objectName() == QLatin1String("quoteAction"))
            action->setEnabled(on);
}

void PostsController::selectTags(const std::vector<std::string>& tags) {
    tagsList->clearSelection();
    for (const std::string& tag : tags)
        for (QListWidgetItem* item : tagsList->findItems(QString::fromStdString(tag), Qt::MatchExactly))
            item->setSelected(true);
}

void PostsController::replyToShownPost(bool quote) {
    const int row = posts_.shownRow();
    if (row < 0 || !steps_.openReplyDraft) return;
    const TMyRec& rec = posts_.at(row);
    ReplyDraftStart start;
    start.title = replyTitle(rec.title);
    start.parentCid = rec.cid;
    for (std::string_view tag : shownTagItems(rec.tags, /*trimItems=*/false)) start.tags.emplace_back(tag);
    // Only the post's own document is quoted, never the note shown in its place.
    const QString selection = currentPost->textCursor().selectedText();
    if (!rec.ignored && documentKept(rec) && (quote || !selection.trimmed().isEmpty())) {
        const QString quoted = quotedText(currentPost->toPlainText(), selection);
        if (!quoted.isEmpty()) {
            const QString date = postDateText(rec.timestamp, forum_.timeOffset()).value_or(QString());
            start.quotationRtf = quotationRtf(quoted, QString::fromStdString(rec.author), date).toStdString();
        }
    }
    steps_.openReplyDraft(start);
}
