/*
 * Keeps the program's keyboard shortcuts in one table, with the helpers that read it. Every lookup
 * goes by entry name through shortcutNamed, which throws when the name is unknown. shortcutKeys
 * turns an entry into keys: the desktop's standard binding first, else the entry's own key text.
 * addShortcut and applyShortcut give those keys to a new window shortcut or to an existing action,
 * isShortcutKey tests a key press against them, and shortcutsMarkdown writes the same table per
 * window as Markdown for the README.
 */
#include "app/shortcuts.h"

#include <QAction>
#include <QKeyEvent>
#include <QCoreApplication>
#include <QShortcut>
#include <QWidget>

#include <cstring>
#include <stdexcept>

#include "app/corvadaapplication.h"

namespace corvada {

namespace {

// Marks entries with no desktop standard key; shortcutKeys and shortcutsMarkdown compare against
// it to decide whether to ask the platform at all.
constexpr auto kNone = QKeySequence::UnknownKey;

}  // namespace

const std::vector<Shortcut>& shortcuts() {
    // Built once, on the first call, and returned by reference, so the references handed out by
    // shortcutNamed stay valid for the whole run. QT_TRANSLATE_NOOP only marks the descriptions
    // for extraction; shortcutDescription translates them when shown. The same key text may sit
    // under different windows, as Ctrl+F does for findAction and searchFindAction. A trailing true
    // sets readInFocus.
    static const std::vector<Shortcut> table = {
        {"refreshAction", ShortcutWindow::Main, QKeySequence::Refresh, "F5",
         QT_TRANSLATE_NOOP("Corvada", "Refresh the open forum's posts")},
        {"findAction", ShortcutWindow::Main, QKeySequence::Find, "Ctrl+F",
         QT_TRANSLATE_NOOP("Corvada", "Open the search window")},
        {"quitAction", ShortcutWindow::Main, QKeySequence::Quit, "Ctrl+Q",
         QT_TRANSLATE_NOOP("Corvada", "Quit Corvada")},
        {"helpAction", ShortcutWindow::Main, QKeySequence::HelpContents, "F1",
         QT_TRANSLATE_NOOP("Corvada", "Open the documentation")},
        {"downloadPostAction", ShortcutWindow::Main, kNone, "Ctrl+D",
         QT_TRANSLATE_NOOP("Corvada", "Download the post in focus (Enter in the posts list too)")},
        {"publishAction", ShortcutWindow::Main, kNone, "Ctrl+Return",
         QT_TRANSLATE_NOOP("Corvada", "Publish the draft (\"Post!\")")},
        {"filterTagsAction", ShortcutWindow::Main, kNone, "Ctrl+T",
         QT_TRANSLATE_NOOP("Corvada", "Show the posts with the selected tags")},
        {"toggleIgnoreAction", ShortcutWindow::Main, kNone, "Ctrl+I",
         QT_TRANSLATE_NOOP("Corvada", "Ignore the post in view, or stop ignoring it")},
        {"keepForumOfflineAction", ShortcutWindow::Main, kNone, "Ctrl+Shift+O",
         QT_TRANSLATE_NOOP("Corvada", "Keep the open forum for offline reading")},
        {"exportForumAction", ShortcutWindow::Main, kNone, "Ctrl+Shift+E",
         QT_TRANSLATE_NOOP("Corvada", "Export the open forum")},
        {"markAllReadAction", ShortcutWindow::Main, kNone, "Ctrl+Shift+R",
         QT_TRANSLATE_NOOP("Corvada", "Mark all posts of the open forum as read")},
        {"replyAction", ShortcutWindow::Main, kNone, "Ctrl+Shift+Y",
         QT_TRANSLATE_NOOP("Corvada", "Reply to the post in view (quoting the text selected in it)")},
        {"quoteAction", ShortcutWindow::Main, kNone, "Ctrl+Shift+Q",
         QT_TRANSLATE_NOOP("Corvada", "Reply to the post in view quoting the selection, else its first paragraph")},
        {"nextNewPostAction", ShortcutWindow::Main, kNone, "N",
         QT_TRANSLATE_NOOP("Corvada", "Show the next new post in the posts list")},
        {"previousNewPostAction", ShortcutWindow::Main, kNone, "P",
         QT_TRANSLATE_NOOP("Corvada", "Show the previous new post in the posts list")},
        {"pageThroughPostAction", ShortcutWindow::Main, kNone, "Space",
         QT_TRANSLATE_NOOP("Corvada", "Page down the post in view; at its end, show the next new post"), true},
        {"listMenuAction", ShortcutWindow::Main, kNone, "Shift+F10",
         QT_TRANSLATE_NOOP("Corvada", "Open the menu of the list in focus, as a right click does (the Menu key too)"), true},
        {"lockAction", ShortcutWindow::Main, kNone, "Ctrl+L",
         QT_TRANSLATE_NOOP("Corvada", "Lock: close the private files until the key is given again")},
        {"nextTabAction", ShortcutWindow::Main, QKeySequence::NextChild, "Ctrl+Tab",
         QT_TRANSLATE_NOOP("Corvada", "Go to the next tab, wherever the focus is")},
        {"previousTabAction", ShortcutWindow::Main, QKeySequence::PreviousChild, "Ctrl+Shift+Tab",
         QT_TRANSLATE_NOOP("Corvada", "Go to the previous tab, wherever the focus is")},
        {"searchFindAction", ShortcutWindow::Search, QKeySequence::Find, "Ctrl+F",
         QT_TRANSLATE_NOOP("Corvada", "Go to the search text box")},
        {"composeAction", ShortcutWindow::Main, kNone, "Ctrl+Shift+N",
         QT_TRANSLATE_NOOP("Corvada", "Write the draft named in the title box in the composer (a new post when the box is empty)")},
        {"composerBoldAction", ShortcutWindow::Composer, QKeySequence::Bold, "Ctrl+B",
         QT_TRANSLATE_NOOP("Corvada", "Bold")},
        {"composerItalicAction", ShortcutWindow::Composer, QKeySequence::Italic, "Ctrl+I",
         QT_TRANSLATE_NOOP("Corvada", "Italic")},
        {"composerUnderlineAction", ShortcutWindow::Composer, QKeySequence::Underline, "Ctrl+U",
         QT_TRANSLATE_NOOP("Corvada", "Underline")},
        {"composerBulletsAction", ShortcutWindow::Composer, kNone, "Ctrl+Shift+L",
         QT_TRANSLATE_NOOP("Corvada", "Bulleted list, or back to plain paragraphs")},
        {"composerNumbersAction", ShortcutWindow::Composer, kNone, "Ctrl+Shift+M",
         QT_TRANSLATE_NOOP("Corvada", "Numbered list, or back to plain paragraphs")},
        {"composerQuotationAction", ShortcutWindow::Composer, kNone, "Ctrl+Shift+Q",
         QT_TRANSLATE_NOOP("Corvada", "Set the paragraphs in as a quotation, or back out")},
        {"composerLinkAction", ShortcutWindow::Composer, kNone, "Ctrl+K",
         QT_TRANSLATE_NOOP("Corvada", "Make the selection a link (asks for the address)")},
        {"composerPictureAction", ShortcutWindow::Composer, kNone, "Ctrl+Shift+P",
         QT_TRANSLATE_NOOP("Corvada", "Insert a picture")},
        {"composerExternalAction", ShortcutWindow::Composer, kNone, "Ctrl+E",
         QT_TRANSLATE_NOOP("Corvada", "Edit the draft in the external editor")},
        {"composerPostAction", ShortcutWindow::Composer, kNone, "Ctrl+Return",
         QT_TRANSLATE_NOOP("Corvada", "Publish the draft (\"Post!\")")},
    };
    return table;
}

// A linear scan with strcmp; the first entry with the name wins. A misspelt name throws at the
// call instead of leaving a shortcut without keys.
const Shortcut& shortcutNamed(const char* name) {
    for (const Shortcut& s : shortcuts())
        if (std::strcmp(s.name, name) == 0) return s;
    throw std::logic_error(std::string("no shortcut named ") + name);
}

QList<QKeySequence> shortcutKeys(const Shortcut& shortcut) {
    // keyBindings may give several sequences for one standard key, and all of them are kept. An
    // empty list, on a desktop that defines none, falls through to the table's own text.
    if (shortcut.standard != kNone) {
        const QList<QKeySequence> standard = QKeySequence::keyBindings(shortcut.standard);
        if (!standard.isEmpty()) return standard;
    }
    // PortableText reads the English key names, such as "Ctrl+Shift+O", the same way whatever the
    // user's language is.
    return {QKeySequence(QString::fromLatin1(shortcut.keys), QKeySequence::PortableText)};
}

QString shortcutDescription(const Shortcut& shortcut) {
    // The context must match the "Corvada" given to QT_TRANSLATE_NOOP in the table, or no
    // translation is found and the English source comes back.
    return QCoreApplication::translate("Corvada", shortcut.description);
}

QShortcut* addShortcut(QWidget* owner, const char* name, std::function<void()> handler) {
    const Shortcut& entry = shortcutNamed(name);
    // Parented to owner, so Qt deletes it together with owner; the caller's pointer does not own
    // it.
    auto* shortcut = new QShortcut(owner);
    shortcut->setObjectName(QString::fromLatin1(name));
    shortcut->setKeys(shortcutKeys(entry));
    shortcut->setContext(Qt::WindowShortcut);
    shortcut->setWhatsThis(shortcutDescription(entry));
    // The handler runs wrapped by guarded. Because owner is the context object, the connection
    // ends when owner is destroyed.
    QObject::connect(shortcut, &QShortcut::activated, owner, guarded(std::move(handler)));
    return shortcut;
}

void applyShortcut(QAction* action) {
    // The Latin-1 copy is held in name so that constData stays valid during the lookup. An action
    // whose object name is not in the table throws.
    const QByteArray name = action->objectName().toLatin1();
    action->setShortcuts(shortcutKeys(shortcutNamed(name.constData())));
}

bool isShortcutKey(const char* name, const QKeyEvent& key) {
    // keyCombination makes the key and its modifiers into one sequence. Only ExactMatch counts, so
    // for nextNewPostAction ("N") a press of Shift+N returns false.
    const QKeySequence pressed(key.keyCombination());
    for (const QKeySequence& k : shortcutKeys(shortcutNamed(name)))
        if (k.matches(pressed) == QKeySequence::ExactMatch) return true;
    return false;
}

QString shortcutsMarkdown() {
    QString out;
    // Sections come in this fixed order, and each lists its entries in table order.
    const std::pair<ShortcutWindow, const char*> windows[] = {
        {ShortcutWindow::Main, "Main window"},
        {ShortcutWindow::Search, "Search window"},
        {ShortcutWindow::Composer, "Composer"}};
    for (const auto& [window, title] : windows) {
        out += QStringLiteral("| %1 | Keys |\n|---|---|\n").arg(QString::fromLatin1(title));
        for (const Shortcut& s : shortcuts()) {
            if (s.window != window) continue;
            QString keys = QStringLiteral("`%1`").arg(QString::fromLatin1(s.keys));
            // A note that the desktop may put its own binding in place of the key listed.
            if (s.standard != kNone) keys += QStringLiteral(" (or the desktop's own key)");
            // The untranslated English description is written, since the README table is written
            // in English.
            out += QStringLiteral("| %1 | %2 |\n").arg(QString::fromUtf8(s.description), keys);
        }
        out += QStringLiteral("\n");
    }
    return out;
}

}  // namespace corvada
