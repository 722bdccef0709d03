// An open forum's Notes tab in the pseudo-translation, in Drafts and in Posts mode with a post
// in view: every text translated, no label cut. The forum's name, the post's title, author
// and tags are data.
#include <QApplication>
#include <QTabWidget>

#include "app/corvadaMain.h"
#include "app/translations.h"
#include "draftsguikit.h"
#include "pseudowalk.h"

namespace corvada::test {
namespace {

// Chooses the pseudo-translation before DraftsWindow makes the windows, English after.
struct PseudoLanguage {
    PseudoLanguage() {
        guiApp();
        installTranslations(kPseudoLanguage);
    }
    ~PseudoLanguage() { installTranslations("en"); }
};

class PseudoNotesTab : private PseudoLanguage, public DraftsWindow {};

TEST_F(PseudoNotesTab, DraftsAndPostsModesOfAnOpenForum) {
    openForum("ForumOne123", indexOf({{"alice", "news", "Hello there", "QmA", "1700000000"}}));
    TForm1& w = f();
    w.PageControl1->setCurrentWidget(w.currWorkTab);
    QApplication::processEvents();
    const QStringList data = {QStringLiteral("ForumOne123"), QStringLiteral("alice"), QStringLiteral("news")};
    expectClean(walk(&w, {}, data), "Notes tab, Drafts mode");

    w.PostsOrDraftsLabelClick();
    w.postsList->setCurrentRow(0);
    w.postsListClick();
    QApplication::processEvents();
    expectClean(walk(&w, {}, data), "Notes tab, Posts mode");
}

}  // namespace
}  // namespace corvada::test
