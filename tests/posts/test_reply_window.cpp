// Replies from the window against the reference service: a reply draft is published with its
// parent named in the sealed tags and is threaded under it; Reply and Quote on a shown post
// start such a draft.
#include <gtest/gtest.h>

#include <QAction>
#include <QTest>
#include <QTextCursor>

#include "app/corvadaMain.h"
#include "app/drafts/composer.h"
#include "drafts/draftdocument.h"
#include "drafts/draftnames.h"
#include "drafts/draftinfo.h"
#include "posts/forumindex.h"
#include "posts/postfiles.h"
#include "posts/replytag.h"
#include "posts/threads.h"
#include "postsfixture.h"
#include "storage/textfile.h"

using namespace corvada::test;

namespace {

class RepliesOnService : public ForumOpenOnService {
protected:
    int rowTitled(const std::string& title) const {
        for (int row = 0; row < f.forumPosts().rowCount(); ++row)
            if (w.record(row).title == title) return row;
        return -1;
    }
    std::vector<std::string> tagsListed() const {
        std::vector<std::string> out;
        for (int i = 0; i < f.tagsList->count(); ++i) out.push_back(f.tagsList->item(i)->text().toStdString());
        return out;
    }
};

TEST_F(RepliesOnService, AReplyDraftIsPublishedWithItsParentInTheSealedTags) {
    publishFromTheWindow(w, "Mine");
    ASSERT_EQ(w.titles(), std::vector<std::string>{"Mine"});
    const std::string parent = w.record(0).cid;
    const std::string draft = w.writeDraft("Re: Mine", "{\\rtf1\\ansi Agreed.}");
    ASSERT_TRUE(corvada::writeDraftInfo(draft, {parent, {"news"}}).ok());

    // The member picks a tag of their own; the reference is added to what was picked.
    f.postTitle->setText("Re: Mine");
    f.tagsList->clearSelection();
    f.newTag->setText("garden");
    f.newTagBtnClick();
    f.tagsList->findItems("garden", Qt::MatchExactly).at(0)->setSelected(true);
    w.app.dialogs.clear();
    f.sendPostBtnClick();
    ASSERT_EQ(w.app.dialogs.messages(), std::vector<std::string>{"Your post [Re: Mine] was published in the forum " +
                                                            std::string(kForumId)});

    const int row = rowTitled("Re: Mine");
    ASSERT_GE(row, 0);
    EXPECT_EQ(w.record(row).tags, "garden," + corvada::replyTagItem(parent) + ",");
    // The stored index carries the reference sealed: only the forum's passphrase reads it.
    EXPECT_EQ(slurp(w.forumPath("index.txt")).find("~reply"), std::string::npos);
    const std::vector<corvada::TMyRec> stored =
        corvada::readIndexFile(w.forumPath("index.txt"), kPassphrase, nullptr).posts;
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(stored[1].tags, w.record(row).tags);
    corvada::Threads threads;
    threads.build(stored);
    EXPECT_EQ(threads.parentOf(1), 0);
    EXPECT_EQ(threads.rows(), (std::vector<corvada::Threads::Row>{{0, 0}, {1, 1}}));
    EXPECT_EQ(f.forumPosts().parentOfPost(1), 0);
    // The reference is no tag to pick.
    EXPECT_EQ(tagsListed(), (std::vector<std::string>{"garden", "news"}));
}

TEST_F(RepliesOnService, ADraftWithoutAUsableParentIsAPlainPost) {
    publishFromTheWindow(w, "Mine");
    const std::string draft = w.writeDraft("Plain", "{\\rtf1\\ansi Nothing to answer.}");
    spit(corvada::draftInfoPath(draft), "parent=not a cid!\r\ntags=news\r\n");
    f.postTitle->setText("Plain");
    f.tagsList->clearSelection();
    f.tagsList->findItems("news", Qt::MatchExactly).at(0)->setSelected(true);
    f.sendPostBtnClick();
    const int row = rowTitled("Plain");
    ASSERT_GE(row, 0);
    EXPECT_EQ(w.record(row).tags, "news,");
}

// A downloaded post of two paragraphs, shown from the list.
class ReplyToAShownPost : public RepliesOnService {
protected:
    void SetUp() override {
        RepliesOnService::SetUp();
        publishFromTheWindow(w, "Harvest");
        ASSERT_EQ(w.titles(), std::vector<std::string>{"Harvest"});
        parent = w.record(0).cid;
        spit(corvada::downloadedDocumentPath(f.session().programFolder, kForumId, parent),
             "{\\rtf1\\ansi Seven marrows this year.\\par And one stubborn beetroot.\\par}");
        show(0);
        w.app.dialogs.clear();
    }
    void show(int row) {
        PostsWindow::select(f.postsList, {row});
        f.postsListClick();
    }
    QAction* action(const char* name) const { return f.postsList->findChild<QAction*>(name); }
    std::string draftText(const std::string& title) const {
        return slurp(corvada::draftPath(f.session().programFolder, kForumId, title));
    }
    // From Drafts mode with the reply draft titled title in the title box: Posts mode keeps the
    // title and offers the answered post's tag, and "Post!" publishes the draft under that post.
    void publishFromPostsMode(const std::string& title) {
        f.PostsOrDraftsLabelClick();
        ASSERT_EQ(f.notesMode(), corvada::NotesMode::Posts);
        EXPECT_EQ(f.postTitle->text().toStdString(), title);
        ASSERT_EQ(f.tagsList->selectedItems().size(), 1);
        EXPECT_EQ(f.tagsList->selectedItems()[0]->text(), "news");
        f.sendPostBtnClick();
        ASSERT_EQ(w.titles(), (std::vector<std::string>{"Harvest", title}));
        EXPECT_EQ(w.record(1).tags, "news," + corvada::replyTagItem(parent) + ",");
        EXPECT_EQ(f.forumPosts().parentOfPost(1), 0);
    }
    std::vector<std::string> draftsListed() const {
        std::vector<std::string> out;
        for (int i = 0; i < f.draftsList->count(); ++i) out.push_back(f.draftsList->item(i)->text().toStdString());
        return out;
    }

    std::string parent;
};

TEST_F(ReplyToAShownPost, ReplyWithASelectionQuotesItAndPublishesUnderTheParent) {
    // The second paragraph's first words are selected in the post.
    QTextCursor cursor = f.currentPost->document()->find("And one stubborn");
    ASSERT_FALSE(cursor.isNull());
    f.currentPost->setTextCursor(cursor);
    QTest::mouseClick(f.replyBtn, Qt::LeftButton);

    // The draft shows as a new draft does: Drafts mode, listed, selected, its title in the box.
    EXPECT_EQ(f.notesMode(), corvada::NotesMode::Drafts);
    EXPECT_EQ(draftsListed(), std::vector<std::string>{"Re: Harvest"});
    ASSERT_NE(f.draftsList->currentItem(), nullptr);
    EXPECT_TRUE(f.draftsList->currentItem()->isSelected());
    EXPECT_EQ(f.postTitle->text(), "Re: Harvest");
    const QString shown = f.currentPost->toPlainText();
    EXPECT_TRUE(shown.contains("wrote on")) << shown.toStdString();
    EXPECT_TRUE(shown.contains("And one stubborn")) << shown.toStdString();
    EXPECT_FALSE(shown.contains("beetroot")) << shown.toStdString();
    EXPECT_FALSE(shown.contains("marrows")) << shown.toStdString();
    EXPECT_EQ(corvada::readDraftInfo(corvada::draftPath(f.session().programFolder, kForumId, "Re: Harvest")).parentCid,
              parent);

    // Back in Posts mode the post's tags are offered; "Post!" publishes the reply under it.
    publishFromPostsMode("Re: Harvest");
}

TEST_F(ReplyToAShownPost, QuoteTakesTheFirstParagraphAndNeverOverwritesAnEarlierReply) {
    ASSERT_NE(action("quoteAction"), nullptr);
    action("quoteAction")->trigger();
    const std::string first = draftText("Re: Harvest");
    EXPECT_NE(first.find("Seven marrows"), std::string::npos) << first;
    EXPECT_EQ(first.find("beetroot"), std::string::npos) << first;

    // Reply without a selection quotes nothing; its title is one no draft has yet.
    f.PostsOrDraftsLabelClick();
    show(0);
    action("replyAction")->trigger();
    EXPECT_EQ(draftsListed(), (std::vector<std::string>{"Re: Harvest", "Re: Harvest (2)"}));
    EXPECT_EQ(f.postTitle->text(), "Re: Harvest (2)");
    EXPECT_EQ(draftText("Re: Harvest"), first);
    EXPECT_EQ(draftText("Re: Harvest (2)").find("marrows"), std::string::npos);
    EXPECT_EQ(slurp(w.forumPath("drafts.txt")), "Re: Harvest\r\nRe: Harvest (2)\r\n");

    // Deleting a reply draft forgets what it answered.
    const std::string second = corvada::draftPath(f.session().programFolder, kForumId, "Re: Harvest (2)");
    w.app.dialogs.answerNext(true);
    f.draftsListMouseUp(Qt::RightButton);
    EXPECT_FALSE(corvada::fileExists(second));
    EXPECT_FALSE(corvada::fileExists(corvada::draftInfoPath(second)));
}

// The composer Reply opens may give the draft another title: the draft still answers the post
// when it is published from the Notes tab, and nothing it carried stays under the old title.
TEST_F(ReplyToAShownPost, ARenamedReplyDraftStillAnswersThePost) {
    QTest::mouseClick(f.replyBtn, Qt::LeftButton);
    auto* composer = f.findChild<corvada::Composer*>(QStringLiteral("composer"));
    ASSERT_NE(composer, nullptr);
    ASSERT_EQ(composer->titleField()->text(), "Re: Harvest");
    composer->titleField()->end(false);
    QTest::keyClicks(composer->titleField(), " again");
    ASSERT_TRUE(composer->save());
    composer->close();
    EXPECT_EQ(draftsListed(), std::vector<std::string>{"Re: Harvest again"});
    const std::string before = corvada::draftPath(f.session().programFolder, kForumId, "Re: Harvest");
    EXPECT_FALSE(corvada::fileExists(corvada::draftInfoPath(before)));

    f.postTitle->setText("Re: Harvest again");
    publishFromPostsMode("Re: Harvest again");
}

TEST_F(ReplyToAShownPost, ActsOnlyOnAShownPostAndQuotesNoNoteInItsPlace) {
    // No post focused: nothing is shown.
    f.postsList->clearSelection();
    f.postsList->setCurrentRow(-1, QItemSelectionModel::NoUpdate);
    f.postsListClick();
    for (QWidget* button : std::initializer_list<QWidget*>{f.replyBtn, f.quoteBtn}) EXPECT_FALSE(button->isEnabled());
    for (const char* name : {"replyAction", "quoteAction"}) EXPECT_FALSE(action(name)->isEnabled()) << name;
    f.postsList->setFocus();
    QTest::keyClick(f.postsList, Qt::Key_Y, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(f.notesMode(), corvada::NotesMode::Posts);
    EXPECT_EQ(f.draftsList->count(), 0);

    // An ignored post shows a note in place of its document: Quote, by its shortcut, starts a
    // reply that quotes nothing.
    show(0);
    for (QWidget* button : std::initializer_list<QWidget*>{f.replyBtn, f.quoteBtn}) EXPECT_TRUE(button->isEnabled());
    f.ignoreUserChkbox->click();
    show(0);
    ASSERT_EQ(f.currentPost->toPlainText(), "This post is currently ignored");
    f.postsList->setFocus();
    QTest::keyClick(f.postsList, Qt::Key_Q, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(f.notesMode(), corvada::NotesMode::Drafts);
    EXPECT_EQ(f.postTitle->text(), "Re: Harvest");
    EXPECT_TRUE(corvada::isEmptyDraft(draftText("Re: Harvest")));
    EXPECT_EQ(corvada::readDraftInfo(corvada::draftPath(f.session().programFolder, kForumId, "Re: Harvest")).parentCid,
              parent);
}

}  // namespace
