/*
 * Keeps the running tasks in start order, together with the last outcome worth showing. Every
 * change to either calls the changed callback.
 */
#include "app/backgroundstatus.h"

#include <algorithm>
#include <utility>

namespace corvada {

BackgroundStatus::Task BackgroundStatus::begin(const QString& text, std::function<void()> stop) {
    // Task numbers count up from 1 and are never reused, so a stale finish matches nothing.
    const Task task = next_++;
    running_.push_back({task, text, std::move(stop)});
    // New work hides any old outcome.
    outcome_.clear();
    tell();
    return task;
}

void BackgroundStatus::progress(Task task, const QString& text) {
    for (Running& r : running_)
        if (r.task == task && r.text != text) {
            r.text = text;
            tell();
        }
}

void BackgroundStatus::finish(Task task, const QString& outcome) {
    const auto gone = std::remove_if(running_.begin(), running_.end(), [&](const Running& r) { return r.task == task; });
    if (gone == running_.end()) return;  // stopped and finished already
    running_.erase(gone, running_.end());
    // An empty outcome leaves the earlier one in place.
    if (!outcome.isEmpty()) outcome_ = outcome;
    tell();
}

void BackgroundStatus::clearOutcome() {
    if (outcome_.isEmpty()) return;
    outcome_.clear();
    tell();
}

// With task 1 then task 2 running, the line shows task 2's text.
QString BackgroundStatus::text() const { return running_.empty() ? outcome_ : running_.back().text; }

bool BackgroundStatus::stoppable() const {
    return std::any_of(running_.begin(), running_.end(), [](const Running& r) { return bool(r.stop); });
}

void BackgroundStatus::stop() {
    // A stop may finish its task at once (and so change running_): call them from a copy.
    std::vector<std::function<void()>> stops;
    for (const Running& r : running_)
        if (r.stop) stops.push_back(r.stop);
    for (auto& s : stops) s();
}

void BackgroundStatus::tell() const {
    if (changed) changed();
}

}  // namespace corvada
