#include "app/creationDesc.h"

#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QScreen>
#include <QVBoxLayout>

#include "app/uitext.h"

using corvada::LinkLabel;
using corvada::setHint;

TForm3* Form3 = nullptr;

namespace {

template <class W>
W* named(W* w, const char* name) {
    w->setObjectName(QString::fromUtf8(name));
    return w;
}

const char* const kHowToWrite =
    "Write what the forum is for, the legal terms members agree to when they join, and the "
    "joining fee you have set.\n\nThe description must be between 500 and 50,000 characters of "
    "rich text (formatting included).\n\nFor rich text with pictures, prepare it in a word "
    "processor such as WordPad, then copy and paste it here.";

const char* const kAboutUpi =
    "UPI is India's Unified Payments Interface.\n\nCommission on the joining fees of new members "
    "is paid only to a UPI id given here. Type the UPI id twice, so a typing mistake cannot send "
    "your commission elsewhere.\n\nIf you get a UPI id later, e-mail it together with the forum "
    "id to our support address.";

const char* const kEmailNotes =
    "Notifications about your forum can be sent to an e-mail address. It is optional.\n\nFor "
    "privacy, use a free alias from the Veilmail service instead of your own address. With the "
    "Pushover app you can receive the notifications on your phone.";

}  // namespace

TForm3::TForm3(QWidget* parent) : QDialog(parent) {
    Form3 = this;
    buildLayout();
}

TForm3::~TForm3() {
    if (Form3 == this) Form3 = nullptr;
}

void TForm3::buildLayout() {
    setObjectName(QStringLiteral("Form3"));
    setWindowTitle(QStringLiteral("Create a new forum"));
    setSizeGripEnabled(true);
    resize(620, 540);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - QPoint(620 / 2, 540 / 2));

    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(6, 6, 6, 6);
    Panel2 = named(new QWidget(this), "Panel2");
    auto* strip = new QHBoxLayout(Panel2);
    strip->setContentsMargins(0, 0, 0, 0);
    undoDesc = named(new LinkLabel(QStringLiteral("undo"), Panel2), "undoDesc");
    redoDesc = named(new LinkLabel(QStringLiteral("redo"), Panel2), "redoDesc");
    strip->addWidget(undoDesc);
    strip->addSpacing(12);
    strip->addWidget(redoDesc);
    strip->addStretch(1);
    v->addWidget(Panel2);

    DescriptionMemo = named(new corvada::RichMemo(this), "DescriptionMemo");
    setHint(DescriptionMemo,
            "You can copy and paste from Wordpad here for rich text. Max 50000 characters");
    v->addWidget(DescriptionMemo, 1);

    Panel1 = named(new QWidget(this), "Panel1");
    auto* lower = new QVBoxLayout(Panel1);
    lower->setContentsMargins(0, 0, 0, 0);
    PageControl1 = named(new QTabWidget(Panel1), "PageControl1");
    TabSheet1 = buildOptionsTab();
    PageControl1->addTab(TabSheet1, QStringLiteral("Options"));
    TabSheet2 = helpTab("TabSheet2", Label1, "Label1", kHowToWrite);
    PageControl1->addTab(TabSheet2, QStringLiteral("How to write description"));
    TabSheet3 = helpTab("TabSheet3", Label4, "Label4", kAboutUpi);
    PageControl1->addTab(TabSheet3, QStringLiteral("About UPI"));
    TabSheet4 = helpTab("TabSheet4", Label5, "Label5", kEmailNotes);
    vmvisit = named(new LinkLabel(QStringLiteral("Visit Veilmail"), TabSheet4), "vmvisit");
    static_cast<QVBoxLayout*>(TabSheet4->layout())->insertWidget(1, vmvisit);
    PageControl1->addTab(TabSheet4, QStringLiteral("Email notifications"));
    lower->addWidget(PageControl1);
    v->addWidget(Panel1);
}

QWidget* TForm3::buildOptionsTab() {
    auto* tab = named(new QWidget, "TabSheet1");
    auto* grid = new QGridLayout(tab);
    Label7 = named(new QLabel(QStringLiteral("Do read the instructions in the other tabs if you "
                                             "are creating a forum for the first time"),
                              tab),
                   "Label7");
    Label7->setWordWrap(true);
    Label2 = named(new QLabel(QStringLiteral("Give UPI ID"), tab), "Label2");
    upi1 = named(new QLineEdit(tab), "upi1");
    setHint(upi1, "UPI ID has to be given here");
    Label3 = named(new QLabel(QStringLiteral("UPI ID again"), tab), "Label3");
    upi2 = named(new QLineEdit(tab), "upi2");
    setHint(upi2, "Same UPI ID has to be given again here");
    Label8 = named(new QLabel(QStringLiteral("Email (optional)"), tab), "Label8");
    emailaddrs = named(new QLineEdit(tab), "emailaddrs");
    setHint(emailaddrs, "Optional. Email address for receiving notifications");
    Button1 = named(new QPushButton(QStringLiteral("Create!"), tab), "Button1");
    setHint(Button1, "Check everthing properly before clicking");
    Button2 = named(new QPushButton(QStringLiteral("Cancel"), tab), "Button2");
    Button1->setAutoDefault(false);
    Button2->setAutoDefault(false);

    grid->addWidget(Label7, 0, 0, 1, 3);
    grid->addWidget(Label2, 1, 0);
    grid->addWidget(upi1, 1, 1);
    grid->addWidget(Label3, 2, 0);
    grid->addWidget(upi2, 2, 1);
    grid->addWidget(Label8, 3, 0);
    grid->addWidget(emailaddrs, 3, 1);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    buttons->addStretch(1);
    grid->addLayout(buttons, 1, 2, 3, 1);
    grid->setColumnStretch(1, 1);
    return tab;
}

QWidget* TForm3::helpTab(const char* name, QLabel*& label, const char* labelName,
                         const char* text) {
    auto* tab = named(new QWidget, name);
    auto* v = new QVBoxLayout(tab);
    label = named(new QLabel(QString::fromUtf8(text), tab), labelName);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    v->addWidget(label);
    v->addStretch(1);
    return tab;
}
