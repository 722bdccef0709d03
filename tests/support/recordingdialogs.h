#pragma once
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "app/userdialogs.h"

namespace corvada::test {

// Scripted stand-in for the app's dialog facility: records every message, error, question and
// opened address in order, and answers questions from a queue (No when the queue is empty).
class RecordingDialogs : public UserDialogs {
public:
    struct Entry {
        std::string kind;   // "message", "error", "question", "url"
        std::string caption;
        std::string text;
    };

    RecordingDialogs();   // installs itself
    ~RecordingDialogs() override;  // uninstalls itself

    void message(const std::string& text) override;
    void error(const std::string& text) override;
    bool askYesNo(const std::string& caption, const std::string& text) override;
    void openUrl(const std::string& url) override;
    // Recorded as "text question" and "picture question"; answered from textAnswers (nothing
    // when it is empty) and pictureAnswers ("" when it is empty).
    std::optional<std::string> askText(const std::string& caption, const std::string& label) override;
    std::string choosePicture(const std::string& caption) override;
    // Recorded as "folder question"; answered from folderAnswers ("" when it is empty).
    std::string chooseFolder(const std::string& caption) override;

    void answerNext(bool yes) { answers.push_back(yes); }

    std::vector<std::string> texts(const std::string& kind) const;  // all texts of one kind
    std::vector<std::string> messages() const { return texts("message"); }
    std::vector<std::string> urls() const { return texts("url"); }
    void clear() { shown.clear(); }

    std::vector<Entry> shown;
    std::deque<bool> answers;
    std::deque<std::string> textAnswers;
    std::deque<std::string> pictureAnswers;
    std::deque<std::string> folderAnswers;
    // Runs as each entry is recorded, while the real dialog would be up (to look at the window).
    std::function<void(const Entry&)> onShown;

private:
    void record(Entry entry);
};

}  // namespace corvada::test
