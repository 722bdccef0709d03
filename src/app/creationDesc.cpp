/*
 * The dialog in which a member writes a new forum's description, UPI id and optional e-mail. The
 * constructor builds the widgets, connects them and sets descriptionAccepted to true. Create runs
 * the checks in Button1Click, which leave that flag false on failure, and the overridden done()
 * then refuses to close, so askDescription returns fields only from an accepted Create. The same
 * dialog is also reused read-only to show a description fetched from the server, after which it is
 * put back as it was. Form3 points to the live instance.
 */
#include "app/creationDesc.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QTextCursor>
#include <QTextDocument>
#include <QVBoxLayout>

#include <algorithm>

#include "app/corvadaapplication.h"
#include "app/layouthelpers.h"
#include "app/textdirection.h"
#include "app/uitext.h"
#include "storage/config.h"
#include "storage/textfile.h"
#include "app/userdialogs.h"
#include "drafts/draftnames.h"

using corvada::LinkLabel;
using corvada::named;
using corvada::setHint;

// Set by each constructor; a destructor clears it only while it still points to that instance.
TForm3* Form3 = nullptr;

namespace {

// The RTF bounds count the bytes of the RTF text and are checked on Create;
// kMaxDescriptionCharacters counts the document's plain characters and is enforced while typing.
constexpr int kMinDescriptionRtf = 500;
constexpr int kMaxDescriptionRtf = 50000;
constexpr int kMaxDescriptionCharacters = 50000;

QString trimmed(const QString& text) {
    return QString::fromStdString(corvada::trim(text.toStdString()));
}

void trimInPlace(QLineEdit* edit) { edit->setText(trimmed(edit->text())); }

// Marked for translation only; helpTab translates it with tr() in the TForm3 context, and %1 is
// filled with the editor name once translated.
const char* const kHowToWrite =
    QT_TRANSLATE_NOOP("TForm3", "Write what the forum is for, the legal terms members agree to when they join, and the "
    "joining fee you have set.\n\nThe description must be between 500 and 50,000 characters of "
    "rich text (formatting included).\n\nFor rich text with pictures, prepare it in a word "
    "processor such as %1, then copy and paste it here.");

const char* const kAboutUpi =
    QT_TRANSLATE_NOOP("TForm3", "UPI is India's Unified Payments Interface.\n\nCommission on the joining fees of new members "
    "is paid only to a UPI id given here. Type the UPI id twice, so a typing mistake cannot send "
    "your commission elsewhere.\n\nIf you get a UPI id later, e-mail it together with the forum "
    "id to our support address.");

const char* const kEmailNotes =
    QT_TRANSLATE_NOOP("TForm3", "Notifications about your forum can be sent to an e-mail address. It is optional.\n\nFor "
    "privacy, use a free alias from the Veilmail service instead of your own address. With the "
    "Pushover app you can receive the notifications on your phone.");

}  // namespace

// buildLayout must come first, as connectHandlers connects the widgets it creates. FormCreate sets
// descriptionAccepted to true, so the dialog can close before Create has ever been pressed.
TForm3::TForm3(QWidget* parent) : QDialog(parent) {
    Form3 = this;
    buildLayout();
    connectHandlers();
    FormCreate();
}

TForm3::~TForm3() {
    if (Form3 == this) Form3 = nullptr;
}

void TForm3::buildLayout() {
    setObjectName(QStringLiteral("Form3"));
    setWindowTitle(tr("Create a new forum"));
    setSizeGripEnabled(true);
    resize(620, 540);
    corvada::centreOnPrimaryScreen(this);

    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(6, 6, 6, 6);
    Panel2 = named(new QWidget(this), "Panel2");
    auto* strip = new QHBoxLayout(Panel2);
    strip->setContentsMargins(0, 0, 0, 0);
    undoDesc = named(new LinkLabel(tr("undo"), Panel2), "undoDesc");
    redoDesc = named(new LinkLabel(tr("redo"), Panel2), "redoDesc");
    strip->addWidget(undoDesc);
    strip->addSpacing(12);
    strip->addWidget(redoDesc);
    strip->addStretch(1);
    v->addWidget(Panel2);

    // The texts name the editor the member configured, not one of another system.
    const QString editor = QString::fromStdString(corvada::editorName(corvada::config().editorPath));
    DescriptionMemo = named(new corvada::RichMemo(this), "DescriptionMemo");
    setHint(DescriptionMemo,
            tr("You can copy and paste from %1 here for rich text. Max 50000 characters").arg(editor));
    DescriptionMemo->setAccessibleName(tr("Forum description"));
    v->addWidget(DescriptionMemo, 1);
    DescriptionMemo->setTabChangesFocus(true);  // Tab leaves for the form below

    Panel1 = named(new QWidget(this), "Panel1");
    auto* lower = new QVBoxLayout(Panel1);
    lower->setContentsMargins(0, 0, 0, 0);
    PageControl1 = named(new QTabWidget(Panel1), "PageControl1");
    PageControl1->setAccessibleName(tr("Options and help"));
    TabSheet1 = buildOptionsTab();
    PageControl1->addTab(TabSheet1, tr("Options"));
    // helpTab assigns Label1 through its reference parameter; the %1 in the translated text is
    // then replaced by the editor's name.
    TabSheet2 = helpTab("TabSheet2", Label1, "Label1", kHowToWrite);
    Label1->setText(Label1->text().arg(editor));
    PageControl1->addTab(TabSheet2, tr("How to write description"));
    TabSheet3 = helpTab("TabSheet3", Label4, "Label4", kAboutUpi);
    PageControl1->addTab(TabSheet3, tr("About UPI"));
    TabSheet4 = helpTab("TabSheet4", Label5, "Label5", kEmailNotes);
    vmvisit = named(new LinkLabel(tr("Visit Veilmail"), TabSheet4), "vmvisit");
    // helpTab's layout holds the label at index 0 and a stretch at index 1, so index 1 puts the
    // link under the text and above the stretch. The cast relies on helpTab always making a
    // QVBoxLayout.
    static_cast<QVBoxLayout*>(TabSheet4->layout())->insertWidget(1, vmvisit);
    PageControl1->addTab(TabSheet4, tr("Email notifications"));
    lower->addWidget(PageControl1);
    v->addWidget(Panel1);
}

QWidget* TForm3::buildOptionsTab() {
    auto* tab = named(new QWidget, "TabSheet1");
    auto* grid = new QGridLayout(tab);
    Label7 = named(new QLabel(tr("Do read the instructions in the other tabs if you "
                                             "are creating a forum for the first time"),
                              tab),
                   "Label7");
    Label7->setWordWrap(true);
    Label2 = named(new QLabel(tr("Give &UPI ID"), tab), "Label2");
    upi1 = named(new QLineEdit(tab), "upi1");
    setHint(upi1, tr("UPI ID has to be given here"));
    Label3 = named(new QLabel(tr("UPI ID a&gain"), tab), "Label3");
    upi2 = named(new QLineEdit(tab), "upi2");
    setHint(upi2, tr("Same UPI ID has to be given again here"));
    Label8 = named(new QLabel(tr("&Email (optional)"), tab), "Label8");
    emailaddrs = named(new QLineEdit(tab), "emailaddrs");
    setHint(emailaddrs, tr("Optional. Email address for receiving notifications"));
    Button1 = named(new QPushButton(corvada::inOwnDirection(tr("C&reate!")), tab), "Button1");
    setHint(Button1, tr("Check everthing properly before clicking"));
    Button2 = named(new QPushButton(tr("Cancel"), tab), "Button2");
    // With auto-default off on both buttons, Enter in a line edit presses neither Create nor
    // Cancel.
    Button1->setAutoDefault(false);
    // The & in each label's text lets its Alt key move the focus to the paired field.
    Label2->setBuddy(upi1);
    Label3->setBuddy(upi2);
    Label8->setBuddy(emailaddrs);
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
    // The buttons span rows 1 to 3 of column 2, beside the three fields; column 1 takes the spare
    // width.
    grid->addLayout(buttons, 1, 2, 3, 1);
    grid->setColumnStretch(1, 1);
    return tab;
}

QWidget* TForm3::helpTab(const char* name, QLabel*& label, const char* labelName,
                         const char* text) {
    auto* tab = named(new QWidget, name);
    auto* v = new QVBoxLayout(tab);
    label = named(new QLabel(tr(text), tab), labelName);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    v->addWidget(label);
    v->addStretch(1);
    return tab;
}

void TForm3::connectHandlers() {
    using corvada::guarded;
    // "Create!" closes with OK once its checks ran; done() keeps the dialog open when they failed.
    connect(Button1, &QPushButton::clicked, this, guarded([this] {
                Button1Click();
                done(QDialog::Accepted);
            }));
    connect(Button2, &QPushButton::clicked, this, guarded([this] { Button2Click(); }));
    connect(undoDesc, &LinkLabel::clicked, this, guarded([this] { undoDescClick(); }));
    connect(redoDesc, &LinkLabel::clicked, this, guarded([this] { redoDescClick(); }));
    connect(vmvisit, &LinkLabel::clicked, this, guarded([this] { vmvisitClick(); }));
    // Only the added count matters; deletions and the limit's own removal pass 0 and are ignored.
    connect(DescriptionMemo->document(), &QTextDocument::contentsChange, this,
            [this](int, int, int added) { limitDescriptionLength(added); });
}

void TForm3::FormCreate() { descriptionAccepted = true; }

std::optional<corvada::ForumDescription> TForm3::askDescription() {
    // Cancel ends with Rejected, and a refused Create never closes, so both give nullopt. The
    // fields are read after FormClose has trimmed them.
    if (exec() != QDialog::Accepted || !descriptionAccepted) return std::nullopt;
    return corvada::ForumDescription{emailaddrs->text().toStdString(), upi1->text().toStdString(),
                                     upi2->text().toStdString(),
                                     DescriptionMemo->rtf().toStdString()};
}

bool TForm3::FormCloseQuery() { return descriptionAccepted; }

// Runs on every close that done() lets through, Cancel included: the UPI fields are trimmed and
// the description reloaded with its RTF trimmed.
void TForm3::FormClose() {
    trimInPlace(upi1);
    trimInPlace(upi2);
    DescriptionMemo->loadRtf(
        QByteArray::fromStdString(corvada::trim(DescriptionMemo->rtf().toStdString())));
}

// FormClose runs before QDialog::done, so exec() returns only after the fields are trimmed.
void TForm3::done(int result) {
    if (!FormCloseQuery()) return;
    FormClose();
    QDialog::done(result);
}

void TForm3::keyPressEvent(QKeyEvent* e) {
    // Escape is the "Cancel" button's key, not a bare close (which could be refused).
    if (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier) {
        Button2->click();
        return;
    }
    QDialog::keyPressEvent(e);
}

// Starts false, so a check that stops early leaves the dialog open. The UPI branch can set the
// flag back to true even when the length check failed; the final block resets it whenever problems
// holds text. For example, RTF of 300 bytes with two equal UPI ids: the length adds a problem, the
// UPI branch sets true, and the last block sets false again.
void TForm3::Button1Click() {
    descriptionAccepted = false;
    std::string problems;
    trimInPlace(upi1);
    trimInPlace(upi2);
    // The limits count the RTF text, markup included.
    const qsizetype length = DescriptionMemo->rtf().size();
    if (length < kMinDescriptionRtf || length > kMaxDescriptionRtf)
        problems += tr("Description of a forum has to be between\n500 to 50000 characters\n").toStdString();
    else
        descriptionAccepted = true;

    // An empty UPI is allowed after a Yes; the flag then keeps the result of the length check.
    if (upi1->text().isEmpty() || upi2->text().isEmpty()) {
        if (!corvada::dialogs().askYesNo(
                tr("UPI empty?").toStdString(),
                tr("You have not given any UPI! Indian creators can get healthy commissions via "
                   "UPI! \n\nDo you want to still proceed?")
                    .toStdString()))
            descriptionAccepted = false;
    } else if (upi2->text() != upi1->text()) {
        problems += tr("If you do specify a UPI, both the values must be same").toStdString();
        descriptionAccepted = false;
    } else {
        descriptionAccepted = true;
    }

    if (!problems.empty()) {
        corvada::dialogs().message(problems);
        descriptionAccepted = false;
    }
}

// Sets the flag so done() cannot refuse Cancel after a failed Create.
void TForm3::Button2Click() {
    descriptionAccepted = true;
    done(QDialog::Rejected);
}

void TForm3::undoDescClick() { DescriptionMemo->undo(); }

void TForm3::redoDescClick() { DescriptionMemo->redo(); }

void TForm3::vmvisitClick() { corvada::dialogs().openUrl(corvada::config().veilmail); }

// Typing or pasting beyond the limit drops the last characters that came in: the edit cursor
// stands right after them.
void TForm3::limitDescriptionLength(int added) {
    // Read-only loading is skipped, so a long description shown from the server is not cut.
    if (added <= 0 || DescriptionMemo->isReadOnly()) return;
    // characterCount includes the final paragraph separator, hence the minus one. At 50,004
    // counted characters, excess is 3, so the three characters just before the cursor are removed.
    // The removal itself fires contentsChange with nothing added and stops at the first check.
    const int excess = DescriptionMemo->document()->characterCount() - 1 - kMaxDescriptionCharacters;
    if (excess <= 0) return;
    QTextCursor cursor = DescriptionMemo->textCursor();
    const int end = cursor.position();
    // max keeps the start at 0 when the cursor stands nearer the document start than excess.
    cursor.setPosition(std::max(0, end - excess));
    cursor.setPosition(end, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
}

// Caption, content and hint are saved here and restored after exec(). Both panels are hidden, so
// the options, Create and undo/redo cannot be reached while the server's text is shown.
void TForm3::showDescriptionViewOnly(const std::string& forumId, const QByteArray& rtf) {
    const QString caption = windowTitle();
    const QByteArray content = DescriptionMemo->rtf();
    const QString hint = DescriptionMemo->toolTip();

    setWindowTitle(tr("Forum Description [%1]").arg(QString::fromStdString(forumId)));
    DescriptionMemo->setReadOnly(true);
    DescriptionMemo->loadRtf(rtf);
    corvada::setHint(DescriptionMemo, tr("We got this from the server"));
    Panel1->hide();
    Panel2->hide();

    exec();

    Panel1->show();
    Panel2->show();
    DescriptionMemo->setReadOnly(false);
    DescriptionMemo->setToolTip(hint);
    setWindowTitle(caption);
    // The earlier description comes back with its formatting.
    DescriptionMemo->loadRtf(content);
}
