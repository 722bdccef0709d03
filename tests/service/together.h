#pragma once
// Races: the same work started on several threads at one instant.
#include <latch>
#include <thread>
#include <vector>

namespace corvada::service::test {

// Runs body(i) for i in [0, threads) on as many threads, released together; returns when all
// are done.
template <class Body>
void runTogether(int threads, Body body) {
    std::latch start(threads);
    std::vector<std::thread> running;
    for (int i = 0; i < threads; ++i)
        running.emplace_back([&, i] {
            start.arrive_and_wait();
            body(i);
        });
    for (auto& t : running) t.join();
}

}  // namespace corvada::service::test
