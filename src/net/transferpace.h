#pragma once
// How slowly a download may go before it is given up. Silence alone (ReadTimeout) lets a peer
// that sends a byte now and then hold a request for ever; an average rate and a deadline do not.
#include <chrono>
#include <string>

#include "storage/error.h"

namespace corvada {

struct RequestUrl;

struct TransferPace {
    using Clock = std::chrono::steady_clock;
    long long minRate = 0;                         // bytes a second on average; 0 = no floor
    std::chrono::seconds grace{0};                 // from the answer's first byte on
    // From the request's start to the answer's first byte (0 = no limit): a gateway searching the
    // network for a post it lacks sends nothing, and the next one may have the post.
    std::chrono::seconds answerWithin{0};
    Clock::time_point deadline = Clock::time_point::max();
};

// The error that ends a transfer which broke its pace (with paceBreach's text), so that a
// caller can tell a slow peer from one that failed otherwise.
class PaceBreach : public Error {
public:
    using Error::Error;
};

// The configured pace (MinRate, RateGrace, AnswerDeadline for each request) with a deadline of
// PostDeadline from now, for the requests one gateway makes to deliver one post.
TransferPace postPace();

// The configured rate floor alone, for an answer whose size has no bound to size a deadline
// from (the forum's index grows with its posts).
TransferPace ratePace();

// "" while the transfer keeps the pace, else the error text that ends it. started is when the
// request began, firstByte when the answer began (time_point::max() while nothing has
// arrived); bytes counts the body so far.
std::string paceBreach(const TransferPace& pace, TransferPace::Clock::time_point now,
                       TransferPace::Clock::time_point started, TransferPace::Clock::time_point firstByte,
                       long long bytes,
                       const RequestUrl& url);

}  // namespace corvada
