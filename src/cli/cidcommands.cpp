/*
 * Computes and checks IPFS CIDs for corvadactl's cid and verify commands. cidCommand feeds the
 * file in pieces to a FileDagStream laid out for the chosen CID version and prints the CID that
 * finish gives. verifyCommand parses the CID and refuses files over the post size limit. It then
 * reads the whole file and checks it either as a CAR archive or as plain file bytes. Trouble goes
 * to stderr through failed, with exit status 1.
 */
#include "cli/cidcommands.h"

#include <cstdio>
#include <memory>
#include <vector>

#include "ipfs/car.h"
#include "ipfs/dagstream.h"
#include "ipfs/verify.h"
#include "storage/textfile.h"

namespace corvada::cli {
namespace {

int failed(const std::string& why) {
    std::fprintf(stderr, "corvadactl: %s\n", why.c_str());
    return 1;
}

// Hashes the file as it is read, so any size takes the same small memory.
bool streamFile(const std::string& path, ipfs::FileDagStream& stream) {
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"),
                                                               &std::fclose);
    if (!file) return false;
    std::vector<char> buffer(4 * ipfs::kChunkBytes);
    for (;;) {
        const std::size_t got = std::fread(buffer.data(), 1, buffer.size(), file.get());
        stream.add(std::string_view(buffer.data(), got));
        // A short read ends the loop. At end of file this is success; after a read error it is
        // failure. A file of exactly whole buffers ends with one more read of 0 bytes, and that
        // empty piece is still passed to add.
        if (got < buffer.size()) return std::ferror(file.get()) == 0;
    }
}

}  // namespace

int cidCommand(const std::string& path, int cidVersion) {
    ipfs::FileDagStream stream(ipfs::defaultLayout(cidVersion));
    if (!streamFile(path, stream)) return failed("cannot read " + path);
    std::printf("%s\n", stream.finish().text().c_str());
    return 0;
}

int verifyCommand(const std::string& cidText, const std::string& path) {
    const auto cid = ipfs::parseCid(cidText);
    if (!cid) return failed(cidText + " cannot be checked: " + cid.error());
    const long long size = fileSize(path);
    if (size < 0) return failed("cannot read " + path);
    // The size is checked before reading, so a file too large for any post is never loaded into
    // memory.
    if (static_cast<unsigned long long>(size) > ipfs::kPostLimits.maxCarBytes)
        return failed(path + " is larger than any post can be");
    bool readable = false;
    const std::string bytes = readFileBytes(path, &readable);
    if (!readable) return failed("cannot read " + path);
    const bool car = ipfs::looksLikeCar(bytes);
    const auto file = car ? ipfs::verifyCar(*cid, bytes) : ipfs::verifyFileBytes(*cid, bytes);
    if (!file) return failed(path + " does not match " + cidText + ": " + file.error());
    std::printf("%s: %s is the content of %s (%zu bytes)\n", car ? "CAR verified" : "verified",
                path.c_str(), cidText.c_str(), file->size());
    return 0;
}

}  // namespace corvada::cli
