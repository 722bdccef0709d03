// Fetches share version reads, but never one that began before they asked: a shared read is
// only worth trusting when it may have seen everything committed before the fetch.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "service/sharedversionreads.h"
#include "service/store.h"
#include "together.h"

namespace corvada::service::test {
namespace {

TEST(SharedVersionReads, EveryAnswerComesFromALookupThatBeganAfterTheCallAndCallsShareLookups) {
    // One clock orders calls and lookups; a lookup answers its own start for every id, so an
    // answer older than its call is a read the call must not have trusted.
    std::atomic<long long> clock{0};
    SharedVersionReads reads([&](const std::vector<std::string>& ids) {
        const long long began = ++clock;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        SharedVersionReads::Versions versions;
        for (const auto& id : ids) versions[id] = began;
        return versions;
    });
    constexpr int kThreads = 16, kCalls = 40;
    std::atomic<int> stale{0}, missing{0};
    runTogether(kThreads, [&](int i) {
        for (int n = 0; n < kCalls; ++n) {
            const long long asked = ++clock;
            auto version = reads.current("forum" + std::to_string((i + n) % 5));
            if (!version) ++missing;
            else if (*version < asked) ++stale;
        }
    });
    EXPECT_EQ(stale, 0);
    EXPECT_EQ(missing, 0);
    EXPECT_LT(reads.lookups(), static_cast<unsigned long long>(kThreads * kCalls / 2));
}

TEST(SharedVersionReads, AFailedLookupReachesItsCallersAndTheNextCallLooksAgain) {
    int calls = 0;
    SharedVersionReads reads([&](const std::vector<std::string>&) -> SharedVersionReads::Versions {
        if (++calls == 1) throw StoreError("connection lost");
        return {{"known", 7}};
    });
    EXPECT_THROW(reads.current("known"), StoreError);
    EXPECT_EQ(reads.current("known"), 7);
    EXPECT_EQ(reads.current("unknown"), std::nullopt);
    EXPECT_EQ(reads.lookups(), 3u);
}

}  // namespace
}  // namespace corvada::service::test
