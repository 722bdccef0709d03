// The transport's side of a cancel: a transfer that is finishing as the cancel comes.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "net/transfercontrol.h"
#include "net/transport.h"
#include "storage/error.h"
#include "support/scriptedserver.h"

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
