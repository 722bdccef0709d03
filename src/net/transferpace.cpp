/*
 * Builds pace limits from the configuration and judges a running download against them. ratePace
 * copies the rate floor and grace. postPace adds the first-byte limit and a deadline fixed at the
 * moment it is called. paceBreach is asked repeatedly with the current time and byte count and
 * checks the deadline first, then the wait for a first byte, then the average rate.
 */
#include "net/transferpace.h"

#include "net/requesturl.h"
#include "storage/config.h"

namespace corvada {

TransferPace ratePace() {
    TransferPace pace;
    pace.minRate = config().minRate;
    pace.grace = std::chrono::seconds(config().rateGrace);
    return pace;
}

TransferPace postPace() {
    const Config& c = config();
    TransferPace pace = ratePace();
    // The deadline counts from this call, so one pace serves all of a post's requests;
    // PostDeadline of zero or less leaves it at max.
    if (c.postDeadline > 0) pace.deadline = TransferPace::Clock::now() + std::chrono::seconds(c.postDeadline);
    pace.answerWithin = std::chrono::seconds(c.answerDeadline);
    return pace;
}

std::string paceBreach(const TransferPace& pace, TransferPace::Clock::time_point now,
                       TransferPace::Clock::time_point started, TransferPace::Clock::time_point firstByte,
                       long long bytes, const RequestUrl& url) {
    if (now >= pace.deadline) return "Download from " + url.peer() + " did not finish in time.";
    // Before the first byte only answerWithin applies; the rate is not judged.
    if (firstByte == TransferPace::Clock::time_point::max()) {
        if (pace.answerWithin.count() > 0 && now - started >= pace.answerWithin)
            return "Download from " + url.peer() + " got no answer within " +
                   std::to_string(pace.answerWithin.count()) + " s.";
        return "";
    }
    if (pace.minRate <= 0) return "";
    const auto flowing = now - firstByte;
    if (flowing < pace.grace) return "";
    const double seconds = std::chrono::duration<double>(flowing).count();
    // Example: minRate 1000 and grace 10 s, 15 s after the first byte with 12000 bytes; 12000 <
    // 15000, so the transfer breaks its pace.
    if (seconds <= 0 || static_cast<double>(bytes) >= static_cast<double>(pace.minRate) * seconds) return "";
    return "Download from " + url.peer() + " was slower than " + std::to_string(pace.minRate) +
           " bytes a second.";
}

}  // namespace corvada
