#pragma once
// A fixed set of threads running queued jobs in order. The service keeps store work here, off
// the threads that read and write sockets, so a job that waits for the database never delays
// other connections. The queue needs no bound of its own: each job belongs to a suspended
// connection, and the HTTP layer bounds the number of connections.
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace corvada::service {

class WorkerPool {
public:
    // onWait, when given, hears how long each job waited in the queue (for the metrics).
    using WaitObserver = std::function<void(double seconds)>;
    explicit WorkerPool(int threads, WaitObserver onWait = {});
    ~WorkerPool();  // close()
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    // False once the pool is closing: the job was not taken.
    [[nodiscard]] bool submit(std::function<void()> job);
    void close();  // runs the jobs still queued, then joins; idempotent

    struct Use {
        std::size_t threads = 0, busy = 0, queued = 0;
    };
    Use use() const;

private:
    void run();

    using Clock = std::chrono::steady_clock;
    struct Job {
        std::function<void()> run;
        Clock::time_point queued;
    };
    WaitObserver onWait_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Job> jobs_;
    std::size_t busy_ = 0;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

}  // namespace corvada::service
