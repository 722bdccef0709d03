// The two read-only document views of the main window: loading an RTF file into one of them
// and following a link the user clicked in either.
#include <QCoreApplication>

#include "app/richviews.h"

#include "app/corvadaMain.h"
#include "app/userdialogs.h"
#include "app/waitcursor.h"
#include "platform/linksafety.h"
#include "platform/translation.h"
#include "storage/privatefile.h"
#include "storage/textfile.h"

void corvada::loadRtfFile(RichMemo* view, const std::string& path) {
    QCoreApplication::processEvents();
    BusyCursor busy;
    bool read = false;
    const std::string content = readPrivateFile(path, &read);
    if (!read) {
        // A kept post or draft sealed under the local key is there, only not open now.
        if (isPrivateSealed(readFileBytes(path))) dialogs().message(privateReadError(path));
        else dialogs().message(translated("RichViews", "Sorry. ONLY RTF files can be loaded"));
        return;
    }
    if (view) view->loadRtf(QByteArray::fromStdString(content));
}

void TForm1::loadRtfIntoView(int view, const std::string& path) {
    corvada::loadRtfFile(view == 1 ? forumDesc : view == 2 ? currentPost : nullptr, path);
}

void TForm1::currentPostLinkAction(corvada::RichMemo* view) {
    if (!view) return;
    int p = view->selStart();
    while (p >= 0 && view->isLinkAt(p)) --p;
    const int start = p + 1;
    int length = 0;
    while (view->isLinkAt(start + length)) ++length;
    const QString address = view->textRange(start, length);
    // Only web and mail addresses leave the program; see isOpenableLink.
    if (!address.isEmpty() && corvada::isOpenableLink(address))
        corvada::dialogs().openUrl(address.toStdString());
}
