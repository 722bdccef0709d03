#pragma once
// A fixed set of threads running queued jobs in order. The service keeps store work here, off
// the threads that read and write sockets, so a job that waits for the database never delays
// other connections. The queue needs no bound of its own: each job belongs to a suspended
// connection, and the HTTP layer bounds the number of connections.
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace corvada::service {

class WorkerPool {
public:
    explicit WorkerPool(int threads);
    ~WorkerPool();  // close()
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    // False once the pool is closing: the job was not taken.
    [[nodiscard]] bool submit(std::function<void()> job);
    void close();  // runs the jobs still queued, then joins; idempotent

private:
    void run();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> jobs_;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

}  // namespace corvada::service
