#pragma once
#include <QDialog>
#include <QLabel>

#include "app/linklabel.h"

// The About window: borderless, shown modally at start-up and by the "About" button. A click
// on the window or on most of its labels, Enter or Space closes it.
class TForm2 : public QDialog {
    Q_OBJECT
public:
    explicit TForm2(QWidget* parent = nullptr);
    ~TForm2() override;

    corvada::LinkLabel* Image1 = nullptr;     // the logo
    corvada::LinkLabel* Label1 = nullptr;     // "Cor"
    corvada::LinkLabel* Label2 = nullptr;     // "vada" (italic; swallows clicks, no action)
    corvada::LinkLabel* Label6 = nullptr;     // slogan
    corvada::LinkLabel* Label3 = nullptr;     // description
    corvada::LinkLabel* Label4 = nullptr;     // maker
    corvada::LinkLabel* Label8 = nullptr;     // web site address
    corvada::LinkLabel* Label5 = nullptr;     // notice line
    corvada::LinkLabel* Label11 = nullptr;    // "(notices)" -> credits page
    corvada::LinkLabel* Label7 = nullptr;     // "Build " + version text
    corvada::LinkLabel* Label9 = nullptr;     // "check update"
    corvada::LinkLabel* ipfslabel = nullptr;  // "IPFS Gateway: " + gateway prefix
    corvada::LinkLabel* networklabel = nullptr;  // the way requests leave: direct or which proxy
    corvada::LinkLabel* Label10 = nullptr;    // "click to continue"; has the focus when shown

    // The program's version as four numbers joined by points, or a notice when unknown.
    static std::string versionText();

public slots:
    void FormCreate();
    void FormShow();
    void FormClick();
    void Label9Click();
    void Label11Click();

protected:
    void showEvent(QShowEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    // Enter, Return and Space close as a click does, also while no label has the focus.
    void keyPressEvent(QKeyEvent* e) override;

private:
    void buildLayout();
    // The designed width, and the height its texts need (at least the designed height),
    // centred on the screen.
    void fitToTexts();
    void connectHandlers();
};

extern TForm2* Form2;
