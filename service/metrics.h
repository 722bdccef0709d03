#pragma once
// What the service counts for its operators, in the Prometheus text format: requests by
// listener, endpoint and status with their latency, the store pools' use and wait, the
// caches, the calls to an IPFS node of its own and the Quibs spent on posts. Counters and
// histograms are updated as things happen; gauges (open connections, pool use, cache sizes)
// are read from their owners by samplers at each scrape, so nothing polls in between.
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace prometheus {
class Counter;
class Histogram;
}  // namespace prometheus

namespace corvada::service {

class Metrics {
public:
    Metrics();
    ~Metrics();
    Metrics(const Metrics&) = delete;
    Metrics& operator=(const Metrics&) = delete;

    // endpoint must come from a fixed set (a route's path, "/ipfs/", "other"): every label
    // value makes a time series of its own.
    void request(const std::string& listener, const std::string& endpoint, int status,
                 double seconds);
    void poolWait(const std::string& pool, double seconds);
    void ipfsNodeCall(const std::string& call, bool failed);
    void quibsSpent(long long quibs);

    // What a sampler reports at a scrape.
    struct Gauges {
        Metrics& metrics;
        void openConnections(const std::string& listener, double value);
        void pool(const std::string& pool, double threads, double busy, double queued);
        // lookups are cumulative since start; the counters follow them.
        void cache(const std::string& cache, double entries, double bytes,
                   unsigned long long hits, unsigned long long misses);
    };
    using Sampler = std::function<void(Gauges&)>;
    void addSampler(Sampler sampler);

    // The whole registry in the Prometheus text exposition format (version 0.0.4).
    std::string render();

private:
    struct Families;
    // A request's counter and histogram by listener, endpoint and status: looked up once, as
    // the registry's own lookup builds its label sets and a histogram each time it is asked.
    struct RequestSeries {
        prometheus::Counter* count;
        prometheus::Histogram* latency;
    };
    std::mutex seriesMutex_;
    std::unordered_map<std::string, RequestSeries> series_;
    std::mutex samplersMutex_;  // also keeps two scrapes from sampling at once
    std::vector<Sampler> samplers_;
    std::unique_ptr<Families> f_;
};

// The content type of render()'s text.
inline constexpr const char* kMetricsContentType = "text/plain; version=0.0.4; charset=utf-8";

}  // namespace corvada::service
