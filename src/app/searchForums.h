#pragma once
#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>

#include <string>
#include <vector>

#include "drafts/searchscope.h"

namespace corvada { class SearchService; }

// The search window: a small window that stays above the others. Whoever opens it says what a
// search covers; a click on a result is passed on as resultChosen, for the opener to select it.
class TForm5 : public QDialog {
    Q_OBJECT
public:
    explicit TForm5(QWidget* parent = nullptr);
    ~TForm5() override;

    QTabWidget* PageControl1 = nullptr;  // tabs at the bottom
    QWidget* TabSheet1 = nullptr;        // Options
    QWidget* TabSheet2 = nullptr;        // Results
    QCheckBox* caseSensitive = nullptr;
    QCheckBox* RegularExp = nullptr;
    QCheckBox* rawSearch = nullptr;  // read the files (bytes and visible text) instead of the index
    QLabel* indexState = nullptr;    // says when the index is being built and searches read the files
    QLabel* nothingFound = nullptr;  // says so when a search found nothing
    QLabel* Label2 = nullptr;
    QLineEdit* searchEdit = nullptr;
    QPushButton* Search = nullptr;
    QListWidget* searchResults = nullptr;

    // True when the last search covered notes or drafts, false when it covered posts: decides
    // which kind of choice a click on a result makes.
    bool resultsAreDrafts = false;

    // Brings the window up for a new search of scope: captioned caption, on the Options tab with
    // no results left from an earlier search (the text and options stay). The first time it opens
    // beside postView's window, or beside postView itself, so the post shown stays in view.
    void openForNewSearch(const QString& caption, const corvada::SearchScope& scope,
                          const QWidget* postView = nullptr);
    // What the next search covers; the caption and the results listed stay.
    void setScope(const corvada::SearchScope& scope) { scope_ = scope; }
    // The index the visible-text search asks; none (or one not ready) means reading the files.
    void setSearchService(corvada::SearchService* service) { service_ = service; }
    corvada::SearchService* searchService() const { return service_; }

signals:
    void resultChosen(const corvada::SearchChoice& choice);

public slots:
    void SearchClick();
    void searchResultsClick();

private:
    corvada::SearchScope scope_;
    corvada::SearchService* service_ = nullptr;
    QTimer* stateTimer_ = nullptr;
    bool placed_ = false;  // opened beside the main window once; where the user puts it then stays

    void showIndexState();
    // The documents found, best first, with their snippets (empty when read from the files).
    struct Found {
        std::vector<std::string> names;
        std::vector<std::string> snippets;
    };
    Found find(const std::string& text);
    // The files' search, with snippets for the first results.
    Found readFiles(const std::string& text);
    void placeBeside(const QWidget* postView);

    void buildLayout();
    // Name the found documents (results still holding their paths) after their titles.
    void listDrafts(const corvada::SearchScope& scope, const std::vector<std::string>& titles,
                    const std::vector<std::string>& found);
    void listPosts(const std::string& index, const std::string& passphrase,
                   const std::vector<std::string>& found);
};

extern TForm5* Form5;
