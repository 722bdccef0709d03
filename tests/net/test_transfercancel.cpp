// The transport's side of a cancel: a transfer that is finishing as the cancel comes.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "net/transfercontrol.h"
#include "net/transport.h"
#include "storage/error.h"
#include "support/canceller.h"
#include "support/scriptedserver.h"
#include "support/slowserver.h"
#include "support/tempdir.h"

using namespace corvada;

// cancel() may wake a transfer whose multi handle is being torn down; run many quick requests
// with a cancel landing anywhere around their end (the sanitizer build catches a use after free).
TEST(TransferCancel, CancelRacingTheEndOfATransferIsSafe) {
    test::ScriptedServer server;
    server.on("/quick", test::ScriptedServer::Answer{200, "done"});
    int completed = 0, cancelled = 0;
    for (int i = 0; i < 60; ++i) {
        TransferControl control;
        std::thread canceller([&control, i] {
            std::this_thread::sleep_for(std::chrono::microseconds(50 * (i % 20)));
            control.cancel();
        });
        try {
            EXPECT_EQ(directGet(server.url() + "/quick", false, &control), "done");
            ++completed;
        } catch (const TransferCancelled&) {
            ++cancelled;
        }
        canceller.join();
    }
    EXPECT_EQ(completed + cancelled, 60);
    EXPECT_GT(cancelled, 0) << "a cancel before the start sends nothing and throws";
}

// A pinning service on a slow uplink: it reads 4 kB every 20 ms through a small receive buffer.
// The progress may count only what it took, not what the kernel holds for it, and after a
// cancel the rest must not reach it: the service ends with part of the file, never all of it.
TEST(TransferCancel, UploadCountsWhatThePeerTookAndACancelledOneNeverArrivesWhole) {
    using namespace std::chrono_literals;
    test::SlowServer::Plan plan;
    plan.readChunk = 4096;
    plan.readPause = 20ms;
    plan.receiveBuffer = 8192;
    test::SlowServer server(plan);
    test::TempDir dir;
    const long long size = 512 * 1024;
    test::spit(dir.file("post.bin"), std::string(static_cast<std::size_t>(size), 'p'));

    TransferControl control;
    std::atomic<long long> receivedAtCancel{0};
    test::Canceller canceller(control, [&](const TransferProgress&) {
        const long long received = server.received();
        if (received < 48 * 1024) return false;
        receivedAtCancel = received;
        return true;
    });
    EXPECT_THROW(uploadFile(server.url("/up"), {}, {}, "file", dir.file("post.bin"), &control),
                 TransferCancelled);
    ASSERT_TRUE(canceller.fired());
    // What the service took is what it read plus what waits in its small receive buffer.
    EXPECT_LE(canceller.seen().done, receivedAtCancel + 64 * 1024);
    EXPECT_GT(canceller.seen().total, size);

    const auto giveUp = std::chrono::steady_clock::now() + 15s;
    while (server.ended() == 0 && std::chrono::steady_clock::now() < giveUp)
        std::this_thread::sleep_for(10ms);
    EXPECT_EQ(server.ended(), 1) << "the connection was ended, not left open";
    EXPECT_LT(server.received(), size);
}
