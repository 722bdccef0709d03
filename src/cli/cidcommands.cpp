#include "cli/cidcommands.h"

#include <cstdio>

#include "ipfs/car.h"
#include "ipfs/dagbuilder.h"
#include "ipfs/verify.h"
#include "storage/textfile.h"

namespace corvada::cli {
namespace {

int failed(const std::string& why) {
    std::fprintf(stderr, "corvadactl: %s\n", why.c_str());
    return 1;
}

}  // namespace

int cidCommand(const std::string& path, int cidVersion) {
    bool readable = false;
    const std::string bytes = readFileBytes(path, &readable);
    if (!readable) return failed("cannot read " + path);
    std::printf("%s\n", ipfs::fileCid(bytes, cidVersion).text().c_str());
    return 0;
}

int verifyCommand(const std::string& cidText, const std::string& path) {
    const auto cid = ipfs::parseCid(cidText);
    if (!cid) return failed(cidText + " cannot be checked: " + cid.error());
    const long long size = fileSize(path);
    if (size < 0) return failed("cannot read " + path);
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
