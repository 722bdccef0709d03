// Sealed strings (index titles and tags, the forum password line). Properties: any text
// unseals without harm; a sealed string is one line of Base64 and unseals to what was sealed.
#include "fuzzpassphrase.h"
#include "fuzzsupport.h"
#include "storage/sealed.h"

using namespace corvada;
using namespace corvada::fuzz;

namespace {
bool isBase64(const std::string& text) {
    if (text.size() % 4 != 0) return false;
    for (char c : text)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
              c == '+' || c == '/' || c == '='))
            return false;
    return true;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string input = bytesOf(data, size);
    const std::string opened = unsealString(kPassphrase, input);
    // Whole groups of four characters give three bytes each, at most.
    FUZZ_CHECK(opened.size() <= input.size() / 4 * 3, std::to_string(opened.size()) + " bytes");

    const std::string sealed = sealString(kPassphrase, input);
    FUZZ_CHECK(isBase64(sealed), "not one line of Base64: " + printable(sealed));
    const std::string back = unsealString(kPassphrase, sealed);
    FUZZ_CHECK(back == input, "unseal(seal(x)) != x, got: " + printable(back));
    return 0;
}
