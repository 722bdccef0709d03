#include "app/searchForums.h"

#include <QGridLayout>
#include <QVBoxLayout>

#include "app/failuremessage.h"
#include "app/corvadaapplication.h"
#include "app/layouthelpers.h"
#include "app/uitext.h"
#include "drafts/documentsearch.h"
#include "drafts/draftslist.h"
#include "drafts/searchscope.h"
#include "posts/forumindex.h"
#include "storage/forumsecrets.h"
#include "app/waitcursor.h"
#include "storage/error.h"
#include "storage/textfile.h"

using corvada::named;

TForm5* Form5 = nullptr;

TForm5::TForm5(QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint) {
    Form5 = this;
    buildLayout();
    connect(Search, &QPushButton::clicked, this, corvada::guarded([this] { SearchClick(); }));
    connect(searchResults, &QListWidget::itemClicked, this,
            corvada::guarded([this] { searchResultsClick(); }));
}

TForm5::~TForm5() {
    if (Form5 == this) Form5 = nullptr;
}

void TForm5::buildLayout() {
    setObjectName(QStringLiteral("Form5"));
    setWindowTitle(QStringLiteral("Search..."));
    resize(320, 240);
    corvada::centreOnPrimaryScreen(this);

    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(4, 4, 4, 4);
    PageControl1 = named(new QTabWidget(this), "PageControl1");
    PageControl1->setTabPosition(QTabWidget::South);

    TabSheet1 = named(new QWidget, "TabSheet1");
    auto* grid = new QGridLayout(TabSheet1);
    caseSensitive = named(new QCheckBox(QStringLiteral("Case Sensitive"), TabSheet1), "caseSensitive");
    RegularExp = named(new QCheckBox(QStringLiteral("Regular Expression"), TabSheet1), "RegularExp");
    Label2 = named(new QLabel(QStringLiteral("Search this:"), TabSheet1), "Label2");
    searchEdit = named(new QLineEdit(TabSheet1), "searchEdit");
    Search = named(new QPushButton(QStringLiteral("Search"), TabSheet1), "Search");
    Search->setDefault(true);
    grid->addWidget(caseSensitive, 0, 0, 1, 2);
    grid->addWidget(RegularExp, 1, 0, 1, 2);
    grid->addWidget(Label2, 2, 0, 1, 2);
    grid->addWidget(searchEdit, 3, 0);
    grid->addWidget(Search, 3, 1);
    grid->setRowStretch(4, 1);
    grid->setColumnStretch(0, 1);

    TabSheet2 = named(new QWidget, "TabSheet2");
    auto* results = new QVBoxLayout(TabSheet2);
    searchResults = named(new QListWidget(TabSheet2), "searchResults");
    corvada::setHint(searchResults, "Click to show title in forum");
    results->addWidget(searchResults);

    PageControl1->addTab(TabSheet1, QStringLiteral("Options"));
    PageControl1->addTab(TabSheet2, QStringLiteral("Results"));
    v->addWidget(PageControl1);
}

namespace {

// Where a posts result keeps the content id of its post.
constexpr int kCidRole = Qt::UserRole + 1;

}  // namespace

void TForm5::openForNewSearch(const QString& caption, const corvada::SearchScope& scope) {
    scope_ = scope;
    setWindowTitle(caption);
    searchResults->clear();
    PageControl1->setCurrentWidget(TabSheet1);
    show();
    raise();
    activateWindow();
    searchEdit->setFocus();
}

void TForm5::SearchClick() {
    corvada::BusyCursor busy;
    const corvada::SearchScope& scope = scope_;
    resultsAreDrafts = scope.resultsAreDrafts;
    searchResults->clear();
    const std::vector<std::string> found = corvada::searchDocuments(
        scope.folder, searchEdit->text().toStdString(),
        {caseSensitive->isChecked(), RegularExp->isChecked()});
    for (const std::string& name : found)
        searchResults->addItem(QString::fromStdString(scope.folder + name));
    if (!found.empty()) {
        bool ok = false;
        const std::string list = corvada::readFileBytes(scope.titleListFile, &ok);
        if (!ok) throw corvada::Error("Unable to open file \"" + scope.titleListFile + "\"");
        if (scope.kind == corvada::SearchScope::Kind::Posts) {
            corvada::BusyCursor busy;
            const auto passphrase = corvada::readSealedText(scope.passphraseFile);
            // Without the passphrase the results are still listed, by their file names.
            corvada::succeededOrShown(passphrase);
            listPosts(list, passphrase.ok() ? passphrase.value() : std::string(), found);
        }
        else
            listDrafts(scope, corvada::splitLines(list), found);
    }
    PageControl1->setCurrentWidget(TabSheet2);
}

void TForm5::listDrafts(const corvada::SearchScope& scope, const std::vector<std::string>& titles,
                        const std::vector<std::string>& found) {
    for (size_t i = 0; i < found.size(); ++i)
        searchResults->item(static_cast<int>(i))
            ->setText(QString::fromStdString(corvada::resultTitle(scope, titles, found[i])));
}

void TForm5::listPosts(const std::string& index, const std::string& passphrase,
                       const std::vector<std::string>& found) {
    const std::vector<std::string_view> lines = corvada::splitIndexLines(index);
    for (size_t i = 0; i < found.size(); ++i) {
        const corvada::PostResult post = corvada::postResult(lines, passphrase, found[i]);
        QListWidgetItem* item = searchResults->item(static_cast<int>(i));
        item->setText(QString::fromStdString(post.title));
        item->setData(kCidRole, QString::fromStdString(post.cid));
    }
}

void TForm5::searchResultsClick() {
    const QList<QListWidgetItem*> selected = searchResults->selectedItems();
    if (selected.isEmpty()) return;
    corvada::SearchChoice choice;
    choice.isDraft = resultsAreDrafts;
    if (resultsAreDrafts)
        choice.draftTitle = selected.first()->text().toStdString();
    else
        choice.postCid = selected.first()->data(kCidRole).toString().toStdString();
    emit resultChosen(choice);
}
