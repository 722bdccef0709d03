#include "app/searchForums.h"

#include <QGridLayout>
#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>

#include "app/uitext.h"

TForm5* Form5 = nullptr;

namespace {

template <class W>
W* named(W* w, const char* name) {
    w->setObjectName(QString::fromUtf8(name));
    return w;
}

}  // namespace

TForm5::TForm5(QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint) {
    Form5 = this;
    buildLayout();
}

TForm5::~TForm5() {
    if (Form5 == this) Form5 = nullptr;
}

void TForm5::buildLayout() {
    setObjectName(QStringLiteral("Form5"));
    setWindowTitle(QStringLiteral("Search..."));
    resize(320, 240);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - QPoint(320 / 2, 240 / 2));

    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(4, 4, 4, 4);
    PageControl1 = named(new QTabWidget(this), "PageControl1");
    PageControl1->setTabPosition(QTabWidget::South);

    TabSheet1 = named(new QWidget, "TabSheet1");
    auto* grid = new QGridLayout(TabSheet1);
    caseSensitive = named(new QCheckBox(QStringLiteral("Case Sensitive"), TabSheet1), "caseSensitive");
    RegularExp = named(new QCheckBox(QStringLiteral("Regular Expression"), TabSheet1), "RegularExp");
    Label2 = named(new QLabel(QStringLiteral("Search this:"), TabSheet1), "Label2");
    searchEdit = named(new QLineEdit(TabSheet1), "searchEdit");
    Search = named(new QPushButton(QStringLiteral("Search"), TabSheet1), "Search");
    Search->setDefault(true);
    grid->addWidget(caseSensitive, 0, 0, 1, 2);
    grid->addWidget(RegularExp, 1, 0, 1, 2);
    grid->addWidget(Label2, 2, 0, 1, 2);
    grid->addWidget(searchEdit, 3, 0);
    grid->addWidget(Search, 3, 1);
    grid->setRowStretch(4, 1);
    grid->setColumnStretch(0, 1);

    TabSheet2 = named(new QWidget, "TabSheet2");
    auto* results = new QVBoxLayout(TabSheet2);
    searchResults = named(new QListWidget(TabSheet2), "searchResults");
    corvada::setHint(searchResults, "Click to show title in forum");
    results->addWidget(searchResults);

    PageControl1->addTab(TabSheet1, QStringLiteral("Options"));
    PageControl1->addTab(TabSheet2, QStringLiteral("Results"));
    v->addWidget(PageControl1);
}
