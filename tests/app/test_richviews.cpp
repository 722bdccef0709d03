// Loading documents into the two views and following the links in them.
#include <gtest/gtest.h>

#include <QTextCursor>

#include "app/corvadaMain.h"
#include "platform/linksafety.h"
#include "appfixture.h"

using namespace corvada::test;

namespace {

// The url is both the HYPERLINK field's target and its visible result, so the link's shown text is
// exactly the url and begins at position before.size(); "See " puts it at 4.
std::string linkDocument(const std::string& before, const std::string& url, const std::string& after) {
    return "{\\rtf1\\ansi " + before + "{\\field{\\*\\fldinst{HYPERLINK \"" + url +
           "\"}}{\\fldrslt{" + url + "}}}" + after + "\\par}";
}

class Views : public ::testing::Test {
protected:
    void SetUp() override {
        app.start();
        // Start-up may already have recorded dialogs, so the list is emptied to let each test see
        // only what its own actions showed.
        app.dialogs.clear();
    }
    void showLink(const std::string& before, const std::string& url, const std::string& after) {
        view().loadRtf(QByteArray::fromStdString(linkDocument(before, url, after)));
    }
    void caretAt(int position) {
        QTextCursor c = view().textCursor();
        c.setPosition(position);
        view().setTextCursor(c);
    }
    // Every link test loads into, moves the caret in, and acts on this current-post view.
    corvada::RichMemo& view() { return *app.main().currentPost; }
    AppFixture app;
};

}  // namespace

TEST_F(Views, MissingFileIsReportedAndTheViewKeepsItsContent) {
    app.main().forumDesc->setPlainText("earlier");
    // A file that does not exist still yields a single message box, and the view keeps the text
    // set just before.
    app.main().loadRtfIntoView(1, app.path("data/nothing-here.rtf"));
    EXPECT_EQ(app.dialogs.messages(), std::vector<std::string>{"Sorry. ONLY RTF files can be loaded"});
    EXPECT_EQ(app.main().forumDesc->toPlainText(), "earlier");
}

TEST_F(Views, ViewNumberSelectsTheView) {
    spit(app.path("doc.rtf"), "{\\rtf1\\ansi Loaded text\\par}");
    app.main().forumDesc->setPlainText("one");
    app.main().currentPost->setPlainText("two");

    // View number 3 reaches neither view and shows no dialog; number 2 loads into the current-post
    // view only.
    app.main().loadRtfIntoView(3, app.path("doc.rtf"));
    EXPECT_EQ(app.main().forumDesc->toPlainText(), "one");
    EXPECT_EQ(app.main().currentPost->toPlainText(), "two");

    app.main().loadRtfIntoView(2, app.path("doc.rtf"));
    EXPECT_TRUE(app.main().currentPost->toPlainText().contains("Loaded text"));
    EXPECT_EQ(app.main().forumDesc->toPlainText(), "one");
    EXPECT_TRUE(app.dialogs.shown.empty());
}

TEST_F(Views, LinkActionOpensExactlyTheLinkText) {
    struct Case {
        std::string before, url, after;
        int caret;  // relative to the start of the link
    };
    const Case cases[] = {
        {"See ", "https://example.org/a?b=1", " now", 3},
        {"", "https://example.org/start", " first", 0},   // link at the very start
        {"", "https://example.org/start", " first", 10},
        {"Mail ", "mailto:help@example.org", "", 5},
    };
    // The dialog record is cleared on each pass, so each case expects exactly one opened url, its
    // own.
    for (const Case& c : cases) {
        app.dialogs.clear();
        showLink(c.before, c.url, c.after);
        // The caret is the link's offset plus the case's caret: "Mail " is 5 characters, plus 5
        // gives 10, inside the mailto link.
        caretAt(static_cast<int>(c.before.size()) + c.caret);
        app.main().currentPostLinkAction(&view());
        EXPECT_EQ(app.dialogs.urls(), std::vector<std::string>{c.url}) << c.url;
    }
}

TEST_F(Views, NothingOpensOutsideALinkOrForAnotherScheme) {
    showLink("Plain words ", "https://example.org/x", " after");
    // Position 2 falls in "Plain words ", before the link, so no url is opened.
    caretAt(2);
    app.main().currentPostLinkAction(&view());
    EXPECT_TRUE(app.dialogs.urls().empty());

    showLink("Open ", "file:///etc/passwd", "");
    // "Open " is 5 characters, so 7 sits inside the file link and only its scheme keeps it from
    // opening.
    caretAt(7);
    app.main().currentPostLinkAction(&view());
    EXPECT_TRUE(app.dialogs.urls().empty());
}

TEST(LinkSafety, OnlyWebAndMailAddressesMayBeOpened) {
    struct Case {
        const char* address;
        bool openable;
    };
    const Case cases[] = {
        {"https://example.org/page", true},  {"HTTP://EXAMPLE.ORG", true},
        {"mailto:someone@example.org", true}, {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},       {"/usr/bin/xterm", false},
        {"C:\\Windows\\notepad.exe", false},  {"https://", false},
        {"ftp://example.org/file", false},    {"smb://server/share", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(corvada::isOpenableLink(QString::fromUtf8(c.address)), c.openable) << c.address;
}
