/*
 * Resolves a router's decision into a reply on the calling thread, provides the engine's own
 * failure answers, and applies the time-out rule for each waiting state.
 */
#include "service/http/routed.h"

#include <future>

namespace corvada::service {

Reply replyOf(Routed routed) {
    // A pending decision may resume with another pending one, so the loop runs until none is left.
    while (routed.start) {
        std::promise<Routed> decided;
        auto decision = decided.get_future();
        // decided is captured by reference; it outlives the callback because get below blocks
        // until resume is called.
        routed.start([&decided](Routed next) { decided.set_value(std::move(next)); });
        routed = decision.get();
    }
    if (routed.reply) return std::move(*routed.reply);
    // A later decision's work runs here on the caller's thread, not on its pool.
    return routed.work();
}

Reply failedAnswer() { return Reply::text("The service could not complete this request", 500); }

Reply stoppingAnswer() { return Reply::text("The service is stopping", 503); }

bool timedOut(Waiting waiting, std::chrono::steady_clock::time_point since,
              std::chrono::steady_clock::time_point now, const HttpLimits& limits) {
    switch (waiting) {
    case Waiting::Head: return now - since > std::chrono::seconds(limits.headTimeoutSeconds);
    case Waiting::Traffic: return now - since > std::chrono::seconds(limits.idleTimeoutSeconds);
    case Waiting::Close: return now - since > std::chrono::seconds(2);
    case Waiting::Nothing: return false;
    }
    // Reached only with a value outside the enumeration.
    return false;
}

}  // namespace corvada::service
