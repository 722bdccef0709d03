#pragma once
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

#include <optional>
#include <string>

#include "app/linklabel.h"
#include "forums/createflow.h"
#include "platform/rtf/richmemo.h"

// The forum description dialog, shown modally while a forum is created. It lives for the whole
// run, so its description, UPI ids and e-mail address stay filled between uses.
class TForm3 : public QDialog {
    Q_OBJECT
public:
    explicit TForm3(QWidget* parent = nullptr);
    ~TForm3() override;

    // True when the dialog may close and creation may go on.
    bool descriptionAccepted = true;

    // Shows the dialog modally: the description, UPI ids and e-mail address the creator
    // accepted, or nothing when the dialog was cancelled.
    std::optional<corvada::ForumDescription> askDescription();

    // Shows a description fetched from the service, read-only and without the editing panels,
    // then puts the dialog back exactly as it was (content, caption, hint, panels, editability).
    void showDescriptionViewOnly(const std::string& forumId, const QByteArray& rtf);

public slots:
    void FormCreate();
    bool FormCloseQuery();
    void FormClose();
    void Button1Click();
    void Button2Click();
    void undoDescClick();
    void redoDescClick();
    void vmvisitClick();

public:
    // Every way of closing (buttons, Escape, the close box) ends here; it refuses while
    // descriptionAccepted is false.
    void done(int result) override;

    QWidget* Panel2 = nullptr;                  // strip above the editor
    corvada::LinkLabel* undoDesc = nullptr;
    corvada::LinkLabel* redoDesc = nullptr;
    corvada::RichMemo* DescriptionMemo = nullptr;
    QWidget* Panel1 = nullptr;                  // lower panel: option tabs and buttons
    QTabWidget* PageControl1 = nullptr;
    QWidget* TabSheet1 = nullptr;               // Options
    QWidget* TabSheet2 = nullptr;               // How to write description
    QWidget* TabSheet3 = nullptr;               // About UPI
    QWidget* TabSheet4 = nullptr;               // Email notifications
    QLabel* Label7 = nullptr;
    QLabel* Label2 = nullptr;
    QLineEdit* upi1 = nullptr;
    QLabel* Label3 = nullptr;
    QLineEdit* upi2 = nullptr;
    QLabel* Label8 = nullptr;
    QLineEdit* emailaddrs = nullptr;
    QPushButton* Button1 = nullptr;             // Create!
    QPushButton* Button2 = nullptr;             // Cancel
    QLabel* Label1 = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* Label5 = nullptr;
    corvada::LinkLabel* vmvisit = nullptr;

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    void buildLayout();
    void connectHandlers();
    void limitDescriptionLength(int added);
    QWidget* buildOptionsTab();
    QWidget* helpTab(const char* name, QLabel*& label, const char* labelName, const char* text);
};

extern TForm3* Form3;
