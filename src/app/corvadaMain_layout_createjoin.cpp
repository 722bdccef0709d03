// The "Create/Join" tab: the create form on the left half (Panel11), the join form on the right.
#include <QFont>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>

#include "app/corvadaMain.h"
#include "app/layouthelpers.h"
#include "app/textdirection.h"
#include "app/uitext.h"

using corvada::link;
using corvada::LinkLabel;
using corvada::named;
using corvada::setHint;
using corvada::uiText;

namespace {

// Builds a QLabel from the text as passed through uiText, gives it its object name through named,
// and turns word wrap on only when asked. The captions beside the boxes keep the default of no
// wrap. The long sentences pass true.
QLabel* label(QWidget* parent, const char* name, const QString& text, bool wrap = false) {
    auto* l = named(new QLabel(uiText(text), parent), name);
    l->setWordWrap(wrap);
    return l;
}

// A label made bold at one and a half times the point size of its own current font. For example, a
// 9 pt font becomes 13.5 pt, so the heading follows whatever font the label inherits.
QLabel* heading(QWidget* parent, const char* name, const QString& text) {
    QLabel* l = label(parent, name, text);
    QFont f = l->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 1.5);
    l->setFont(f);
    return l;
}

// A QLineEdit capped at maxLength characters. The two forum id boxes use 25, the length that
// wholeIdWidth sizes for. The Quib code and email boxes use 100.
QLineEdit* edit(QWidget* parent, const char* name, int maxLength, const QString& hint) {
    auto* e = named(new QLineEdit(parent), name);
    e->setMaxLength(maxLength);
    setHint(e, hint);
    return e;
}

// The range is set before the value because a new QSpinBox allows only 0 to 99. Setting 100 first
// would clamp it to 99, and the later setRange would not raise it back to 100.
QSpinBox* spin(QWidget* parent, const char* name, int lo, int hi, int step, int value,
               const QString& hint) {
    auto* s = named(new QSpinBox(parent), name);
    s->setRange(lo, hi);
    s->setSingleStep(step);
    s->setValue(value);
    setHint(s, hint);
    return s;
}

// The width a one-line box needs to show a forum id of the longest length (25 characters),
// counted in capital letters so that a mix of cases fits.
int wholeIdWidth(const QLineEdit* e) {
    const QFontMetrics fm = e->fontMetrics();
    // What the box adds around its text: frame and margins (its minimum holds one widest letter).
    const int around = e->minimumSizeHint().width() - fm.maxWidth();
    // For example, if the frame and margins take 8 px and a capital N advances 9 px, the minimum
    // is 8 + 25 × 9 = 233 px.
    return around + fm.horizontalAdvance(QString(25, QLatin1Char('N')));
}

// One hint shared by both "Purchase Quibs* here" links and the join panel's footnote, so the three
// tooltips read the same. TForm1::tr puts the string in the form's translation context even though
// this is a free function. The \r\n breaks split the tooltip into three lines.
QString purchaseHint() {
    return TForm1::tr("Quibs are our internal currency (tokens).\r\nBuy Quibs, get a Quib code and\r\nuse that code "
                      "to make a payment");
}

}  // namespace

// Fills TabSheet1 with a margin-free column holding one scroll area. The scroll area's content
// widget holds the create panel, a sunken vertical divider and the join panel side by side. Only
// Panel12 has stretch 1, so any extra width goes to the join form, while Panel11 keeps its fixed
// width. Both panels are built with TabSheet1 as parent and are reparented into the content widget
// when they are added to its layout.
void TForm1::buildCreateJoinTab() {
    auto* outer = new QVBoxLayout(TabSheet1);
    outer->setContentsMargins(0, 0, 0, 0);
    // The two forms scroll when the window is smaller than they need (200 % on a small screen),
    // so that the window itself always fits the screen.
    auto* scroll = named(new QScrollArea(TabSheet1), "CreateJoinScroll");
    scroll->setFrameShape(QFrame::NoFrame);
    // The content is resized to the viewport, so the forms widen with the window. Scroll bars
    // appear only when the viewport is smaller than the content's minimum size.
    scroll->setWidgetResizable(true);
    scroll->setFocusPolicy(Qt::NoFocus);  // the forms' own controls take the focus
    auto* content = named(new QWidget(scroll), "CreateJoinForms");
    auto* h = new QHBoxLayout(content);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(0);
    Panel11 = buildCreatePanel();
    Panel12 = buildJoinPanel();
    h->addWidget(Panel11);
    auto* divider = new QFrame(content);
    divider->setFrameShape(QFrame::VLine);
    divider->setFrameShadow(QFrame::Sunken);
    h->addWidget(divider);
    h->addWidget(Panel12, 1);
    // The content is handed over only after its layout is complete; from here the scroll area owns
    // it.
    scroll->setWidget(content);
    outer->addWidget(scroll);
    // From here TabSheet1's events pass through this form's eventFilter before the tab handles
    // them.
    TabSheet1->installEventFilter(this);
}

// Builds the create form as a column of fixed width. It holds the heading, a grid with the id and
// Quib code boxes, the purchase link, the fee row, the hidden-ID row, the create button and the
// credentials note. A final stretch holds the pricing footnote at the bottom. Each label, box and
// button is kept in its member field; only the layouts are local.
QWidget* TForm1::buildCreatePanel() {
    auto* p = named(new QWidget(TabSheet1), "Panel11");
    // Because the width is fixed, a longer translation makes the wrapping captions taller rather
    // than making the panel wider.
    p->setFixedWidth(370);
    auto* v = new QVBoxLayout(p);
    v->setContentsMargins(10, 8, 10, 8);
    v->setSpacing(5);
    Label1 = heading(p, "Label1", tr("Create a forum"));
    v->addWidget(Label1);

    auto* grid = new QGridLayout;
    Label3 = label(p, "Label3", tr("Forum &ID:"));
    // The 25-character cap matches the hint's upper bound. The hint's 12-character minimum and its
    // CamelCase rule are not checked in this code.
    newForumID = edit(p, "newForumID", 25,
                      tr("Use CamelCase (UpperCase & LowerCase) \r\nOnly alphanumeric, without spaces. "
                      "\r\nLength: 12 to 25 characters"));
    Label5 = label(p, "Label5", tr("Deposit &setup fee** Enter Quib Code:"), true);
    creationQuibCode = edit(p, "creationQuibCode", 100, tr("Enter Quib Code here"));
    // The boxes show a forum id of the longest length whole; a longer language wraps the labels
    // beside them instead of narrowing them.
    for (QLineEdit* e : {newForumID, creationQuibCode}) e->setMinimumWidth(wholeIdWidth(e));
    grid->addWidget(Label3, 0, 0);
    grid->addWidget(newForumID, 0, 1);
    grid->addWidget(Label5, 1, 0);
    grid->addWidget(creationQuibCode, 1, 1);
    // Column 1 takes all extra width, so the captions in column 0 stay at their own width.
    grid->setColumnStretch(1, 1);
    v->addLayout(grid);
    // The labels beside the boxes are what a screen reader says for them.
    Label3->setBuddy(newForumID);
    Label5->setBuddy(creationQuibCode);

    Label7 = link(p, "Label7", tr("Purchase Quibs* here"), purchaseHint());
    v->addWidget(Label7, 0, Qt::AlignRight);
    Label9 = label(p, "Label9",
                   tr("You need not deposit all the setup Quibs.  The balance will get collected from "
                   "those who join the forum later."),
                   true);
    v->addWidget(Label9);
    Label12 = label(p, "Label12",
                    tr("Set mi&nimum joining fee ( >= 100 rupees) for new members. Creators from India "
                    "get a commission for each member added"),
                    true);
    // From 100 to 10000 rupees in steps of 100, starting at the lowest allowed fee.
    minFees = spin(p, "minFees", 100, 10000, 100, 100,
                   tr("Value is in Indian Rupees. \r\nRs 100 is ~0.14 USD \r\nNote our payment gateway "
                   "accepts most currencies"));
    auto* feeRow = new QHBoxLayout;
    feeRow->addWidget(Label12, 1);
    // Top alignment keeps the box level with the first line of the caption when the caption wraps
    // over several lines.
    feeRow->addWidget(minFees, 0, Qt::AlignTop);
    v->addLayout(feeRow);

    auto* hideRow = new QHBoxLayout;
    Label14 = label(p, "Label14", tr("Show &user IDs after "));
    // The range starts at its lowest value, 14, and steps by one up to 5000.
    minHideMemberCount = spin(p, "minHideMemberCount", 14, 5000, 1, 14,
                              tr("A new forum is activated ONLY after 3 members.\r\nThat value here is "
                              "the limit below which IDs are hidden.\r\nRead documentation and/or FAQ"));
    Label15 = label(p, "Label15", tr("members"));
    hideRow->addWidget(Label14);
    hideRow->addWidget(minHideMemberCount);
    hideRow->addWidget(Label15);
    // The trailing stretch keeps the caption, the box and "members" together at the left, like one
    // sentence.
    hideRow->addStretch(1);
    v->addLayout(hideRow);
    // Their labels are a sentence, or split around the box: short names say what is asked.
    minFees->setAccessibleName(tr("Minimum joining fee in rupees"));
    minHideMemberCount->setAccessibleName(tr("Show user IDs after this many members"));
    p->setAccessibleName(tr("Create a forum"));

    // The caption goes through inOwnDirection, as the "Post!" button's caption does, so that its
    // closing "!" stays at its end.
    createForumBtn = named(new QPushButton(corvada::inOwnDirection(tr("One final step to c&reate a forum!")), p),
                           "createForumBtn");
    setHint(createForumBtn, tr("Click to enter the description and then confirm creation"));
    v->addWidget(createForumBtn);
    Label11 = label(p, "Label11",
                    tr("To invite others, make sure you give them the right forum credentials. Two "
                    "types of forum credentials (editor or viewer) would be saved. They are saved "
                    "on this computer when the forum is created. Look under the data folder of this "
                    "utility on this computer.  Read docs for details"),
                    true);
    v->addWidget(Label11);
    // The stretch takes all spare height, which pushes the pricing footnote to the bottom of the
    // panel.
    v->addStretch(1);
    Label18 = link(p, "Label18",
                   tr("** The current setup fee is mentioned at our pricing page. Click here for the "
                   "current pricing."),
                   tr("Our pricing is affordable, and flexible"));
    Label18->setWordWrap(true);
    v->addWidget(Label18);
    return p;
}

// Builds the join form. It has no fixed width and takes the width the tab leaves beside the create
// panel. Its grid has three rows: the id box, a description link under it, and the Quib code box.
// The email box, the credentials box and the join button follow below. The credentials box alone
// has stretch, so it absorbs the panel's spare height.
QWidget* TForm1::buildJoinPanel() {
    auto* p = named(new QWidget(TabSheet1), "Panel12");
    auto* v = new QVBoxLayout(p);
    v->setContentsMargins(10, 8, 10, 8);
    v->setSpacing(5);
    Label2 = heading(p, "Label2", tr("Join a forum"));
    v->addWidget(Label2);

    auto* grid = new QGridLayout;
    Label4 = label(p, "Label4", tr("&Forum ID:"));
    joinForumId = edit(p, "joinForumId", 25, tr("Enter the ID of forum you want to join"));
    // The link is placed in row 1, column 1, right aligned under the id box. That is why the Quib
    // code caption and box sit in row 2 rather than row 1.
    Label16 = link(p, "Label16", tr("Read the description"), "");
    Label6 = label(p, "Label6", tr("Deposit joinin&g fee. Enter Quib Code:"), true);
    joinQuibCode = edit(p, "joinQuibCode", 100, tr("Enter Quib code here"));
    for (QLineEdit* e : {joinForumId, joinQuibCode}) e->setMinimumWidth(wholeIdWidth(e));
    grid->addWidget(Label4, 0, 0);
    grid->addWidget(joinForumId, 0, 1);
    grid->addWidget(Label16, 1, 1, Qt::AlignRight);
    grid->addWidget(Label6, 2, 0);
    grid->addWidget(joinQuibCode, 2, 1);
    grid->setColumnStretch(1, 1);
    v->addLayout(grid);
    Label4->setBuddy(joinForumId);
    Label6->setBuddy(joinQuibCode);

    Label8 = link(p, "Label8", tr("Purchase Quibs* here"), purchaseHint());
    v->addWidget(Label8, 0, Qt::AlignRight);
    Label10 = label(p, "Label10",
                    tr("Each forum creator would have set the minimum joining fee.  Read the "
                    "description of the forum using the link above before you join!"),
                    true);
    v->addWidget(Label10);

    Label17 = label(p, "Label17", tr("E&mail (optional. for notifications)"), true);
    // An optional address, up to 100 characters, with no hint.
    joinEmailAddrs = edit(p, "joinEmailAddrs", 100, "");
    v->addWidget(Label17);
    v->addWidget(joinEmailAddrs);

    Label13 = label(p, "Label13", tr("&Enter forum credentials (editor or viewer)"), true);
    forumCredentials = named(new QPlainTextEdit(p), "forumCredentials");
    // Long pasted credential lines are not broken on screen; they scroll sideways, so each line is
    // shown as pasted.
    forumCredentials->setLineWrapMode(QPlainTextEdit::NoWrap);
    setHint(forumCredentials,
            tr("Paste the Forum credentials (either editor or viewer)\r\nIMPORTANT: Do NOT add anything "
            "extra!"));
    v->addWidget(Label13);
    v->addWidget(forumCredentials, 1);
    Label17->setBuddy(joinEmailAddrs);
    Label13->setBuddy(forumCredentials);
    p->setAccessibleName(tr("Join a forum"));

    joinForumBtn = named(new QPushButton(tr("One final step to &join a forum"), p),
                         "joinForumBtn");
    setHint(joinForumBtn,
            tr("Join the forum. Paste the correct credentials \r\nyou got from the forum creator.\r\nDo "
            "NOT add anything extra!"));
    v->addWidget(joinForumBtn);
    // The text's own numbers give 100 Quibs per rupee. At that rate, the create form's lowest
    // joining fee of 100 rupees is 10000 Quibs.
    Label19 = link(p, "Label19",
                   tr("*Quibs are our internal currency (aka tokens)\r\n100 Quibs  = 1 Indian Rupee. "
                   "(~$0.14 USD)\r\nSo for depositing 100 Rupees, you should\r\nget a Quib Code for "
                   "10000 Quibs"),
                   purchaseHint());
    Label19->setWordWrap(true);  // longer languages wrap within the panel
    v->addWidget(Label19);
    return p;
}
