#pragma once
#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>

#include <string>
#include <vector>

#include "drafts/searchscope.h"

// The search window: a small window that stays above the others, opened by the main window's
// search button.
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
    QLabel* Label2 = nullptr;
    QLineEdit* searchEdit = nullptr;
    QPushButton* Search = nullptr;
    QListWidget* searchResults = nullptr;

    // True when the last search covered notes or drafts, false when it covered posts: decides
    // which list of the main window a click on a result selects.
    bool resultsAreDrafts = false;

    // Brings the window up for a new search: captioned caption, on the Options tab with no
    // results left from an earlier search (the text and options stay).
    void openForNewSearch(const QString& caption);

public slots:
    void SearchClick();
    void searchResultsClick();

private:
    void buildLayout();
    // Name the found documents (results still holding their paths) after their titles.
    void listDrafts(const corvada::SearchScope& scope, const std::vector<std::string>& titles,
                    const std::vector<std::string>& found);
    void listPosts(const std::string& index, const std::string& passphrase,
                   const std::vector<std::string>& found);
};

extern TForm5* Form5;
