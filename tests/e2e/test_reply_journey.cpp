// A conversation across two computers and one reference service: the author publishes, another
// member replies in the composer that "Reply" opens, quoting the post, the author's background
// refresh says so, its click shows the reply, and corvadactl prints the same conversation.
#include <gtest/gtest.h>

#include <QApplication>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTextCursor>

#include <sys/wait.h>
#include <unistd.h>

#include <memory>

#include "app/corvadaMain.h"
#include "app/creationDesc.h"
#include "app/drafts/composer.h"
#include "app/notifier.h"
#include "computer.h"
#include "drafts/draftnames.h"
#include "drafts/draftsguikit.h"
#include "forums/credentials.h"
#include "forums/forumrequests.h"
#include "net/transport.h"
#include "posts/threads.h"
#include "forums/forumfolder.h"
#include "posts/refreshround.h"
#include "protocol/md5.h"
#include "service/server.h"
#include "storage/textfile.h"

using namespace corvada::test;
using corvada::service::Service;
using Messages = std::vector<std::string>;

namespace {

const std::string kForum = "ConversationGazette2024";
const std::string kHarvest = "Harvest report";

std::string published(const std::string& title) {
    return "Your post [" + title + "] was published in the forum " + kForum;
}

// What `corvadactl ARGS…` prints with home as its program folder.
std::string corvadactl(const std::string& home, const std::vector<std::string>& args) {
    int out[2];
    if (pipe(out) != 0) return "";
    const pid_t pid = fork();
    if (pid == 0) {
        setenv("CORVADA_HOME", home.c_str(), 1);
        dup2(out[1], 1);
        close(out[0]);
        std::vector<char*> argv{const_cast<char*>(CORVADACTL_PATH)};
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(CORVADACTL_PATH, argv.data());
        _exit(127);
    }
    close(out[1]);
    std::string text;
    char buffer[4096];
    for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;) text.append(buffer, std::size_t(n));
    close(out[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) ADD_FAILURE() << "corvadactl exited with " << status;
    return text;
}

class ReplyJourney : public ::testing::Test {
protected:
    ReplyJourney() : service(startJourneyService(1000)) {
        editor = std::make_unique<StandInEditor>(editorControl);
        author = std::make_unique<Computer>(journeyIni(*service), "author");
        member = std::make_unique<Computer>(journeyIni(*service), "member");
    }

    void publishHarvest();
    void joinAsMember(const std::string& credentials);

    std::unique_ptr<Service> service;
    TempDir editorControl;
    std::unique_ptr<StandInEditor> editor;
    std::unique_ptr<Computer> author, member;
};

void ReplyJourney::publishHarvest() {
    author->openForum(kForum);
    TForm1& f = author->f();
    spit(corvada::draftPath(f.session().programFolder, kForum, kHarvest),
         "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fnil Calibri;}}\\pard\\f0 Seven marrows this year.\\par\n"
         "\\pard And one stubborn beetroot, still in the ground.\\par\n}\n");
    author->showPosts();
    f.tagsList->clearSelection();
    f.newTag->setText("garden");
    f.newTagBtn->click();
    for (QListWidgetItem* item : f.tagsList->findItems("garden", Qt::MatchExactly)) item->setSelected(true);
    f.postTitle->setText(QString::fromStdString(kHarvest));
    f.sendPostBtn->click();
    EXPECT_EQ(author->takeMessages(), Messages{published(kHarvest)});
}

void ReplyJourney::joinAsMember(const std::string& credentials) {
    member->use();
    TForm1& f = member->f();
    member->showTab(f.TabSheet1);
    f.joinForumId->setText(QString::fromStdString(kForum));
    f.joinQuibCode->setText(QString::fromStdString(service->mintQuibs(10000)));
    f.forumCredentials->setPlainText(QString::fromStdString(credentials));
    f.joinForumBtn->click();
    EXPECT_EQ(member->takeMessages(), Messages{"Congrats! You have now joined the forum!"});
}

}  // namespace

TEST_F(ReplyJourney, AReplyWithAQuotationIsAnnouncedToTheAuthorAndShownInItsThread) {
    // The author's forum with two more members joined by request; the credentials for a third.
    const std::string credentials = createCrowdedForum(*author, *service, kForum);
    ASSERT_FALSE(credentials.empty());
    ASSERT_NO_FATAL_FAILURE(publishHarvest());
    ASSERT_NO_FATAL_FAILURE(joinAsMember(credentials));

    // ---- The member reads the post and replies, quoting what is selected in it.
    ASSERT_NO_FATAL_FAILURE(member->openForum(kForum));
    TForm1& m = member->f();
    ASSERT_NO_FATAL_FAILURE(member->showPosts());
    const int row = member->postRow(QString::fromStdString(kHarvest));
    ASSERT_GE(row, 0);
    m.postsList->setCurrentRow(row, QItemSelectionModel::ClearAndSelect);
    m.postsListClick();
    m.postsListDblClick();  // downloaded from the service and shown
    EXPECT_EQ(member->takeMessages(), Messages{});
    QTextCursor selected = m.currentPost->document()->find("one stubborn beetroot");
    ASSERT_FALSE(selected.isNull()) << m.currentPost->toPlainText().toStdString();
    m.currentPost->setTextCursor(selected);
    ASSERT_TRUE(m.replyBtn->isEnabled());
    m.replyBtn->click();
    const std::string replyTitle = "Re: " + kHarvest;
    ASSERT_EQ(m.postTitle->text().toStdString(), replyTitle);
    const std::string draft = corvada::draftPath(m.session().programFolder, kForum, replyTitle);
    const std::string quotation = slurp(draft);
    ASSERT_NE(quotation.find("one stubborn beetroot"), std::string::npos) << quotation;
    // The member writes the answer under the quotation in the composer Reply opened, and posts it
    // from there with the post's tags it offers.
    corvada::Composer* composer = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* c = qobject_cast<corvada::Composer*>(w); c && c->isVisible()) composer = c;
    ASSERT_NE(composer, nullptr);
    EXPECT_EQ(composer->titleField()->text().toStdString(), replyTitle);
    EXPECT_EQ(composer->tagsField()->text(), "garden");
    EXPECT_TRUE(composer->editor()->toPlainText().contains("one stubborn beetroot"));
    QTextCursor end(composer->editor()->document());
    end.movePosition(QTextCursor::End);
    end.insertBlock();
    end.insertText("Well done!");
    QTest::mouseClick(composer->findChild<QPushButton*>(QStringLiteral("composerPostBtn")), Qt::LeftButton);
    EXPECT_EQ(member->takeMessages(), Messages{published(replyTitle)});

    // ---- The author's background refresh names the reply; its click shows it.
    author->use();
    TForm1& a = author->f();
    corvada::RecordingNotifier notes;
    a.setNotifier(&notes);
    author->showTab(a.TabSheet2);  // the forum is not in view
    // The round's work as the background refresher does it, with this computer's identity (the
    // refresher took the process's identity at start, before the computer was given its own).
    a.applyRefreshRound(corvada::refreshForums(a.session().programFolder, a.session().uhash,
                                               corvada::listForums(a.session().programFolder)));
    ASSERT_EQ(notes.shown.size(), 1u);
    EXPECT_EQ(notes.shown[0].text.rfind("1 reply to your post ‘" + kHarvest + "’\n", 0), 0u) << notes.shown[0].text;
    a.notificationClicked();
    EXPECT_EQ(a.notesMode(), corvada::NotesMode::Posts);
    const int replyRow = author->postRow(QString::fromStdString(replyTitle));
    ASSERT_GE(replyRow, 0);
    EXPECT_EQ(a.postsList->currentRow(), replyRow);
    EXPECT_TRUE(a.currentPostTitleEtc->text().startsWith(QString::fromStdString(replyTitle)));
    EXPECT_TRUE(a.inReplyToLabel->text().contains(QString::fromStdString(kHarvest)))
        << a.inReplyToLabel->text().toStdString();
    a.postsListDblClick();
    // The notification's click may have started the download already (prefetching, or the
    // single click's own): the post shows once it is kept.
    EXPECT_TRUE(QTest::qWaitFor([&] { return a.currentPost->toPlainText().contains("Well done!"); }, 20000));
    EXPECT_EQ(author->takeMessages(), Messages{});
    const QString shown = a.currentPost->toPlainText();
    EXPECT_TRUE(shown.contains("one stubborn beetroot")) << shown.toStdString();
    EXPECT_TRUE(shown.contains("Well done!")) << shown.toStdString();
    EXPECT_TRUE(shown.contains("wrote on")) << shown.toStdString();

    // ---- corvadactl prints the conversation as the author's window threads it.
    const corvada::ForumPosts& posts = a.forumPosts();
    corvada::Threads threads;
    threads.build(posts.posts());
    const std::size_t reply = posts.postOfRow(replyRow);
    const std::string printed =
        corvadactl(author->path(""), {"thread", "--forum", kForum, posts.posts()[reply].cid});
    std::string expected;
    for (const corvada::Threads::Row& r : threads.threadRows(reply)) {
        const corvada::TMyRec& rec = posts.posts()[r.pos];
        expected += std::string(std::size_t(2 * r.depth), ' ') + rec.title + "\t" + rec.cid + "\n";
    }
    std::string printedShort;  // each line's indentation, title and CID
    for (std::size_t start = 0; start < printed.size();) {
        const std::size_t end = printed.find('\n', start);
        const std::string line = printed.substr(start, end - start);
        printedShort += line.substr(0, line.find('\t')) + "\t" + line.substr(line.rfind('\t') + 1) + "\n";
        start = end == std::string::npos ? printed.size() : end + 1;
    }
    EXPECT_EQ(printedShort, expected) << printed;
    EXPECT_EQ(threads.threadRows(reply).size(), 2u);
}
