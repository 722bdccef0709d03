/*
 * Records each call in shown through record, which also runs onShown; each kind of question takes
 * its answer from the front of its own queue.
 */
#include "recordingdialogs.h"

namespace corvada::test {

// The constructor installs this object and the destructor removes it again, so the object must
// outlive the code that shows dialogs through it.
RecordingDialogs::RecordingDialogs() { setDialogs(this); }
RecordingDialogs::~RecordingDialogs() { setDialogs(nullptr); }

void RecordingDialogs::record(Entry entry) {
    shown.push_back(std::move(entry));
    // onShown gets a reference to the element just stored; a later push_back may move that
    // element, so the hook must not keep the reference.
    if (onShown) onShown(shown.back());
}

void RecordingDialogs::message(const std::string& text) { record({"message", "", text}); }
void RecordingDialogs::error(const std::string& text) { record({"error", "", text}); }
void RecordingDialogs::openUrl(const std::string& url) { record({"url", "", url}); }

bool RecordingDialogs::askYesNo(const std::string& caption, const std::string& text) {
    record({"question", caption, text});
    // An unscripted question is answered No.
    if (answers.empty()) return false;
    bool yes = answers.front();
    answers.pop_front();
    return yes;
}

std::optional<std::string> RecordingDialogs::askText(const std::string& caption, const std::string& label) {
    record({"text question", caption, label});
    if (textAnswers.empty()) return std::nullopt;
    std::string text = textAnswers.front();
    textAnswers.pop_front();
    return text;
}

std::string RecordingDialogs::choosePicture(const std::string& caption) {
    record({"picture question", caption, ""});
    if (pictureAnswers.empty()) return {};
    std::string path = pictureAnswers.front();
    pictureAnswers.pop_front();
    return path;
}

std::string RecordingDialogs::chooseFolder(const std::string& caption) {
    record({"folder question", caption, ""});
    if (folderAnswers.empty()) return {};
    std::string path = folderAnswers.front();
    folderAnswers.pop_front();
    return path;
}

// Returns the texts of the matching kind in the order they were recorded, with captions left out;
// the result is empty when nothing matches.
std::vector<std::string> RecordingDialogs::texts(const std::string& kind) const {
    std::vector<std::string> out;
    for (const auto& e : shown)
        if (e.kind == kind) out.push_back(e.text);
    return out;
}

}  // namespace corvada::test
