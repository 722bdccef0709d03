// Checking a 500,000-byte post against its CID, beside a bare SHA-256 of the same bytes: the
// raw CID (one block), and Kubo's dag-pb DAGs (CIDv0 with dag-pb leaves, CIDv1 with raw leaves)
// as CAR archives, and the dag-pb CID checked by rebuilding the DAG over plain bytes.
#include <benchmark/benchmark.h>

#include <openssl/sha.h>

#include <string>

#include "ipfs/car.h"
#include "ipfs/dagbuilder.h"
#include "ipfs/dagpb.h"
#include "ipfs/multihash.h"
#include "ipfs/unixfs.h"
#include "ipfs/verify.h"

namespace {

using namespace corvada::ipfs;

constexpr std::size_t kPostBytes = 500000;

const std::string& post() {
    static const std::string bytes = [] {
        std::string b(kPostBytes, '\0');
        unsigned x = 2463534242u;
        for (char& c : b) {
            x ^= x << 13, x ^= x >> 17, x ^= x << 5;
            c = static_cast<char>(x);
        }
        return b;
    }();
    return bytes;
}

void BM_BareSha256(benchmark::State& state) {
    unsigned char digest[SHA256_DIGEST_LENGTH];
    for (auto _ : state) {
        SHA256(reinterpret_cast<const unsigned char*>(post().data()), post().size(), digest);
        benchmark::DoNotOptimize(digest);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kPostBytes));
}
BENCHMARK(BM_BareSha256);

void BM_VerifyRawCid(benchmark::State& state) {
    const Cid cid = cidOfBlock(1, kRawCodec, post());
    for (auto _ : state) {
        auto file = verifyFileBytes(cid, post());
        if (!file) state.SkipWithError(file.error().c_str());
        benchmark::DoNotOptimize(file);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kPostBytes));
}
BENCHMARK(BM_VerifyRawCid);

void BM_VerifyCar(benchmark::State& state) {
    const int version = static_cast<int>(state.range(0));
    const FileDag dag = buildFileDag(post(), version);
    const std::string car = writeCar(dag.root, dag.blocks);
    for (auto _ : state) {
        auto file = verifyCar(dag.root, car);
        if (!file) state.SkipWithError(file.error().c_str());
        benchmark::DoNotOptimize(file);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kPostBytes));
}
BENCHMARK(BM_VerifyCar)->Arg(0)->Arg(1)->ArgName("cidVersion");

void BM_VerifyPlainBytesByRebuilding(benchmark::State& state) {
    const Cid cid = fileCid(post(), 0);
    for (auto _ : state) {
        auto file = verifyFileBytes(cid, post());
        if (!file) state.SkipWithError(file.error().c_str());
        benchmark::DoNotOptimize(file);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kPostBytes));
}
BENCHMARK(BM_VerifyPlainBytesByRebuilding);

// The hostile archive of about 1.09 MB: a DAG that visits a one-byte leaf about 4,000 times,
// followed by a forged 1 MiB "repeat" of that leaf. Refusing it should cost far less than
// hashing the forgery at every visit.
std::string forgedRepeatCar(Cid* root) {
    const std::string leafBytes = "x";
    const Cid leaf = cidOfBlock(1, kRawCodec, leafBytes);
    auto node = [](const Cid& child, std::size_t count, std::uint64_t childSize) {
        UnixFsData meta;
        PbNode pb;
        for (std::size_t i = 0; i < count; ++i) {
            pb.links.push_back(PbLink{child, std::string(), childSize});
            meta.blockSizes.push_back(childSize);
        }
        meta.fileSize = childSize * count;
        const std::string metaBytes = encodeUnixFs(meta);
        pb.data = metaBytes;
        const std::string bytes = encodePbNode(pb);
        return Block{cidOfBlock(0, kDagPbCodec, bytes), bytes};
    };
    const Block middle = node(leaf, 1020, 1);
    const Block top = node(middle.cid, 4, 1020);
    *root = top.cid;
    return writeCar(top.cid, {top, middle, Block{leaf, leafBytes}, Block{leaf, std::string(1u << 20, 'y')}});
}

void BM_RefuseForgedRepeatCar(benchmark::State& state) {
    Cid root;
    const std::string car = forgedRepeatCar(&root);
    for (auto _ : state) {
        auto file = verifyCar(root, car);
        if (file) state.SkipWithError("the forged archive was accepted"); else state.SetLabel(file.error());
        benchmark::DoNotOptimize(file);
    }
    state.counters["car_bytes"] = static_cast<double>(car.size());
}
BENCHMARK(BM_RefuseForgedRepeatCar)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
