/*
 * Runs the search window over a forum's posts or its drafts: an Options tab with the query and its
 * checkboxes, and a Results tab listing the files found. openForNewSearch sets the scope and
 * places the window. SearchClick gets names from find, which uses the search service for plain
 * words and otherwise reads the files, and adds up to 50 snippets. It then puts titles on the
 * items from the scope's title list: posts through the index and the forum passphrase, drafts
 * through their titles. Clicking a result emits resultChosen with the draft's title or the post's
 * content id. While the index is not ready, a timer refreshes its state line every half second.
 */
#include "app/searchForums.h"

#include <algorithm>

#include <QGridLayout>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

#include "app/failuremessage.h"
#include "app/corvadaapplication.h"
#include "app/layouthelpers.h"
#include "app/listkeys.h"
#include "app/shortcuts.h"
#include "app/uitext.h"
#include "drafts/documentsearch.h"
#include "drafts/draftslist.h"
#include "drafts/searchscope.h"
#include "posts/forumindex.h"
#include "app/snippetdelegate.h"
#include "search/searchservice.h"
#include "search/snippettext.h"
#include "storage/forumsecrets.h"
#include "storage/privatefile.h"
#include "app/waitcursor.h"
#include "app/windowplacement.h"
#include "storage/error.h"
#include "storage/textfile.h"

using corvada::named;

// Set by each new window; the destructor clears it only while it still points at that window.
TForm5* Form5 = nullptr;

namespace {

// Room for a dozen results with their snippets; narrower or shorter beside the post where the
// screen leaves less room, but not below the least size.
constexpr QSize kWantedSize(460, 520);
constexpr QSize kLeastSize(300, 240);

}  // namespace

TForm5::TForm5(QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint) {
    Form5 = this;
    buildLayout();
    connect(Search, &QPushButton::clicked, this, corvada::guarded([this] { SearchClick(); }));
    connect(searchResults, &QListWidget::itemClicked, this,
            corvada::guarded([this] { searchResultsClick(); }));
    corvada::driveListByKeys(searchResults, nullptr, [this] { searchResultsClick(); });
    // The shortcut returns to the Options tab and selects the old query, so typing replaces it.
    corvada::addShortcut(this, "searchFindAction", [this] {
        PageControl1->setCurrentWidget(TabSheet1);
        searchEdit->setFocus(Qt::ShortcutFocusReason);
        searchEdit->selectAll();
    });
    stateTimer_ = new QTimer(this);
    // Half-second polling, started only by showIndexState while the index is not ready.
    stateTimer_->setInterval(500);
    connect(stateTimer_, &QTimer::timeout, this, [this] { showIndexState(); });
}

TForm5::~TForm5() {
    // A newer window may have replaced the pointer already; it is left alone then.
    if (Form5 == this) Form5 = nullptr;
}

void TForm5::buildLayout() {
    setObjectName(QStringLiteral("Form5"));
    setWindowTitle(tr("Search..."));
    resize(kWantedSize);
    corvada::centreOnPrimaryScreen(this);

    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(4, 4, 4, 4);
    PageControl1 = named(new QTabWidget(this), "PageControl1");
    PageControl1->setTabPosition(QTabWidget::South);
    PageControl1->setAccessibleName(tr("Search"));

    TabSheet1 = named(new QWidget, "TabSheet1");
    auto* grid = new QGridLayout(TabSheet1);
    caseSensitive = named(new QCheckBox(tr("&Case Sensitive"), TabSheet1), "caseSensitive");
    RegularExp = named(new QCheckBox(tr("&Regular Expression"), TabSheet1), "RegularExp");
    rawSearch = named(new QCheckBox(tr("Ra&w RTF (read every file)"), TabSheet1), "rawSearch");
    corvada::setHint(rawSearch, tr("Search the documents' files themselves, RTF codes included, as well as their text"));
    Label2 = named(new QLabel(tr("Search &this:"), TabSheet1), "Label2");
    searchEdit = named(new QLineEdit(TabSheet1), "searchEdit");
    Search = named(new QPushButton(tr("&Search"), TabSheet1), "Search");
    // As the default button, Search runs when Enter is pressed in the query field.
    Search->setDefault(true);
    Label2->setBuddy(searchEdit);
    grid->addWidget(caseSensitive, 0, 0, 1, 2);
    grid->addWidget(RegularExp, 1, 0, 1, 2);
    grid->addWidget(rawSearch, 2, 0, 1, 2);
    grid->addWidget(Label2, 3, 0, 1, 2);
    grid->addWidget(searchEdit, 4, 0);
    grid->addWidget(Search, 4, 1);
    grid->setRowStretch(5, 1);
    grid->setColumnStretch(0, 1);

    TabSheet2 = named(new QWidget, "TabSheet2");
    auto* results = new QVBoxLayout(TabSheet2);
    searchResults = named(new QListWidget(TabSheet2), "searchResults");
    corvada::setHint(searchResults, tr("Click to show title in forum"));
    searchResults->setAccessibleName(tr("Results"));
    // The delegate gets the snippet HTML that SearchClick stores under
    // SnippetDelegate::kSnippetRole.
    searchResults->setItemDelegate(new SnippetDelegate(searchResults));
    searchResults->setWordWrap(true);
    searchResults->setResizeMode(QListView::Adjust);
    indexState = named(new QLabel(TabSheet2), "indexState");
    indexState->setWordWrap(true);
    // Both labels stay hidden until showIndexState or SearchClick has something to say.
    indexState->hide();
    nothingFound = named(new QLabel(tr("Nothing found."), TabSheet2), "nothingFound");
    nothingFound->setWordWrap(true);
    nothingFound->hide();
    results->addWidget(indexState);
    results->addWidget(nothingFound);
    results->addWidget(searchResults);

    PageControl1->addTab(TabSheet1, tr("Options"));
    PageControl1->addTab(TabSheet2, tr("Results"));
    v->addWidget(PageControl1);
}

namespace {

// Where a posts result keeps the content id of its post.
constexpr int kCidRole = Qt::UserRole + 1;

// Snippets are read for the first results only; a long list is mostly skimmed by title.
constexpr size_t kSnippets = 50;

}  // namespace

void TForm5::placeBeside(const QWidget* postView) {
    const QWidget* window = postView->window();
    const QScreen* screen = window->screen();
    // Without a screen there is no room to measure, and the window keeps its place.
    if (!screen) return;
    const QRect post(postView->mapToGlobal(QPoint(0, 0)), postView->size());
    // The title bar and borders.
    const QSize frame = frameGeometry().size() - size();
    const QRect place = corvada::placeBeside(kWantedSize + frame, kLeastSize + frame, window->frameGeometry(),
                                             post, screen->availableGeometry());
    resize(place.size() - frame);
    move(place.topLeft());
}

void TForm5::openForNewSearch(const QString& caption, const corvada::SearchScope& scope,
                              const QWidget* postView) {
    scope_ = scope;
    setWindowTitle(caption);
    searchResults->clear();
    nothingFound->hide();
    PageControl1->setCurrentWidget(TabSheet1);
    show();
    // Once shown, so the size of its frame is known.
    if (!placed_ && postView) {
        placeBeside(postView);
        placed_ = true;
    }
    // The caption names the forum: the window is made wide enough for the desktop to write it
    // whole (in bold, as title bars mostly are) beside its close button.
    QFont titleFont = font();
    titleFont.setBold(true);
    const int titleBar = style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, this);
    // The caption's bold width plus three title-bar heights. For example, 300 px with a 24 px bar
    // needs 372, so a 460 px window stays as it is.
    const int needed = QFontMetrics(titleFont).horizontalAdvance(caption) + 3 * titleBar;
    // The window is only widened here, never narrowed.
    if (width() < needed) resize(needed, height());
    raise();
    activateWindow();
    searchEdit->setFocus();
}

void TForm5::showIndexState() {
    const corvada::IndexState state = service_ ? service_->state() : corvada::IndexState{};
    // With no service, or once the index is ready, the line hides and polling stops.
    if (!service_ || state.ready) {
        indexState->hide();
        stateTimer_->stop();
        return;
    }
    // Whole sentences, so a translation may order them as its language needs.
    QString text;
    if (state.total > 0)
        text = (state.rebuilding ? tr("Building the search index: %1 of %2 documents. Searching the "
                                      "files meanwhile (slower).")
                                 : tr("Checking the search index: %1 of %2 documents. Searching the "
                                      "files meanwhile (slower)."))
                   .arg(state.done)
                   .arg(state.total);
    else
        text = state.rebuilding
                   ? tr("Building the search index. Searching the files meanwhile (slower).")
                   : tr("Checking the search index. Searching the files meanwhile (slower).");
    indexState->setText(text);
    indexState->show();
    // A running timer is not restarted, so repeated calls keep its half-second beat.
    if (!stateTimer_->isActive()) stateTimer_->start();
}

TForm5::Found TForm5::find(const std::string& text) {
    // Case, patterns and the raw bytes are the files' search; plain words go to the index.
    const bool scan = rawSearch->isChecked() || caseSensitive->isChecked() || RegularExp->isChecked();
    if (!scan && service_) {
        const auto hits = service_->search(scope_.folder, QString::fromStdString(text), kSnippets);
        showIndexState();
        // Without an answer from the service, the files are read instead. An answer with no hits
        // is returned as no results.
        if (hits) {
            Found found;
            for (const corvada::IndexHit& hit : *hits) {
                found.names.push_back(hit.name);
                found.snippets.push_back(hit.snippet);
            }
            return found;
        }
    }
    return readFiles(text);
}

TForm5::Found TForm5::readFiles(const std::string& text) {
    const corvada::TextSearchOptions options{caseSensitive->isChecked(), RegularExp->isChecked()};
    Found found{corvada::searchDocuments(scope_.folder, text, options), {}};
    const corvada::TextMatcher matcher(text, options);
    // Only the first kSnippets names get a snippet of up to 100 around the match. A file without a
    // match gets an empty one.
    for (size_t i = 0; i < std::min(found.names.size(), kSnippets); ++i) {
        const std::string bytes = corvada::readPrivateFile(scope_.folder + found.names[i]);
        const corvada::DocumentMatch match = corvada::findInDocument(bytes, matcher);
        found.snippets.push_back(match.at < 0 ? std::string()
                                              : corvada::snippetAround(match.text, match.at, match.length, 100));
    }
    return found;
}

void TForm5::SearchClick() {
    corvada::BusyCursor busy;
    const corvada::SearchScope& scope = scope_;
    // The kind is fixed at search time, so a later click follows the kind of the list on screen.
    resultsAreDrafts = scope.resultsAreDrafts;
    searchResults->clear();
    const Found result = find(searchEdit->text().toStdString());
    const std::vector<std::string>& found = result.names;
    for (size_t i = 0; i < found.size(); ++i) {
        // Each item first shows the full path. listPosts and listDrafts later rename item i for
        // found[i], which relies on this order.
        auto* item = new QListWidgetItem(QString::fromStdString(scope.folder + found[i]), searchResults);
        // snippets can be shorter than names, and empty snippets add no data.
        if (i < result.snippets.size() && !result.snippets[i].empty()) {
            item->setData(SnippetDelegate::kSnippetRole, corvada::snippetHtml(result.snippets[i]));
            // A screen reader reads the snippet after the title.
            item->setData(Qt::AccessibleDescriptionRole,
                          QString::fromStdString(corvada::snippetLine(result.snippets[i])));
        }
    }
    nothingFound->setVisible(found.empty());
    if (!found.empty()) {
        bool ok = false;
        const std::string list = corvada::readPrivateFile(scope.titleListFile, &ok);
        // If the title list cannot be read, the items added above keep their paths, and the
        // Results tab is not brought forward.
        if (!ok) throw corvada::Error(
                tr("Unable to open file \"%1\"").arg(QString::fromStdString(scope.titleListFile)).toStdString());
        if (scope.kind == corvada::SearchScope::Kind::Posts) {
            corvada::BusyCursor busy;
            const auto passphrase = corvada::readSealedText(scope.passphraseFile);
            // Without the passphrase the results are still listed, by their file names.
            corvada::succeededOrShown(passphrase);
            // An unreadable passphrase is given as an empty string.
            listPosts(list, passphrase.ok() ? passphrase.value() : std::string(), found);
        }
        else
            listDrafts(scope, corvada::splitLines(list), found);
    }
    PageControl1->setCurrentWidget(TabSheet2);
}

void TForm5::listDrafts(const corvada::SearchScope& scope, const std::vector<std::string>& titles,
                        const std::vector<std::string>& found) {
    // Item i was added for found[i] in SearchClick, so the index matches.
    for (size_t i = 0; i < found.size(); ++i)
        searchResults->item(static_cast<int>(i))
            ->setText(QString::fromStdString(corvada::resultTitle(scope, titles, found[i])));
}

void TForm5::listPosts(const std::string& index, const std::string& passphrase,
                       const std::vector<std::string>& found) {
    const std::vector<std::string_view> lines = corvada::splitIndexLines(index);
    const corvada::PostResults posts(lines, passphrase);
    for (size_t i = 0; i < found.size(); ++i) {
        const corvada::PostResult post = posts.of(found[i]);
        QListWidgetItem* item = searchResults->item(static_cast<int>(i));
        item->setText(QString::fromStdString(post.title));
        // searchResultsClick reads this content id back from the item.
        item->setData(kCidRole, QString::fromStdString(post.cid));
    }
}

void TForm5::searchResultsClick() {
    const QList<QListWidgetItem*> selected = searchResults->selectedItems();
    // With nothing selected, no choice is emitted.
    if (selected.isEmpty()) return;
    corvada::SearchChoice choice;
    choice.isDraft = resultsAreDrafts;
    if (resultsAreDrafts)
        choice.draftTitle = selected.first()->text().toStdString();
    else
        choice.postCid = selected.first()->data(kCidRole).toString().toStdString();
    emit resultChosen(choice);
}
