// Sealing and unsealing a post-sized document, each beside the bare work it is made of
// (raw deflate level 6, AES-256-CBC and Base64 straight from zlib and OpenSSL, in memory).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include <openssl/evp.h>
#include <zlib.h>

#include "storage/sealed.h"

namespace {

// Size of the plaintext in bytes: rtfLikeDocument returns exactly this many, and every benchmark
// reports throughput against it.
constexpr size_t kDocumentSize = 500000;
// One passphrase is shared by file and byte sealing, so the sealed file and text made in setup
// open under the same value.
const std::string kPassphrase = "k79mu7pliy$]{?$mujooomh685mt98675?";

// An RTF-like document: a header, then paragraphs of words with formatting control words,
// repeating like real documents do without being one short repeated pattern.
std::string rtfLikeDocument() {
    static const char* words[] = {"forum", "post", "the", "member", "quib", "sealed", "draft",
                                  "index", "gateway", "a", "of", "and", "publish", "tag",
                                  "passphrase", "editor", "notes", "search", "credential", "to"};
    std::string doc =
        "{\\rtf1\\ansi\\ansicpg1252\\deff0\\nouicompat\\deflang1033{\\fonttbl{\\f0\\fnil\\fcharset0 "
        "Calibri;}}\n{\\colortbl ;\\red0\\green0\\blue255;}\n\\viewkind4\\uc1\n";
    // xorshift32 state. A non-zero seed never reaches zero under these steps, and a fixed seed
    // gives the same document every run.
    unsigned x = 2463534242u;
    while (doc.size() < kDocumentSize) {
        doc += "\\pard\\sa200\\sl276\\slmult1\\f0\\fs22\\lang9 ";
        for (int w = 0; w < 40; ++w) {
            // One xorshift32 step. The new x chooses the word (x % 20, one per entry) and, through
            // other moduli, bold for 1 in 23 words, a comma for 1 in 11 and an escaped accent plus
            // a number for 1 in 97.
            x ^= x << 13, x ^= x >> 17, x ^= x << 5;
            if (x % 23 == 0) doc += "{\\b ";
            doc += words[x % 20];
            if (x % 23 == 0) doc += "}";
            doc += (x % 11 == 0) ? ", " : " ";
            if (x % 97 == 0) doc += "\\'e9" + std::to_string(x % 1000) + " ";
        }
        doc += "\\par\n";
    }
    // Cutting one byte short and then appending the closing brace gives exactly kDocumentSize
    // bytes ending in }. The cut can fall inside a word or control word.
    doc.resize(kDocumentSize - 1);
    doc += "}";
    return doc;
}

// Temporary folder holding the plaintext, its sealed form and the unseal output. It is built once
// through files(), so the sealFile call during setup is never timed.
struct Files {
    std::string folder, plain, sealed, out;
    Files() {
        // mkdtemp overwrites the XXXXXX in place, so the pattern must be a writable array and not
        // a string literal.
        char pattern[] = "/tmp/corvada-bench-XXXXXX";
        folder = mkdtemp(pattern);
        plain = folder + "/post.rtf";
        sealed = folder + "/post.sealed";
        out = folder + "/post.out";
        FILE* f = std::fopen(plain.c_str(), "wb");
        const std::string doc = rtfLikeDocument();
        std::fwrite(doc.data(), 1, doc.size(), f);
        std::fclose(f);
        // Sealing once here gives BM_UnsealFile a sealed file from its first iteration, even when
        // BM_SealFile is filtered out.
        corvada::sealFile(kPassphrase, plain, sealed);
    }
    ~Files() {
        // The files are removed first because rmdir only removes an empty folder.
        for (const auto& p : {plain, sealed, out}) std::remove(p.c_str());
        rmdir(folder.c_str());
    }
};

// A function-local static: it is created on first use by a file benchmark and destroyed at exit,
// so a run limited to the baselines never touches the disk.
Files& files() {
    static Files f;
    return f;
}

// A fixed key and IV are used only by the baselines, so they time the cipher alone, with no key
// derived from the passphrase.
const unsigned char kKey[32] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16,
                                17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32};
const unsigned char kIv[16] = {9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 1, 2, 3, 4, 5, 6};

std::string deflateRaw(const std::string& in) {
    z_stream zs{};
    // Negative window bits select raw deflate, with no zlib header or checksum; level 6 and memory
    // level 8.
    deflateInit2(&zs, 6, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    // deflateBound gives the worst-case output size for this input, so a single Z_FINISH call
    // completes into the buffer without looping.
    std::string out(deflateBound(&zs, in.size()), '\0');
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
    zs.avail_in = static_cast<uInt>(in.size());
    zs.next_out = reinterpret_cast<Bytef*>(out.data());
    zs.avail_out = static_cast<uInt>(out.size());
    deflate(&zs, Z_FINISH);
    // Shrinks the buffer to the bytes actually written.
    out.resize(zs.total_out);
    deflateEnd(&zs);
    return out;
}

// The caller passes the exact decompressed size: the buffer is allocated once at that size and
// filled by a single Z_FINISH call.
std::string inflateRaw(const std::string& in, size_t size) {
    z_stream zs{};
    inflateInit2(&zs, -MAX_WBITS);
    std::string out(size, '\0');
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
    zs.avail_in = static_cast<uInt>(in.size());
    zs.next_out = reinterpret_cast<Bytef*>(out.data());
    zs.avail_out = static_cast<uInt>(out.size());
    inflate(&zs, Z_FINISH);
    inflateEnd(&zs);
    return out;
}

std::string cbc(const std::string& in, bool encrypt) {
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    EVP_CipherInit_ex(ctx, EVP_aes_256_cbc(), nullptr, kKey, kIv, encrypt ? 1 : 0);
    // With padding off and only whole 16-byte blocks processed, output length equals the processed
    // input length. For example, a 300,017-byte input gives 300,016 bytes, and the last byte is
    // not processed.
    EVP_CIPHER_CTX_set_padding(ctx, 0);
    const size_t full = in.size() / 16 * 16;
    std::string out(full, '\0');
    int len = 0;
    EVP_CipherUpdate(ctx, reinterpret_cast<unsigned char*>(out.data()), &len,
                     reinterpret_cast<const unsigned char*>(in.data()), static_cast<int>(full));
    EVP_CIPHER_CTX_free(ctx);
    return out;
}

std::string base64Encode(const std::string& in) {
    // Four characters per started group of three input bytes, plus one for the NUL that
    // EVP_EncodeBlock writes. For example, 10 bytes need 4*4+1 = 17.
    std::string out(4 * ((in.size() + 2) / 3) + 1, '\0');
    const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                  reinterpret_cast<const unsigned char*>(in.data()),
                                  static_cast<int>(in.size()));
    // The returned count leaves out the NUL, so the resize drops it.
    out.resize(static_cast<size_t>(n));
    return out;
}

std::string base64Decode(const std::string& in) {
    // Three bytes per four characters. EVP_DecodeBlock does not subtract '=' padding, so its count
    // can include up to two extra zero bytes.
    std::string out(in.size() / 4 * 3, '\0');
    const int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                  reinterpret_cast<const unsigned char*>(in.data()),
                                  static_cast<int>(in.size()));
    // A negative count means the input could not be decoded, and the result is then empty.
    out.resize(n < 0 ? 0 : static_cast<size_t>(n));
    return out;
}

void BM_SealFile(benchmark::State& state) {
    Files& f = files();
    // Each iteration reads the plaintext file and rewrites the sealed one, so file I/O is part of
    // the measured time.
    for (auto _ : state) corvada::sealFile(kPassphrase, f.plain, f.sealed);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kDocumentSize));
}

void BM_SealBaseline(benchmark::State& state) {
    const std::string doc = rtfLikeDocument();
    for (auto _ : state) {
        // The steps nest from the inside out: deflate runs first and Base64 last, and each step
        // allocates its own string.
        std::string text = base64Encode(cbc(deflateRaw(doc), true));
        benchmark::DoNotOptimize(text);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kDocumentSize));
}

void BM_UnsealFile(benchmark::State& state) {
    Files& f = files();
    // Only out is written each iteration; the sealed file from setup is only read.
    for (auto _ : state) corvada::unsealFile(kPassphrase, f.sealed, f.out);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kDocumentSize));
}

void BM_UnsealBaseline(benchmark::State& state) {
    // The sealed text is made once before the loop, so only the reverse steps are timed.
    const std::string text = base64Encode(cbc(deflateRaw(rtfLikeDocument()), true));
    for (auto _ : state) {
        // Reverses the sealing order: decode, decrypt, then inflate to the known plaintext size.
        std::string plain = inflateRaw(cbc(base64Decode(text), false), kDocumentSize);
        benchmark::DoNotOptimize(plain);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kDocumentSize));
}

// The same two operations without their file reads and writes, to show what the files cost.
void BM_SealBytes(benchmark::State& state) {
    const std::string doc = rtfLikeDocument();
    for (auto _ : state) {
        std::string text = corvada::sealBytes(kPassphrase, doc);
        benchmark::DoNotOptimize(text);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kDocumentSize));
}

void BM_UnsealBytes(benchmark::State& state) {
    // Sealed once outside the loop, so only unsealing is timed.
    const std::string text = corvada::sealBytes(kPassphrase, rtfLikeDocument());
    for (auto _ : state) {
        std::string plain;
        // The returned value is kept live so the call cannot be optimized away.
        benchmark::DoNotOptimize(corvada::unsealBytes(kPassphrase, text, &plain));
        benchmark::DoNotOptimize(plain);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kDocumentSize));
}

}  // namespace

BENCHMARK(BM_SealFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SealBaseline)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UnsealFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UnsealBaseline)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SealBytes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UnsealBytes)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
