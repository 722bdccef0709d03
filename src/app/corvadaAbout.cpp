#include "app/corvadaAbout.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdlib>

#include "app/artwork.h"
#include "app/corvadaMain.h"
#include "app/corvadaapplication.h"
#include "app/layouthelpers.h"
#include "corvada_version.h"
#include "net/proxysettings.h"
#include "protocol/endpoints.h"
#include "protocol/fields.h"
#include "storage/config.h"
#include "app/userdialogs.h"

using corvada::guarded;
using corvada::LinkLabel;

TForm2* Form2 = nullptr;

namespace {

// The window's designed size; it grows taller when its texts need more lines.
constexpr int kWidth = 410;
constexpr int kHeight = 493;

LinkLabel* plain(QWidget* parent, const char* name, const QString& text) {
    auto* l = new LinkLabel(text, parent);
    l->setObjectName(QString::fromUtf8(name));
    l->setLinkLook(false);
    l->setAlignment(Qt::AlignHCenter);
    return l;
}

void setItalic(QLabel* l) {
    QFont f = l->font();
    f.setItalic(true);
    l->setFont(f);
}

}  // namespace

TForm2::TForm2(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint) {
    Form2 = this;
    buildLayout();
    connectHandlers();
    corvada::runHandler([this] { FormCreate(); });
}

TForm2::~TForm2() {
    if (Form2 == this) Form2 = nullptr;
}

std::string TForm2::versionText() {
    const std::string v = CORVADA_VERSION_TEXT;
    return v.empty() ? "No build information available" : v;
}

void TForm2::buildLayout() {
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(tr("About Corvada"));
    setFixedSize(kWidth, kHeight);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, pal.color(QPalette::HighlightedText));
    pal.setColor(QPalette::WindowText, pal.color(QPalette::Highlight));
    // A dark desktop's link colour is made for dark backgrounds: on this light one the links take
    // the text colour and keep their underline.
    if (std::abs(pal.color(QPalette::Link).lightness() - pal.color(QPalette::Window).lightness()) < 100)
        pal.setColor(QPalette::Link, pal.color(QPalette::Highlight));
    setPalette(pal);
    setAutoFillBackground(true);

    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(16, 12, 16, 12);
    v->setSpacing(2);
    Image1 = plain(this, "Image1", QString());
    Image1->setPixmap(corvada::logoPixmap(243, 234, devicePixelRatioF()));
    Image1->setFixedSize(243, 234);
    Image1->setAccessibleName(tr("Corvada logo"));
    v->addWidget(Image1, 0, Qt::AlignHCenter);

    auto* name = new QHBoxLayout;
    name->setSpacing(0);
    Label1 = plain(this, "Label1", QStringLiteral("Cor"));
    Label2 = plain(this, "Label2", QStringLiteral("vada"));
    for (QLabel* l : {Label1, Label2}) {
        QFont f = l->font();
        f.setPixelSize(54);
        f.setBold(true);
        l->setFont(f);
    }
    setItalic(Label2);
    name->addStretch(1);
    name->addWidget(Label1);
    name->addWidget(Label2);
    name->addStretch(1);
    v->addLayout(name);

    Label6 = plain(this, "Label6",
                   tr("Forums for people who mean what they write:\nsealed on your "
                                  "computer, kept on IPFS."));
    Label6->setWordWrap(true);
    setItalic(Label6);
    Label3 = plain(this, "Label3",
                   tr("Paid, privacy-protected forums with encrypted posts"));
    Label4 = plain(this, "Label4", tr("Made by the Corvada team"));
    Label8 = plain(this, "Label8", QString());
    setItalic(Label8);
    Label8->setCursor(Qt::PointingHandCursor);
    // Longer languages wrap rather than run past the fixed window's edge.
    Label3->setWordWrap(true);
    for (QWidget* w : {Label6, Label3, Label4, Label8}) v->addWidget(w);
    v->addSpacing(6);

    auto* notices = new QHBoxLayout;
    Label5 = plain(this, "Label5", tr("Built with open-source components"));
    Label5->setWordWrap(true);
    Label11 = new LinkLabel(tr("(notices)"), this);
    Label11->setObjectName(QStringLiteral("Label11"));
    notices->addStretch(1);
    notices->addWidget(Label5);
    notices->addSpacing(4);
    notices->addWidget(Label11);
    notices->addStretch(1);
    v->addLayout(notices);

    auto* build = new QHBoxLayout;
    Label7 = plain(this, "Label7", tr("Build"));
    Label9 = new LinkLabel(tr("check update"), this);
    Label9->setObjectName(QStringLiteral("Label9"));
    build->addStretch(1);
    build->addWidget(Label7);
    build->addSpacing(8);
    build->addWidget(Label9);
    build->addStretch(1);
    v->addLayout(build);

    ipfslabel = plain(this, "ipfslabel", tr("IPFS Gateway:"));
    v->addWidget(ipfslabel);
    networklabel = plain(this, "networklabel", QString());
    networklabel->setWordWrap(true);
    v->addWidget(networklabel);
    v->addStretch(1);
    Label10 = plain(this, "Label10", tr("click to continue"));
    setItalic(Label10);
    // It holds the keyboard focus when the window opens, so Enter and Space close the window as
    // a click does (rather than following a link); Tab reaches the links.
    Label10->setFocusPolicy(Qt::StrongFocus);
    v->addWidget(Label10);
    fitToTexts();
}

void TForm2::fitToTexts() {
    // A larger desktop font or a longer language needs more lines than the designed height
    // holds; squeezed, the fixed-size logo would be drawn over the wordmark below it.
    layout()->activate();
    setFixedSize(kWidth, std::max({kHeight, heightForWidth(kWidth), minimumSizeHint().height()}));
    corvada::centreOnPrimaryScreen(this);
}

void TForm2::connectHandlers() {
    for (LinkLabel* l : {Image1, Label1, Label6, Label10, Label3, Label4, Label8, Label5, Label7,
                         ipfslabel, networklabel})
        connect(l, &LinkLabel::clicked, this, guarded([this] { FormClick(); }));
    connect(Label9, &LinkLabel::clicked, this, guarded([this] { Label9Click(); }));
    connect(Label11, &LinkLabel::clicked, this, guarded([this] { Label11Click(); }));
}

void TForm2::FormCreate() {
    const std::string gateway = Form1 ? Form1->session().gatewayPrefix : std::string();
    ipfslabel->setText(tr("IPFS Gateway: %1").arg(QString::fromStdString(gateway)));
    Label8->setText(QString::fromStdString(corvada::config().webSite));
    fitToTexts();
}

void TForm2::FormShow() {
    Label7->setText(tr("Build %1").arg(QString::fromStdString(versionText())));
    // Read when shown, so a proxy set since start-up is what the window tells.
    networklabel->setText(QString::fromStdString(corvada::networkPathText()));
    fitToTexts();
}

void TForm2::FormClick() { done(QDialog::Accepted); }

void TForm2::Label9Click() {
    // The version text goes into the address unchanged, as the update page expects it.
    namespace protocol = corvada::protocol;
    corvada::dialogs().openUrl(corvada::config().serviceHost + protocol::endpoint::kCheckUpdate +
                               "?" + protocol::field::entry(protocol::field::kBuild, versionText()));
}

void TForm2::Label11Click() {
    corvada::dialogs().openUrl(corvada::config().webSite + corvada::protocol::endpoint::kCredits);
}

void TForm2::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // Drawn again for the screen the window opens on, when its scale differs from the first one.
    if (Image1->pixmap().devicePixelRatio() != devicePixelRatioF())
        Image1->setPixmap(corvada::logoPixmap(Image1->width(), Image1->height(), devicePixelRatioF()));
    corvada::runHandler([this] { FormShow(); });
    Label10->setFocus(Qt::ActiveWindowFocusReason);
}

void TForm2::keyPressEvent(QKeyEvent* e) {
    const bool plain = (e->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    if (plain && (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter || e->key() == Qt::Key_Space)) {
        corvada::runHandler([this] { FormClick(); });
        return;
    }
    QDialog::keyPressEvent(e);
}

void TForm2::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton) corvada::runHandler([this] { FormClick(); });
    QDialog::mouseReleaseEvent(e);
}
