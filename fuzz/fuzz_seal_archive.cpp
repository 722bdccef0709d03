// The ZIP container inside sealed files: the fuzzer's bytes are the archive, encrypted and
// Base64-encoded as a sealed file, so unsealing reaches both archive readers (our own layout
// and libzip). Properties: unsealing gives what the archive reader gives; when the own-layout
// reader accepts an archive, libzip reads the same member from it; a member is within the size
// limit; an archive built from the bytes reads back to them through both readers.
#include "fuzzpassphrase.h"
#include "fuzzsupport.h"
#include "storage/base64.h"
#include "storage/sealarchive.h"
#include "storage/sealcipher.h"
#include "storage/sealed.h"

using namespace corvada;
using namespace corvada::fuzz;

namespace {
// The one member a sealed file's archive holds.
const std::string kMember = "ahaaaa.what";
const char* nameOf(ZipRead r) {
    return r == ZipRead::Ok ? "Ok" : r == ZipRead::NoMember ? "NoMember" : "Unreadable";
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string archive = bytesOf(data, size);

    std::string direct;
    const ZipRead read = readZipMember(archive, kMember, &direct);
    if (read == ZipRead::Ok)
        FUZZ_CHECK(direct.size() <= kMaxMemberSize, std::to_string(direct.size()) + " bytes");

    std::string sealed;
    {
        const SealKey key(kPassphrase);
        sealed = base64::encode(fileEncrypt(key, archive));
    }
    std::string unsealed;
    bool hadMember = false;
    const bool opened = unsealBytes(kPassphrase, sealed, &unsealed, &hadMember);
    FUZZ_CHECK(opened == (read != ZipRead::Unreadable) && hadMember == (read == ZipRead::Ok),
               std::string("unseal and the archive reader disagree; reader: ") + nameOf(read));
    if (read == ZipRead::Ok) FUZZ_CHECK(unsealed == direct, "unsealed member differs");

    std::string own;
    if (readOwnLayoutMember(archive, kMember, &own)) {
        std::string any;
        const ZipRead general = readAnyZipMember(archive, kMember, &any);
        FUZZ_CHECK(general == ZipRead::Ok && any == own,
                   std::string("own layout read ") + std::to_string(own.size()) +
                       " bytes; libzip: " + nameOf(general) + ", " + std::to_string(any.size()) +
                       " bytes");
        FUZZ_CHECK(read == ZipRead::Ok && direct == own, "readZipMember differs from own layout");
    }

    const std::string built = buildSingleMemberZip(kMember, archive, 1700000000);
    std::string ownBack, anyBack;
    FUZZ_CHECK(readOwnLayoutMember(built, kMember, &ownBack) && ownBack == archive,
               "own layout does not read back what was built");
    FUZZ_CHECK(readAnyZipMember(built, kMember, &anyBack) == ZipRead::Ok && anyBack == archive,
               "libzip does not read back what was built");
    return 0;
}
