#include "pseudowalk.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTabBar>
#include <QWidget>

namespace corvada::test {

namespace {

QString where(const QObject* o) {
    QStringList path;
    for (; o; o = o->parent())
        if (!o->objectName().isEmpty()) path.prepend(o->objectName());
    return path.join(QLatin1Char('/'));
}

// Our pseudo texts are bracketed; texts without a letter (counts, "0") are not words to translate.
void checkText(Findings& f, const QString& text, const QString& what, const QStringList& dataTexts = {}) {
    static const QRegularExpression letters(QStringLiteral("[A-Za-z]{2}"));
    const QString t = text.trimmed();
    if (t.isEmpty() || !t.contains(letters) || t.startsWith(QLatin1Char('[')) || dataTexts.contains(t)) return;
    f.untranslated << what + QStringLiteral(": ") + t;
}

// The width a control needs for its text: a label its size hint; a button its caption and a
// little room (its size hint also holds the style's minimum width, which is not the text's).
int neededWidth(const QWidget* w) {
    if (const auto* b = qobject_cast<const QAbstractButton*>(w)) {
        if (b->text().isEmpty()) return 0;
        const int icon = b->icon().isNull() ? 0 : b->iconSize().width() + 4;
        return b->fontMetrics().size(Qt::TextShowMnemonic, b->text()).width() + icon + 8;
    }
    return w->sizeHint().width();
}

// Labels and buttons that do not wrap must be given the width their text needs.
void checkFits(Findings& f, QWidget* w) {
    if (!w->isVisibleTo(w->window())) return;
    const auto* label = qobject_cast<QLabel*>(w);
    if (label && (label->wordWrap() || label->text().isEmpty())) return;
    if (!label && !qobject_cast<QAbstractButton*>(w)) return;
    const int needed = neededWidth(w);
    if (needed > w->width() + 1) f.cut << QStringLiteral("%1 (needs %2, has %3)").arg(where(w)).arg(needed).arg(w->width());
}

}  // namespace

Findings walk(QWidget* window, const QStringList& exemptNames, const QStringList& dataTexts) {
    Findings f;
    if (window->windowTitle() != QLatin1String("Corvada")) checkText(f, window->windowTitle(), where(window));
    QList<QWidget*> widgets = window->findChildren<QWidget*>();
    widgets.prepend(window);
    for (QWidget* w : widgets) {
        if (exemptNames.contains(w->objectName())) continue;
        // Qt's own parts (a message box's standard buttons, a tab bar's scroll arrows) carry Qt's
        // texts; a tab bar that scrolls shows every tab in turn.
        if (qobject_cast<QDialogButtonBox*>(w->parentWidget()) || qobject_cast<QTabBar*>(w->parentWidget())) continue;
        const QString name = where(w);
        checkText(f, w->toolTip(), name + QStringLiteral(" tool tip"), dataTexts);
        for (const QAction* a : w->actions()) checkText(f, a->text(), name + QStringLiteral(" action"), dataTexts);
        if (const auto* l = qobject_cast<QLabel*>(w)) checkText(f, l->text(), name, dataTexts);
        if (const auto* b = qobject_cast<QAbstractButton*>(w)) checkText(f, b->text(), name, dataTexts);
        if (const auto* g = qobject_cast<QGroupBox*>(w)) checkText(f, g->title(), name, dataTexts);
        if (const auto* e = qobject_cast<QLineEdit*>(w)) checkText(f, e->placeholderText(), name, dataTexts);
        if (const auto* tabs = qobject_cast<QTabBar*>(w))
            for (int i = 0; i < tabs->count(); ++i) checkText(f, tabs->tabText(i), name + QStringLiteral(" tab"), dataTexts);
        checkFits(f, w);
    }
    return f;
}

void expectClean(const Findings& f, const char* window) {
    EXPECT_TRUE(f.untranslated.isEmpty()) << window << " texts not translated:\n"
                                          << f.untranslated.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(f.cut.isEmpty()) << window << " controls that cut their text:\n"
                                 << f.cut.join(QLatin1Char('\n')).toStdString();
}

}  // namespace corvada::test
