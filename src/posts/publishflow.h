#pragma once
// Publishing a draft: checked, sealed with the forum's passphrase, permitted by the service,
// pinned and registered. No widgets and no dialogs: every way it can end is an outcome the
// window turns into its texts and corvadactl into an error.
#include <QtGlobal>

#include <functional>
#include <string>
#include <variant>
#include <vector>

namespace corvada {

class TransferControl;

struct PublishDraft {
    std::string programFolder, forumId, uhash;
    std::string draftPath;   // the draft document
    std::string typedTitle;  // the title as typed; the post's title is it trimmed
    std::string tags;        // tag text as tagText gives it
};

namespace publish {

struct DraftMissing {};
struct DraftTooLarge {};
struct Ready {};  // the draft can be published; the tags question comes next
struct AlreadyUploaded {
    std::string record;  // the earlier upload's record text
};
// A private file the post needs (the forum passphrase, or the draft itself while the folder is
// locked) cannot be opened; the error names the file.
struct PassphraseUnreadable {
    std::string error;
};
struct Refused {
    std::string message;  // the permit refusal as the user reads it
};
struct PinningFailed {};
// The pinning service answered an address that is not the sealed post's: nothing was registered
// and nothing spent.
struct ForeignCid {
    std::string service;   // "Pinata (host:port)" or "Infura (host:port)"
    std::string answered;  // the CID it named, "" when it named none
    std::string message() const;
};
// The service answered the registration with nothing: why, when it said so.
struct NotRegistered {
    long status = 0;
    std::string refusal;  // the service's reason (its X-Corvada-Refusal), "" when it gave none
    std::string cid;      // the address that was to be registered
    // What the member reads: the reason in words, naming the forum service's part in it.
    std::string message(const std::string& forumId, const std::string& supportEmail) const;
};
struct TransportFailed {
    std::string service;  // the service that was not reached or answered no whole answer, as
                          // the member reads it: "the forum service (host:port)", "the pinning
                          // service Pinata (host:port)"
    std::string error;    // the transport's text
    std::string message() const;
};
// Stopped through the TransferControl before the registration was sent: nothing was spent and
// the index is as it was.
struct Cancelled {};
struct Published {
    std::string title;                     // the trimmed title
    std::string cid;                       // the post's address, checked against its sealed file;
                                           // one's own post is never new (SeenPosts::markOpened)
    std::string index;                     // the service's new index, whole
    std::vector<std::string> listedBefore;  // content ids of the stored index before
    std::vector<std::string> writeFailures;  // record or index copy that could not be written
};

// Steps the caller may want to show between (the window repaints around the upload).
enum class Step { Uploading, Uploaded };

// The step names a TransferControl is given, for a progress display.
inline constexpr const char* kSealingStep = QT_TRANSLATE_NOOP("Steps", "Sealing");
inline constexpr const char* kPermitStep = QT_TRANSLATE_NOOP("Steps", "Asking permission");
inline constexpr const char* kUploadingStep = QT_TRANSLATE_NOOP("Steps", "Uploading");
inline constexpr const char* kRegisteringStep = QT_TRANSLATE_NOOP("Steps", "Registering");

}  // namespace publish

using DraftCheck = std::variant<publish::DraftMissing, publish::DraftTooLarge, publish::Ready>;
using PublishOutcome =
    std::variant<publish::AlreadyUploaded, publish::PassphraseUnreadable, publish::Refused,
                 publish::PinningFailed, publish::NotRegistered, publish::Published,
                 publish::TransportFailed, publish::Cancelled, publish::ForeignCid>;

// The checks made before the user is asked about missing tags.
DraftCheck checkDraft(const std::string& draftPath);

// Publishes a draft that checkDraft found Ready. control, when given, sees the steps and bytes
// and may cancel until the registration is sent; the registration is never cut short, so a
// cancel after that ends as Published (or the registration's own failure).
PublishOutcome publishDraft(const PublishDraft& draft,
                            const std::function<void(publish::Step)>& onStep = {},
                            TransferControl* control = nullptr);

}  // namespace corvada
