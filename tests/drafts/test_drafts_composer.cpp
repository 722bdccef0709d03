// The composer in the window: a draft like any other (listed at once, kept while typing and on
// close, opened again as written), handed to the publish flow and the external editor, and
// what a kill -9 while typing leaves of it.
#include <QAction>
#include <QApplication>
#include <QProcess>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>
#include <QTextDocument>
#include <QTextEdit>

#include <algorithm>
#include <chrono>
#include <sstream>

#include "app/corvadaMain.h"
#include "accessibilitywalk.h"
#include "app/drafts/composer.h"
#include "app/translations.h"
#include "platform/languagechoice.h"
#include "pseudowalk.h"
#include "draftsguikit.h"
#include "drafts/composerdocument.h"
#include "drafts/composerdraft.h"
#include "drafts/draftnames.h"
#include "drafts/quotation.h"
#include "platform/rtf/rtf.h"
#include "storage/textfile.h"
#include "support/tempdir.h"

namespace corvada::test {
namespace {

using Entries = std::vector<std::string>;

// The text of a draft file as our reader shows it.
QString draftText(const std::string& path) {
    QTextDocument doc;
    readRtf(QByteArray::fromStdString(readFileBytes(path)), &doc);
    return doc.toPlainText();
}

class ComposerWindow : public DraftsWindow {
protected:
    // The composer the button opened for the title typed in the title box.
    Composer* compose(const std::string& typed) {
        f().postTitle->setText(QString::fromStdString(typed));
        QTest::mouseClick(f().composeBtn, Qt::LeftButton);
        auto* composer = f().findChild<Composer*>(QStringLiteral("composer"));
        if (composer) composer->setObjectName(QStringLiteral("composer in use"));  // the next one is found anew
        return composer;
    }
};

TEST_F(ComposerWindow, AReplyIsListedAtOnceWithItsTagsParentAndQuotation) {
    ComposerStart start{QStringLiteral("Re: Otters"), QStringLiteral("animals, rivers"), QStringLiteral("bafyParentCid"),
                        quotationRtf(QStringLiteral("They hold hands."), QStringLiteral("ann"), QStringLiteral("1.2.26"))};
    Composer* composer = f().openComposer(start);
    ASSERT_NE(composer, nullptr);
    EXPECT_EQ(entries(f().draftsList), Entries{"Re: Otters"});
    EXPECT_EQ(slurp(app->path("data/forums/drafts.txt")), "Re: Otters\r\n");
    ComposerDraft draft;
    ASSERT_TRUE(loadComposerDraft(f().draftPath("Re: Otters"), draft));
    EXPECT_EQ(draft.tags, "animals, rivers");
    EXPECT_EQ(draft.parentCid, "bafyParentCid");
    EXPECT_EQ(draftText(f().draftPath("Re: Otters")), "ann wrote on 1.2.26:\nThey hold hands.\n");
    // The caret waits in the empty paragraph after the quotation.
    QTest::keyClicks(composer->editor(), QStringLiteral("Mine too."));
    composer->close();
    EXPECT_EQ(draftText(f().draftPath("Re: Otters")), "ann wrote on 1.2.26:\nThey hold hands.\nMine too.");

    // Quoting again into the same reply adds below what is there; nothing is replaced.
    start.quotationRtf = quotationRtf(QStringLiteral("Second thought."), QStringLiteral("ann"), QString());
    composer = f().openComposer(start);
    EXPECT_EQ(composer->editor()->toPlainText(),
              "ann wrote on 1.2.26:\nThey hold hands.\nMine too.\nann wrote:\nSecond thought.\n");
    composer->close();
    EXPECT_EQ(entries(f().draftsList), Entries{"Re: Otters"});

    // Deleting the draft from the list takes what it carried beside it too.
    clickRow(f().draftsList, 0, Qt::LeftButton);
    app->dialogs.answerNext(true);
    clickRow(f().draftsList, 0, Qt::RightButton);
    EXPECT_EQ(entries(f().draftsList), Entries{});
    EXPECT_FALSE(fileExists(f().draftPath("Re: Otters")));
    EXPECT_FALSE(fileExists(draftInfoPath(f().draftPath("Re: Otters"))));
}

TEST_F(ComposerWindow, ClosingSavesAndReopeningShowsTheDocument) {
    Composer* composer = compose("Otter note");
    ASSERT_NE(composer, nullptr);
    composer->setAutosaveInterval(60 * 60 * 1000);  // only the close saves here
    QTest::keyClicks(composer->editor(), QStringLiteral("plain "));
    composer->findChild<QAction*>(QStringLiteral("composerBoldAction"))->trigger();
    QTest::keyClicks(composer->editor(), QStringLiteral("strong"));
    composer->tagsField()->setText(QStringLiteral("otters"));
    QTest::keyClicks(composer->tagsField(), QStringLiteral(", dawn"));
    EXPECT_TRUE(composer->hasUnsavedChanges());
    composer->close();
    EXPECT_EQ(draftText(f().draftPath("Otter note")), "plain strong");

    composer = compose("Otter note");
    ASSERT_NE(composer, nullptr);
    EXPECT_EQ(composer->editor()->toPlainText(), "plain strong");
    const QTextBlock block = composer->editor()->document()->begin();
    auto it = block.begin();
    EXPECT_NE(it.fragment().charFormat().fontWeight(), QFont::Bold);
    ++it;
    ASSERT_FALSE(it.atEnd());
    EXPECT_EQ(it.fragment().text(), "strong");
    EXPECT_EQ(it.fragment().charFormat().fontWeight(), QFont::Bold);
    EXPECT_EQ(composer->tagsField()->text(), "otters, dawn");
    EXPECT_FALSE(composer->hasUnsavedChanges());
    composer->close();
    EXPECT_EQ(entries(f().draftsList), Entries{"Otter note"});
}

TEST_F(ComposerWindow, AutosavesWhileTyping) {
    Composer* composer = compose("");
    ASSERT_NE(composer, nullptr);
    composer->setAutosaveInterval(50);
    QTest::keyClicks(composer->editor(), QStringLiteral("no title yet"));
    // Text without a title is kept under one of its own, listed like any draft.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !composer->hasUnsavedChanges(); }, 5000));
    const std::string title = composer->draftTitle().toStdString();
    EXPECT_EQ(composer->titleField()->text().toStdString(), title);
    EXPECT_EQ(entries(f().draftsList), Entries{title});
    EXPECT_EQ(draftText(f().draftPath(title)), "no title yet");

    // A new title moves the draft and its entry; the old file goes.
    composer->titleField()->selectAll();
    QTest::keyClicks(composer->titleField(), QStringLiteral("Named"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !composer->hasUnsavedChanges(); }, 5000));
    EXPECT_EQ(entries(f().draftsList), Entries{"Named"});
    EXPECT_EQ(draftText(f().draftPath("Named")), "no title yet");
    EXPECT_FALSE(fileExists(f().draftPath(title)));
    composer->close();
}

TEST_F(ComposerWindow, NeverOverwritesAnotherDraftOfTheTitleTyped) {
    editor->willWrite(rtfWithText("Written outside"));
    createOrEdit("Taken");
    Composer* composer = compose("Mine");
    ASSERT_NE(composer, nullptr);
    QTest::keyClicks(composer->editor(), QStringLiteral("my words"));
    composer->titleField()->setText(QStringLiteral("Taken"));
    QTest::keyClicks(composer->titleField(), QStringLiteral(" "));  // an edit of the field
    composer->titleField()->setText(QStringLiteral("Taken"));
    ASSERT_TRUE(composer->save());
    EXPECT_EQ(draftText(f().draftPath("Taken")), "Written outside");
    EXPECT_EQ(draftText(f().draftPath("Mine")), "my words");
    EXPECT_EQ(composer->draftTitle(), "Mine");
    EXPECT_EQ(entries(f().draftsList), (Entries{"Taken", "Mine"}));
    composer->close();
}

TEST_F(ComposerWindow, HandsTheDraftToTheExternalEditorAndThePublishFlow) {
    Composer* composer = compose("Both ways");
    ASSERT_NE(composer, nullptr);
    QTest::keyClicks(composer->editor(), QStringLiteral("typed here"));
    editor->willEditAsRtf(rtfWithText("changed outside"));
    QTest::mouseClick(composer->findChild<QPushButton*>(QStringLiteral("composerExternalBtn")), Qt::LeftButton);
    // The editor was started on the composer's saved draft, and the composer shows what it left.
    EXPECT_EQ(editor->log(), (Entries{"1", f().draftPath("Both ways")}));
    EXPECT_EQ(composer->editor()->toPlainText(), "changed outside");
    EXPECT_FALSE(composer->hasUnsavedChanges());

    // A long document left by the editor is shown from its start and laid out in steps.
    std::string longRtf = "{\\rtf1\\ansi ";
    for (int n = 0; n < 3000; ++n) longRtf += "Paragraph " + std::to_string(n) + " written outside.\\par ";
    longRtf += "The end.}";
    editor->willEditAsRtf(longRtf);
    QTest::mouseClick(composer->findChild<QPushButton*>(QStringLiteral("composerExternalBtn")), Qt::LeftButton);
    QTextDocument* doc = composer->editor()->document();
    ASSERT_EQ(doc->blockCount(), 3001);
    const auto laidOut = [](const QTextBlock& b) { return b.layout() && b.layout()->lineCount() > 0; };
    EXPECT_FALSE(laidOut(doc->lastBlock()));
    EXPECT_EQ(composer->editor()->textCursor().position(), 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return laidOut(doc->lastBlock()); }, 10000));

    // No forum is open: the publish flow says so, as for "Post!" in the Notes tab.
    app->dialogs.clear();
    QTest::mouseClick(composer->findChild<QPushButton*>(QStringLiteral("composerPostBtn")), Qt::LeftButton);
    ASSERT_EQ(app->dialogs.messages().size(), 1u);
    EXPECT_NE(app->dialogs.messages()[0].find("Currently no Forum has been selected"), std::string::npos);
    composer->close();
}

// Every control has a name for screen readers and every text is ours, translated: in the
// pseudo-translation none bypasses it or is cut, German is whole, and a right-to-left language
// mirrors the window.
TEST_F(ComposerWindow, EveryControlIsNamedTranslatedAndMirrored) {
    Composer* composer = compose("Named");
    ASSERT_NE(composer, nullptr);
    EXPECT_EQ(accessibilityFaults(composer), std::vector<std::string>{});
    // Tab reaches every control in reading order, and leaves the text instead of typing a tab.
    composer->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(composer));
    composer->titleField()->setFocus(Qt::TabFocusReason);
    std::vector<std::string> walked{composer->titleField()->objectName().toStdString()};
    for (int i = 0; i < 12; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        walked.push_back(QApplication::focusWidget()->objectName().toStdString());
    }
    EXPECT_EQ(walked, (Entries{"composerTitle", "composerTags", "composerBoldButton", "composerItalicButton",
                               "composerUnderlineButton", "composerBulletsButton", "composerNumbersButton",
                               "composerQuotationButton", "composerLinkButton", "composerPictureButton",
                               "composerEditor", "composerExternalBtn", "composerPostBtn"}));
    composer->close();

    struct Language {
        const char* code;
        Qt::LayoutDirection direction;
    };
    for (const Language& language : {Language{kPseudoLanguage, Qt::LeftToRight}, Language{"de", Qt::LeftToRight},
                                     Language{"he", Qt::RightToLeft}}) {
        installTranslations(language.code);
        composer = f().openComposer(ComposerStart{});
        composer->show();
        QApplication::processEvents();
        const Findings found = walk(composer);
        if (std::string(language.code) == kPseudoLanguage) {
            expectClean(found, "composer");
            EXPECT_TRUE(composer->windowTitle().startsWith(u'[')) << composer->windowTitle().toStdString();
        }
        EXPECT_TRUE(found.cut.isEmpty()) << language.code << ": " << found.cut.join(u'\n').toStdString();
        EXPECT_EQ(composer->layoutDirection(), language.direction) << language.code;
        if (std::string(language.code) == "de") {
            EXPECT_EQ(composer->windowTitle(), "Editor");
            EXPECT_EQ(composer->findChild<QPushButton*>(QStringLiteral("composerPostBtn"))->text(), "&Veröffentlichen!");
        }
        composer->close();
    }
    installTranslations("en");
}

// A long draft opens at its start, and only what shows first is laid out before the window
// shows; the rest follows in steps. (With the caret at its end, all of it was laid out first.)
TEST(ComposerOpen, ALongDraftShowsFromItsStartAndIsLaidOutInSteps) {
    guiApp();
    TempDir folder;
    QTextDocument draft;
    QTextCursor c(&draft);
    for (int n = 0; n < 3000; ++n) {
        c.insertText(QStringLiteral("Paragraph %1 of a long answer about otters. ").arg(n));
        c.insertBlock();
    }
    c.insertText(QStringLiteral("The end."));
    ComposerHost host;
    host.draftPath = [&](const std::string& title) { return folder.file(title + ".rtf"); };
    ASSERT_TRUE(saveComposerDraft(host.draftPath("Long"), {composerRtf(draft).toStdString(), "", ""}).ok());

    ComposerStart start;
    start.title = QStringLiteral("Long");
    Composer composer(host, start);
    composer.resize(640, 480);
    composer.show();
    QApplication::processEvents();
    QTextDocument* doc = composer.editor()->document();
    ASSERT_EQ(doc->blockCount(), 3001);
    const auto laidOut = [](const QTextBlock& b) { return b.layout() && b.layout()->lineCount() > 0; };
    EXPECT_TRUE(laidOut(doc->firstBlock()));
    EXPECT_FALSE(laidOut(doc->lastBlock()));
    EXPECT_EQ(composer.editor()->textCursor().position(), 0);
    EXPECT_EQ(composer.editor()->verticalScrollBar()->value(), 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return laidOut(doc->lastBlock()); }, 10000));
    EXPECT_EQ(composer.editor()->verticalScrollBar()->value(), 0);
    EXPECT_FALSE(composer.hasUnsavedChanges());
}

struct Line {
    std::string what;
    int chunks;
    long long ms;
};

long long nowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// A composer killed with SIGKILL while typing leaves its draft whole, holding everything typed
// up to its last autosave: at most the last interval's words are lost.
TEST(ComposerKill, LosesAtMostTheLastAutosaveInterval) {
    TempDir folder;
    const int interval = 200;
    QProcess typist;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    typist.setProcessEnvironment(env);
    typist.start(QStringLiteral(COMPOSER_TYPIST), {QString::fromStdString(folder.file("")), QString::number(interval)});
    ASSERT_TRUE(typist.waitForStarted());
    std::vector<Line> lines;
    auto readLines = [&] {
        while (typist.canReadLine()) {
            std::istringstream in(typist.readLine().toStdString());
            Line l;
            in >> l.what >> l.chunks >> l.ms;
            lines.push_back(l);
        }
    };
    // Typing goes on for several intervals and past a few saves before the kill.
    int saves = 0;
    const long long started = nowMs();
    while (saves < 4 && nowMs() - started < 60000) {
        typist.waitForReadyRead(1000);
        readLines();
        saves = static_cast<int>(std::count_if(lines.begin(), lines.end(), [](const Line& l) { return l.what == "saved"; }));
    }
    ASSERT_GE(saves, 4);
    QTest::qWait(interval / 2 + 37);  // somewhere between two saves
    const long long killedAt = nowMs();
    typist.kill();  // SIGKILL
    ASSERT_TRUE(typist.waitForFinished(10000));
    readLines();

    int typed = 0, lastSave = 0;
    for (const Line& l : lines) {
        if (l.what == "typed") typed = l.chunks;
        if (l.what == "saved") lastSave = l.chunks;
    }
    const QString kept = draftText(folder.file("Typed.rtf"));
    QString whole;
    int held = 0;
    while (held < typed && whole.size() < kept.size()) whole += QStringLiteral("w%1 ").arg(held++);
    // A whole prefix of what was typed, never torn: a chunk number that is cut is still a match
    // only when the file ends in it, so the text must equal the chunks it holds.
    EXPECT_EQ(kept.toStdString(), whole.toStdString());
    EXPECT_GE(held, lastSave);
    // What is lost was typed in the last interval before the kill (with room for a slow machine's
    // timer that fires late).
    const long long slack = 400;
    for (const Line& l : lines) {
        if (l.what == "typed" && l.chunks > held) {
            EXPECT_GE(l.ms, killedAt - interval - slack) << l.chunks;
        }
    }
}

}  // namespace
}  // namespace corvada::test
