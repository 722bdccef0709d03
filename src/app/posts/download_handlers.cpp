// Downloading the focused post from the IPFS gateway into the forum's "downloaded" folder.
#include "app/corvadaMain.h"
#include "app/failuremessage.h"
#include "app/waitcursor.h"

#include <QCoreApplication>
#include <QLabel>
#include <QListWidget>

#include "ipfs/cid.h"
#include "net/transport.h"
#include "protocol/endpoints.h"
#include "posts/postfiles.h"
#include "posts/postitem.h"
#include "posts/postrequests.h"
#include "posts/verifiedfetch.h"
#include "storage/config.h"
#include "storage/forumsecrets.h"
#include "storage/sealed.h"
#include "storage/textfile.h"
#include "app/userdialogs.h"

using namespace corvada;

namespace {

// Repaints without handling queued clicks and key presses, so a second download or publication
// cannot start inside this one.
void repaintPending() { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); }

// Which gateway served the post, and which were passed over and why.
QString servedByText(const VerifiedPost& post) {
    std::string text = "Served by " + post.gateway;
    for (const std::string& passed : post.passedOver) text += "\nPassed over " + passed;
    return QString::fromStdString(text);
}

}  // namespace

void TForm1::postsListDblClick() {
    TMyRec* rec = postRecord(postsList->currentItem());
    if (!rec) return;
    if (rec->ignored) {
        ignoreUserChkbox->setChecked(true);
        return;
    }
    ignoreUserChkbox->setChecked(false);

    if (!isSafeCid(rec->cid)) {
        dialogs().message("This post cannot be downloaded: the index lists it with an invalid "
                          "content id\n\n[" + rec->cid + "]");
        return;
    }
    const auto parsedCid = ipfs::parseCid(rec->cid);
    if (!parsedCid) {
        dialogs().message("This post cannot be downloaded: its content id cannot be checked\n\n[" +
                          rec->cid + "]\n" + parsedCid.error());
        return;
    }
    const std::string cid = rec->cid;  // the record may go if a load runs while we wait
    const std::string local = downloadedDocumentPath(programFolder, currentForumId, cid);
    if (fileExists(local) &&
        !dialogs().askYesNo("File already available locally",
                            "This file is already on your disk\nDownloading again will overwrite "
                            "it\n\nIt will be surprising if you got anything different as the "
                            "IPFS cloud is quite immutable (i.e always the same)"))
        return;

    const std::string n = unixTimeText();
    // Without the password hash membership cannot be shown to the service.
    const auto ph = forumPasswordHash(programFolder, currentForumId);
    if (!succeededOrShown(ph)) return;
    const std::string answer = [&] {
        BusyCursor busy;
        return trim(postForm(config().serviceHost + protocol::endpoint::kVerifyMember,
                             verifyRequestFields(uhash, ph.value(), currentForumId, n)));
    }();
    if (answer != verificationValue(n)) {
        dialogs().message("Sorry. User does not seem to be part of the forum");
        return;
    }

    const QString caption = currentPostTitleEtc->text();
    currentPostTitleEtc->setText(QStringLiteral("Please wait... downloading from IPFS"));
    currentPostTitleEtc->repaint();
    repaintPending();

    currentPostTitleEtc->setToolTip(QString());
    // Nothing reaches the disk before it has been checked against the CID.
    const PostFetchOutcome fetched =
        fetchVerifiedPost(parsedCid.value(), gatewayList(gatewayPrefix, config().fallbackGateways),
                          networkGatewayFetch());
    if (const auto* failed = std::get_if<PostUnavailable>(&fetched)) {
        currentPostTitleEtc->setText(caption);
        dialogs().message(failed->lastReason);
        dialogs().message("There has been a glitch in the IPFS fabric!\nIf the error persists, "
                          "please contact " + config().supportEmail);
        return;
    }
    const auto& post = std::get<VerifiedPost>(fetched);
    const std::string temp = makeTempFile("dlp");
    if (!succeededOrShown(writeTextFile(temp, post.bytes))) {
        currentPostTitleEtc->setText(caption);
        return;
    }
    // A post cannot be unsealed without the forum's passphrase.
    const auto passphrase = readSealedText(passphraseFilePath(programFolder, currentForumId));
    if (!succeededOrShown(passphrase)) {
        currentPostTitleEtc->setText(caption);
        deleteFile(temp);
        return;
    }
    {
        BusyCursor busy;
        sealOrUnseal("-d", temp, local, passphrase.value());
    }
    currentPostTitleEtc->setText(caption);

    if (!fileExists(local)) {
        dialogs().message("Sorry, the RTF file could not be found\nMaybe there is a temporary "
                          "Internet glitch?\n\nCheck: [" + temp + "]");
        return;
    }
    loadRtfIntoView(2, local);
    // Names the gateway until another post is chosen.
    currentPostTitleEtc->setToolTip(servedByText(post));
    QLabel* status = currentPostTitleEtc;
    QObject::connect(postsList, &QListWidget::currentItemChanged, status,
                     [status] { status->setToolTip(QString()); }, Qt::SingleShotConnection);
    const std::string hash = md5FileHex(local);
    // The record only names the post's title and forum: a failed write is reported and the
    // downloaded post stays shown.
    succeededOrShown(writeTextFile(hashFilePath(programFolder, hash),
                                   hashFileText(trim(caption.toStdString()), currentForumId)));
    deleteFile(temp);
}
