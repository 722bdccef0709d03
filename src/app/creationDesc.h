#pragma once
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

#include "app/linklabel.h"
#include "platform/rtf/richmemo.h"

// The forum description dialog, shown modally while a forum is created.
class TForm3 : public QDialog {
    Q_OBJECT
public:
    explicit TForm3(QWidget* parent = nullptr);
    ~TForm3() override;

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

private:
    void buildLayout();
    QWidget* buildOptionsTab();
    QWidget* helpTab(const char* name, QLabel*& label, const char* labelName, const char* text);
};

extern TForm3* Form3;
