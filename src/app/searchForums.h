#pragma once
#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>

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

public slots:
    void SearchClick();
    void searchResultsClick();

private:
    void buildLayout();
};

extern TForm5* Form5;
