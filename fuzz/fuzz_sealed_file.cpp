// Sealed files (a downloaded post, a description, passw.txt) unsealed from any bytes.
// Properties: a failed or member-less unseal leaves the output alone; a member is within the
// size limit and seals and unseals back to itself; the input sealed and unsealed is itself.
#include "fuzzpassphrase.h"
#include "fuzzsupport.h"
#include "storage/sealarchive.h"
#include "storage/sealed.h"

using namespace corvada;
using namespace corvada::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string input = bytesOf(data, size);

    const std::string untouched = "untouched";
    std::string plain = untouched;
    bool hadMember = true;
    const bool opened = unsealBytes(kPassphrase, input, &plain, &hadMember);
    FUZZ_CHECK(opened || !hadMember, "a failed unseal says it had the member");
    if (!opened || !hadMember) {
        FUZZ_CHECK(plain == untouched, "the output changed: " + printable(plain));
    } else {
        FUZZ_CHECK(plain.size() <= kMaxMemberSize, std::to_string(plain.size()) + " bytes");
        std::string again;
        bool hadAgain = false;
        FUZZ_CHECK(unsealBytes(kPassphrase, sealBytes(kPassphrase, plain), &again, &hadAgain) &&
                       hadAgain && again == plain,
                   "the unsealed member does not survive sealing again");
    }

    std::string back;
    bool hadBack = false;
    FUZZ_CHECK(unsealBytes(kPassphrase, sealBytes(kPassphrase, input), &back, &hadBack) &&
                   hadBack && back == input,
               "unseal(seal(x)) != x, got: " + printable(back));
    return 0;
}
