#pragma once
// Walks a window in the pseudo-translation: every text a member can see must be one of ours,
// pseudo-translated (bracketed), and every label or button that does not wrap must be given
// the width its text needs.
#include <QStringList>

class QWidget;

namespace corvada::test {

struct Findings {
    QStringList untranslated;  // "objectName path: text"
    QStringList cut;           // "objectName path (needs n, has m)"
};

// The window's title, and for each child: tool tip, actions, label and button texts, group
// box titles, placeholder texts and tab texts; and the widths of visible labels and buttons.
// exemptNames are widgets that show data (a web address, the product's name); dataTexts are
// texts that are data wherever they appear (a forum's name, an author).
Findings walk(QWidget* window, const QStringList& exemptNames = {}, const QStringList& dataTexts = {});

// Fails the current test with what was found, naming the window.
void expectClean(const Findings& f, const char* window);

}  // namespace corvada::test
