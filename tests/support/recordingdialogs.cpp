#include "recordingdialogs.h"

namespace corvada::test {

RecordingDialogs::RecordingDialogs() { setDialogs(this); }
RecordingDialogs::~RecordingDialogs() { setDialogs(nullptr); }

void RecordingDialogs::record(Entry entry) {
    shown.push_back(std::move(entry));
    if (onShown) onShown(shown.back());
}

void RecordingDialogs::message(const std::string& text) { record({"message", "", text}); }
void RecordingDialogs::error(const std::string& text) { record({"error", "", text}); }
void RecordingDialogs::openUrl(const std::string& url) { record({"url", "", url}); }

bool RecordingDialogs::askYesNo(const std::string& caption, const std::string& text) {
    record({"question", caption, text});
    if (answers.empty()) return false;
    bool yes = answers.front();
    answers.pop_front();
    return yes;
}

std::vector<std::string> RecordingDialogs::texts(const std::string& kind) const {
    std::vector<std::string> out;
    for (const auto& e : shown)
        if (e.kind == kind) out.push_back(e.text);
    return out;
}

}  // namespace corvada::test
