/*
 * Counts requests, pool waits, IPFS node calls and spent Quibs into a prometheus-cpp registry
 * whose families are created once in Families. Event methods update counters and histograms
 * directly. render first runs every registered sampler, which sets gauges and brings cache
 * counters up to their owners' totals, then serializes the registry. Request series are cached by
 * a joined key so the registry is asked once per listener, endpoint and status.
 */
#include "service/metrics.h"

#include <prometheus/counter.h>
#include <prometheus/gauge.h>
#include <prometheus/histogram.h>
#include <prometheus/registry.h>
#include <prometheus/text_serializer.h>

namespace corvada::service {

using prometheus::Counter;
using prometheus::Family;
using prometheus::Gauge;
using prometheus::Histogram;

namespace {

// From a cached answer (well under a millisecond) to a registration waiting for a slow node.
const Histogram::BucketBoundaries& latencyBuckets() {
    // Fifteen upper bounds in seconds, shared by the request latency and pool wait histograms, so
    // both bucket alike.
    static const Histogram::BucketBoundaries buckets = {0.0005, 0.001, 0.0025, 0.005, 0.01,
                                                        0.025,  0.05,  0.1,    0.25,  0.5,
                                                        1,      2.5,   5,      10,    30};
    return buckets;
}

// Brings a counter up to a cumulative figure kept elsewhere.
void follow(Counter& counter, unsigned long long total) {
    // A counter can only rise. Example: a counter at 10 followed to a total of 15 is raised by 5,
    // while a total of 8 leaves it at 10.
    double now = static_cast<double>(total);
    if (now > counter.Value()) counter.Increment(now - counter.Value());
}

}  // namespace

// All families live in one registry, created with their names and help texts when Metrics is
// built. quibs has no labels, so its single series is added at once.
struct Metrics::Families {
    std::shared_ptr<prometheus::Registry> registry = std::make_shared<prometheus::Registry>();
    Family<Counter>& requests =
        prometheus::BuildCounter()
            .Name("corvada_http_requests_total")
            .Help("Requests answered, by listener, endpoint and status")
            .Register(*registry);
    Family<Histogram>& latency =
        prometheus::BuildHistogram()
            .Name("corvada_http_request_duration_seconds")
            .Help("Time from a request's first line to its answer's end, by listener and "
                  "endpoint")
            .Register(*registry);
    Family<Gauge>& connections = prometheus::BuildGauge()
                                     .Name("corvada_http_open_connections")
                                     .Help("Connections open now, by listener")
                                     .Register(*registry);
    Family<Gauge>& poolThreads = prometheus::BuildGauge()
                                     .Name("corvada_store_pool_threads")
                                     .Help("Threads of each store pool")
                                     .Register(*registry);
    Family<Gauge>& poolBusy = prometheus::BuildGauge()
                                  .Name("corvada_store_pool_busy")
                                  .Help("Store pool threads running a request now")
                                  .Register(*registry);
    Family<Gauge>& poolQueued = prometheus::BuildGauge()
                                    .Name("corvada_store_pool_queued")
                                    .Help("Requests waiting for a store pool thread now")
                                    .Register(*registry);
    Family<Histogram>& poolWait =
        prometheus::BuildHistogram()
            .Name("corvada_store_pool_wait_seconds")
            .Help("Time a request waited for a store pool thread")
            .Register(*registry);
    Family<Gauge>& cacheEntries = prometheus::BuildGauge()
                                      .Name("corvada_cache_entries")
                                      .Help("Entries held by each cache")
                                      .Register(*registry);
    Family<Gauge>& cacheBytes = prometheus::BuildGauge()
                                    .Name("corvada_cache_bytes")
                                    .Help("Bytes held by each cache")
                                    .Register(*registry);
    Family<Counter>& cacheLookups =
        prometheus::BuildCounter()
            .Name("corvada_cache_lookups_total")
            .Help("Cache lookups, by cache and result (hit or miss)")
            .Register(*registry);
    Family<Counter>& nodeCalls =
        prometheus::BuildCounter()
            .Name("corvada_ipfs_node_calls_total")
            .Help("Calls to the IPFS node of this service, by call")
            .Register(*registry);
    Family<Counter>& nodeFailures =
        prometheus::BuildCounter()
            .Name("corvada_ipfs_node_failures_total")
            .Help("Calls to the IPFS node that got no usable answer, by call")
            .Register(*registry);
    Counter& quibs = prometheus::BuildCounter()
                         .Name("corvada_quibs_spent_total")
                         .Help("Quibs deducted from forums for registered posts")
                         .Register(*registry)
                         .Add({});
};

Metrics::Metrics() : f_(std::make_unique<Families>()) {}
Metrics::~Metrics() = default;

void Metrics::request(const std::string& listener, const std::string& endpoint, int status,
                      double seconds) {
    // The parts are joined with NUL separators, so listener "a" with endpoint "bc" and listener
    // "ab" with endpoint "c" get different keys.
    std::string key = listener;
    key += '\0';
    key += endpoint;
    key += '\0';
    key += std::to_string(status);
    RequestSeries found;
    {
        std::lock_guard lock(seriesMutex_);
        auto it = series_.find(key);
        if (it == series_.end()) {
            // The latency histogram has no status label, so every status of the same listener and
            // endpoint gets the same histogram from the family and shares it.
            RequestSeries made{
                &f_->requests.Add({{"listener", listener},
                                   {"endpoint", endpoint},
                                   {"status", std::to_string(status)}}),
                &f_->latency.Add({{"listener", listener}, {"endpoint", endpoint}},
                                 latencyBuckets())};
            it = series_.emplace(std::move(key), made).first;
        }
        // The pointers are copied out so that the counter and histogram are updated after the
        // map's lock is released.
        found = it->second;
    }
    found.count->Increment();
    found.latency->Observe(seconds);
}

void Metrics::poolWait(const std::string& pool, double seconds) {
    // Not cached like request series: each call asks the family for the pool's histogram again
    // with the shared buckets.
    f_->poolWait.Add({{"pool", pool}}, latencyBuckets()).Observe(seconds);
}

void Metrics::ipfsNodeCall(const std::string& call, bool failed) {
    f_->nodeCalls.Add({{"call", call}}).Increment();
    // Present from the first call on, so a rate of failures is 0 rather than absent.
    Counter& failures = f_->nodeFailures.Add({{"call", call}});
    if (failed) failures.Increment();
}

void Metrics::quibsSpent(long long quibs) {
    // Zero and negative amounts are skipped, since a counter only goes up.
    if (quibs > 0) f_->quibs.Increment(static_cast<double>(quibs));
}

void Metrics::Gauges::openConnections(const std::string& listener, double value) {
    metrics.f_->connections.Add({{"listener", listener}}).Set(value);
}

void Metrics::Gauges::pool(const std::string& pool, double threads, double busy, double queued) {
    metrics.f_->poolThreads.Add({{"pool", pool}}).Set(threads);
    metrics.f_->poolBusy.Add({{"pool", pool}}).Set(busy);
    metrics.f_->poolQueued.Add({{"pool", pool}}).Set(queued);
}

void Metrics::Gauges::cache(const std::string& cache, double entries, double bytes,
                            unsigned long long hits, unsigned long long misses) {
    metrics.f_->cacheEntries.Add({{"cache", cache}}).Set(entries);
    metrics.f_->cacheBytes.Add({{"cache", cache}}).Set(bytes);
    // Cache lookups are counted by the cache owners themselves; here the hit and miss counters are
    // raised to those totals at each scrape.
    follow(metrics.f_->cacheLookups.Add({{"cache", cache}, {"result", "hit"}}), hits);
    follow(metrics.f_->cacheLookups.Add({{"cache", cache}, {"result", "miss"}}), misses);
}

void Metrics::addSampler(Sampler sampler) {
    std::lock_guard lock(samplersMutex_);
    samplers_.push_back(std::move(sampler));
}

// Samplers run under samplersMutex_, so adding a sampler and another scrape both wait. Serializing
// happens after the lock is released.
std::string Metrics::render() {
    {
        std::lock_guard lock(samplersMutex_);
        Gauges gauges{*this};
        for (const auto& sampler : samplers_) sampler(gauges);
    }
    return prometheus::TextSerializer().Serialize(f_->registry->Collect());
}

}  // namespace corvada::service
