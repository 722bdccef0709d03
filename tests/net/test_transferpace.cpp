// When a download is too slow: the rate floor counts from the answer's first byte once the
// grace has passed; the deadline counts whatever has arrived, silence included.
#include <gtest/gtest.h>

#include "net/requesturl.h"
#include "net/transferpace.h"

using namespace corvada;
using namespace std::chrono_literals;

TEST(TransferPace, RateFloorAfterGraceAndDeadlineAlways) {
    const auto start = TransferPace::Clock::now();
    const auto never = TransferPace::Clock::time_point::max();
    TransferPace pace;
    pace.minRate = 100;
    pace.grace = 10s;
    pace.deadline = start + 60s;
    const RequestUrl url = parseRequestUrl("http://gw.example:8080/ipfs/x");
    const std::string slow = "Download from gw.example:8080 was slower than 100 bytes a second.";
    const std::string late = "Download from gw.example:8080 did not finish in time.";
    struct Case {
        std::chrono::seconds now;
        TransferPace::Clock::time_point firstByte;
        long long bytes;
        std::string breach;
    } cases[] = {
        {30s, never, 0, ""},                 // nothing yet: only silence and the deadline count
        {9s, start, 0, ""},                  // within the grace
        {11s, start, 1099, slow},            // below 100 bytes a second over 11 s
        {11s, start, 1100, ""},
        {30s, start + 25s, 0, ""},           // the answer began late: its own grace
        {60s, never, 0, late},
        {61s, start, 1'000'000, late},       // fast, but past the deadline
    };
    for (const Case& c : cases)
        EXPECT_EQ(paceBreach(pace, start + c.now, start, c.firstByte, c.bytes, url), c.breach) << c.now.count();
    pace.minRate = 0;
    EXPECT_EQ(paceBreach(pace, start + 30s, start, start, 0, url), "") << "no floor";
}

// Each request's answer must begin within its own wait; once it has begun, only the rate and
// the deadline count.
TEST(TransferPace, AnAnswerThatDoesNotBeginInTimeEndsTheRequest) {
    const auto start = TransferPace::Clock::now();
    const auto never = TransferPace::Clock::time_point::max();
    TransferPace pace;
    pace.answerWithin = 15s;
    pace.deadline = start + 120s;
    const RequestUrl url = parseRequestUrl("http://gw.example:8080/ipfs/x");
    const std::string silent = "Download from gw.example:8080 got no answer within 15 s.";
    struct Case {
        std::chrono::seconds now, started;
        TransferPace::Clock::time_point firstByte;
        std::string breach;
    } cases[] = {
        {14s, 0s, never, ""},
        {15s, 0s, never, silent},
        {25s, 20s, never, ""},          // a later request of the same post waits afresh
        {60s, 0s, start + 14s, ""},     // begun in time, slow since: not this limit's concern
        {120s, 110s, never, "Download from gw.example:8080 did not finish in time."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(paceBreach(pace, start + c.now, start + c.started, c.firstByte, 0, url), c.breach)
            << c.now.count();
    pace.answerWithin = 0s;
    EXPECT_EQ(paceBreach(pace, start + 100s, start, never, 0, url), "") << "no wait set";
}
