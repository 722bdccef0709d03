// The "Notes" tab: the forum strip on top, the posts/drafts lists on the left, the current
// document in the middle, the tags on the right and the title row below.
#include <QFont>
#include <QGuiApplication>
#include <QScreen>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <algorithm>

#include "app/artwork.h"
#include "app/corvadaMain.h"
#include "app/layouthelpers.h"
#include "app/textdirection.h"
#include "app/uitext.h"
#include "app/posts/exportaction.h"

using corvada::link;
using corvada::LinkLabel;
using corvada::named;
using corvada::setHint;
using corvada::SplitterBar;
using corvada::uiText;

// Lays out currWorkTab in three rows: the title panel on top, a middle row, and the title row at
// the bottom. The middle row places the lists column, its splitter bar, the document column, the
// tags splitter bar and the tags panel side by side. The lists and tags panels have fixed widths
// and only the document column has stretch, so it alone grows with the window.
void TForm1::buildNotesTab() {
    auto* v = new QVBoxLayout(currWorkTab);
    v->setContentsMargins(4, 4, 4, 4);
    v->setSpacing(4);
    v->addWidget(buildTitlePanel());

    auto* middle = new QHBoxLayout;
    middle->setSpacing(0);
    QWidget* lists = buildListsColumn();
    QWidget* document = buildDocumentColumn();
    QWidget* tags = buildTagsPanel();
    // The columns are built first because each SplitterBar is constructed with the panel beside it
    // and the side that panel lies on.
    Splitter2 = named(new SplitterBar(lists, SplitterBar::Side::Left, currWorkTab), "Splitter2");
    Splitter4 = named(new SplitterBar(tags, SplitterBar::Side::Right, currWorkTab), "Splitter4");
    // Hidden together with the tags panel, which buildTagsPanel also leaves hidden.
    Splitter4->hide();
    middle->addWidget(lists);
    middle->addWidget(Splitter2);
    middle->addWidget(document, 1);
    middle->addWidget(Splitter4);
    middle->addWidget(tags);
    v->addLayout(middle, 1);
    v->addWidget(buildTitleRow());
}

// Builds the strip of refresh, balance and add-Quibs controls. Every control except the Refresh
// link is hidden on its own, and then the whole strip is hidden too. Showing the strip alone
// therefore reveals just Refresh; each other control must be shown separately.
QWidget* TForm1::buildTitlePanel() {
    TitlePanel = named(new QWidget(currWorkTab), "TitlePanel");
    setHint(TitlePanel, tr("Search downloaded forum posts or drafts"));
    auto* h = new QHBoxLayout(TitlePanel);
    h->setContentsMargins(2, 0, 2, 0);
    RefreshLabel = link(TitlePanel, "RefreshLabel", tr("Refresh"), tr("Click here to refresh posts"));
    refreshStatusLabel = named(new QLabel(TitlePanel), "refreshStatusLabel");
    refreshStatusLabel->hide();
    balanceQuibsLabel =
        link(TitlePanel, "balanceQuibsLabel", tr("Credit balance: 0 Quibs"),
             tr("Current forum balance. If this forum Quibs are less,\r\nclick here to visit our payment "
             "gateway and buy Quibs.\r\nThen paste the Quib code into the box after \"Add Quibs into this "
             "forum\""));
    balanceQuibsLabel->hide();
    addQuibsLabel = link(TitlePanel, "addQuibsLabel", tr("Add Quibs into this forum:"),
                         tr("Click here to add the Quibs represented by \r\nthe Quib Code in the box, "
                         "into this Forum"));
    addQuibsLabel->hide();
    extraQuibs = named(new QLineEdit(TitlePanel), "extraQuibs");
    extraQuibs->setMaxLength(100);
    setHint(extraQuibs, tr("Enter quib code here. Double click to add the quibs into this forum"));
    extraQuibs->setFixedWidth(180);
    extraQuibs->hide();
    // The link acts as the box's caption: its buddy is the Quib code box beside it.
    addQuibsLabel->setBuddy(extraQuibs);
    balanceQuibsLabel->setAccessibleDescription(
        tr("The Quibs this forum holds. Activate it to buy Quibs at the payment gateway, then "
           "enter the Quib code in the box beside it."));
    h->addWidget(RefreshLabel);
    h->addWidget(refreshStatusLabel);
    // A fixed 16 px gap separates the refresh status from the balance. The stretch after the
    // balance pushes the add-Quibs caption and box to the right edge.
    h->addSpacing(16);
    h->addWidget(balanceQuibsLabel);
    h->addStretch(1);
    h->addWidget(addQuibsLabel);
    h->addWidget(extraQuibs);
    TitlePanel->hide();
    return TitlePanel;
}

QWidget* TForm1::buildListsColumn() {
    auto* column = named(new QWidget(currWorkTab), "ListsPanel");
    // Title, author and date side by side where the screen has room; on a small screen (or at a
    // large scale) as narrow as before, so that the window still fits.
    const QScreen* screen = QGuiApplication::primaryScreen();
    const int room = screen ? screen->availableGeometry().width() : 1024;
    // The width is two fifths of the available screen width, clamped to 200 to 320 px. A 1920 px
    // screen gives 768, cut to 320. A 480 px screen gives 192, raised to 200. With no primary
    // screen, the fallback of 1024 gives 409, which becomes 320.
    column->setFixedWidth(std::clamp(room * 2 / 5, 200, 320));
    auto* v = new QVBoxLayout(column);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(4);

    auto* head = new QHBoxLayout;
    // The caption starts as "Drafts", matching the list that starts visible below.
    PostsOrDraftsLabel = link(column, "PostsOrDraftsLabel", tr("Drafts"), "");
    QFont f = PostsOrDraftsLabel->font();
    f.setBold(true);
    PostsOrDraftsLabel->setFont(f);
    // Conversations or the flat list, beside the list it changes (hidden with it);
    // made before the search button, which Tab reaches after it.
    conversationsChkbox = named(new QCheckBox(tr("Con&versations"), column), "conversationsChkbox");
    setHint(conversationsChkbox, tr("List each post with its replies nested under it"));
    conversationsChkbox->setAccessibleName(tr("Conversations"));
    conversationsChkbox->hide();
    searchBtn = named(new QToolButton(column), "searchBtn");
    searchBtn->setIcon(corvada::magnifierIcon());
    searchBtn->setAutoRaise(true);
    setHint(searchBtn, tr("Search the data files"));
    searchBtn->setAccessibleName(tr("Search"));
    head->addWidget(PostsOrDraftsLabel);
    head->addStretch(1);
    head->addWidget(conversationsChkbox);
    head->addWidget(searchBtn);
    v->addLayout(head);

    postsList = named(new corvada::PostsListView(column), "postsList");
    // Extended selection lets several posts be chosen at once with Shift or Ctrl. The export
    // action added next is given that list together with session_ and view.
    postsList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    corvada::addExportAction(session_, view, postsList);
    setHint(postsList, tr("Double click to download post from IPFS cloud"));
    // Both lists share the column with stretch 1 each. With the posts list hidden, the drafts list
    // fills the column at first.
    postsList->hide();
    draftsList = named(new QListWidget(column), "draftsList");
    setHint(draftsList,
            tr("List all current drafts\r\nAsterix means the article was already posted.\r\nRight click "
            "on draft, to delete it"));
    // The label above them says "Posts" or "Drafts", whichever of the two is shown.
    postsList->setAccessibleName(tr("Posts"));
    draftsList->setAccessibleName(tr("Drafts"));
    draftsList->setItemDelegate(new corvada::OwnDirectionDelegate(draftsList));
    v->addWidget(postsList, 1);
    v->addWidget(draftsList, 1);
    return column;
}

// Builds the middle column from top to bottom: the caption for the post in view, the in-reply-to
// link, a row with the reply and quote buttons on the left and the ignore box and author on the
// right, the read-only document, and the replies list. Only the document has stretch, so it takes
// the column's spare height.
QWidget* TForm1::buildDocumentColumn() {
    auto* column = named(new QWidget(currWorkTab), "DocumentPanel");
    auto* v = new QVBoxLayout(column);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(4);

    // The caption has the column's whole width and wraps, so a title of any allowed length and
    // its date stay whole at the default window size.
    currentPostTitleEtc = named(new QLabel(tr("TitleOfPost"), column),
                                "currentPostTitleEtc");
    QFont italic = currentPostTitleEtc->font();
    italic.setItalic(true);
    currentPostTitleEtc->setFont(italic);
    currentPostTitleEtc->setWordWrap(true);
    currentPostTitleEtc->setMinimumWidth(40);
    // An Ignored horizontal policy lets the column give the caption whatever width it has, without
    // the caption's text width becoming a minimum for the column. Word wrap then makes a long
    // title taller instead.
    currentPostTitleEtc->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    v->addWidget(currentPostTitleEtc);
    // A reply names the post it answers; a click shows that post.
    inReplyToLabel = link(column, "inReplyToLabel", "", tr("Shows the post this one answers"));
    inReplyToLabel->setWordWrap(true);
    inReplyToLabel->setMinimumWidth(40);
    inReplyToLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    inReplyToLabel->hide();
    inReplyToLabel->setAccessibleName(tr("In reply to"));  // named before a reply shows its parent
    v->addWidget(inReplyToLabel);

    auto* head = new QHBoxLayout;
    ignoreUserChkbox = named(new QCheckBox(tr("&ignore"), column), "ignoreUserChkbox");
    setHint(ignoreUserChkbox, tr("If checked, this post is ignored"));
    ignoreUserChkbox->setAccessibleDescription(
        tr("Marks the selected posts as ignored: they stay in the list, greyed and struck "
           "through, and their documents are not shown."));
    authorLabel = link(column, "authorLabel", "",
                       tr("Double click to apply ignore status to all entries by this author"));
    authorLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QFont authorFont = authorLabel->font();
    authorFont.setItalic(true);
    authorLabel->setFont(authorFont);
    authorLabel->hide();
    authorLabel->setAccessibleName(tr("Author"));  // named even before a post shows its author
    // A reply starts from the post in view; both buttons wait for one.
    replyBtn = named(new QPushButton(tr("&Reply"), column), "replyBtn");
    setHint(replyBtn, tr("Starts a draft answering the post in view; text selected in it is quoted"));
    replyBtn->setAccessibleDescription(
        tr("Starts a draft titled after the post in view, with its tags, that answers it. Text "
           "selected in the post is quoted."));
    quoteBtn = named(new QPushButton(tr("Q&uote"), column), "quoteBtn");
    setHint(quoteBtn, tr("Starts a reply quoting the selection, else the post's first paragraph"));
    quoteBtn->setAccessibleDescription(
        tr("Starts a draft answering the post in view, quoting the text selected in it, else its "
           "first paragraph, under a line naming its author and date."));
    replyBtn->setEnabled(false);
    quoteBtn->setEnabled(false);
    // Their texts ask for room, not for a wider window: on a small screen at 200 % they may
    // narrow (names and hints still say what they do).
    for (QPushButton* b : {replyBtn, quoteBtn}) b->setMinimumWidth(b->fontMetrics().averageCharWidth() * 3);
    // For example, an average character width of 7 px gives each button a 21 px minimum, far below
    // the width of its caption.
    head->addWidget(replyBtn);
    head->addWidget(quoteBtn);
    head->addStretch(1);
    head->addWidget(ignoreUserChkbox);
    head->addWidget(authorLabel);
    v->addLayout(head);

    // Read only, so the document can be selected from (the reply and quote buttons use the
    // selection) but not edited in place.
    currentPost = named(new corvada::RichMemo(column), "currentPost");
    currentPost->setReadOnly(true);
    currentPost->setAccessibleName(tr("Document"));
    setHint(currentPost,
            tr("The current topic is shown here. It is readonly.\r\nTo create new content, give a title "
            "below and \r\npress create/edit. Once you are ready, then Post!"));
    v->addWidget(currentPost, 1);
    // The replies to the post in view, under its document; a click or Enter shows one.
    repliesLabel = named(new QLabel(tr("Replies"), column), "repliesLabel");
    repliesList = named(new QListWidget(column), "repliesList");
    repliesList->setAccessibleName(tr("Replies to this post"));
    setHint(repliesList, tr("Click a reply, or press Enter on it, to show it"));
    repliesList->setItemDelegate(new corvada::OwnDirectionDelegate(repliesList));
    // The list is capped at about five rows plus 8 px for its frame. With a 16 px line height,
    // that is 16 × 5 + 8 = 88 px.
    repliesList->setMaximumHeight(repliesList->fontMetrics().height() * 5 + 8);
    repliesLabel->setBuddy(repliesList);
    // While hidden, the label and list take no space in the layout. They keep their place below
    // the document for when they are shown.
    repliesLabel->hide();
    repliesList->hide();
    v->addWidget(repliesLabel);
    v->addWidget(repliesList);
    return column;
}

// Builds the tags panel, 150 px wide, from top to bottom: a bold Tags link with a count label
// beside it, a sorted list where several tags can be selected, and a row with a box and button for
// a new tag. The panel is left hidden, as is the splitter bar beside it.
QWidget* TForm1::buildTagsPanel() {
    mainTagsPanel = named(new QWidget(currWorkTab), "mainTagsPanel");
    mainTagsPanel->setFixedWidth(150);
    auto* v = new QVBoxLayout(mainTagsPanel);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(4);

    auto* head = new QHBoxLayout;
    tagsLabel = link(mainTagsPanel, "tagsLabel", tr("Tags"),
                     tr("Click here to show posts that match at least the selected tags"));
    QFont f = tagsLabel->font();
    f.setBold(true);
    tagsLabel->setFont(f);
    tagCountLabel = named(new QLabel(mainTagsPanel), "tagCountLabel");
    head->addWidget(tagsLabel);
    head->addWidget(tagCountLabel);
    head->addStretch(1);
    v->addLayout(head);

    tagsList = named(new QListWidget(mainTagsPanel), "tagsList");
    tagsList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // With sorting on, items are kept in sorted order as they are added, so the list order does
    // not follow the order of insertion.
    tagsList->setSortingEnabled(true);
    tagsList->setItemDelegate(new corvada::OwnDirectionDelegate(tagsList));
    tagsList->setAccessibleName(tr("Tags"));
    tagsList->setAccessibleDescription(
        tr("The open forum's tags. Select tags to list only the posts that carry them (with the "
           "Tags label), or to give them to the post you publish."));
    setHint(tagsList,
            tr("Ctrl-click to select multiple tags. \r\nDouble click to show posts with that tag\r\nRight "
            "click to delete newly created tag"));
    v->addWidget(tagsList, 1);

    auto* add = new QHBoxLayout;
    newTag = named(new QLineEdit(mainTagsPanel), "newTag");
    // Up to 75 characters, the same cap as a post title.
    newTag->setMaxLength(75);
    setHint(newTag,
            tr("Enter new tag thougtfully. Create only if you \r\nwant a finer facet in the post you are "
            "creating"));
    newTagBtn = named(new QPushButton(tr("&New"), mainTagsPanel), "newTagBtn");
    setHint(newTagBtn, tr("Click to create a new tag"));
    // Narrow beside the tag box, but never narrower than its caption in a longer language.
    newTagBtn->setMaximumWidth(std::max(48, newTagBtn->fontMetrics().horizontalAdvance(newTagBtn->text()) + 16));
    newTag->setAccessibleName(tr("New tag"));
    add->addWidget(newTag, 1);
    add->addWidget(newTagBtn);
    v->addLayout(add);
    mainTagsPanel->hide();
    return mainTagsPanel;
}

// Builds the bottom row: the Title caption, the title box with all the stretch, then the
// Create/Edit, composer and Post! buttons in that order. The caption's mnemonic moves the focus to
// the title box.
QWidget* TForm1::buildTitleRow() {
    auto* row = named(new QWidget(currWorkTab), "TitleRow");
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    Label20 = named(new QLabel(tr("&Title:"), row), "Label20");
    postTitle = named(new QLineEdit(row), "postTitle");
    postTitle->setMaxLength(75);
    setHint(postTitle, tr("Title of new post"));
    editPostBtn = named(new QPushButton(tr("Create/&Edit"), row), "editPostBtn");
    setHint(editPostBtn,
            tr("Opens an external RTF editor. \r\nThis utility will be suspended till you "
            "return!\r\nSwitch to \"Post\" mode, to send this to the forum"));
    // "Post!" keeps its "!" at its end in a right-to-left window.
    sendPostBtn = named(new QPushButton(corvada::inOwnDirection(tr("P&ost!")), row), "sendPostBtn");
    setHint(sendPostBtn,
            tr("Check selected tags and contents before posting!\r\nSwitch to \"Drafts\" mode in order "
            "to edit this "));
    // Post! starts hidden, so at first the row offers only Create/Edit and the composer.
    sendPostBtn->hide();
    composeBtn = named(new QPushButton(tr("&Write in the composer"), row), "composeBtn");
    setHint(composeBtn, tr("Writes the draft of this title in Corvada's own editor; a new post when the title is empty"));
    Label20->setBuddy(postTitle);
    h->addWidget(Label20);
    h->addWidget(postTitle, 1);
    h->addWidget(editPostBtn);
    h->addWidget(composeBtn);
    h->addWidget(sendPostBtn);
    return row;
}
