// Text files (passw.txt, index and credential copies): bytes to text. Properties: lines end in
// LF only, nothing after a 0x1A byte counts, the result is trimmed, and reading the result
// again gives it unchanged.
#include "fuzzsupport.h"
#include "storage/textfile.h"

using namespace corvada;
using namespace corvada::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes = bytesOf(data, size);
    const std::string text = textFromBytes(bytes);
    FUZZ_CHECK(text.find('\r') == std::string::npos, "a CR is left: " + printable(text));
    FUZZ_CHECK(text.find('\x1a') == std::string::npos, "a 0x1A byte is left");
    FUZZ_CHECK(text == trim(text), "not trimmed: " + printable(text));
    FUZZ_CHECK(textFromBytes(text) == text, "reading again changes " + printable(text));
    FUZZ_CHECK(text.size() <= bytes.size(), "the text grew");
    const std::size_t end = bytes.find('\x1a');
    FUZZ_CHECK(textFromBytes(bytes.substr(0, end)) == text, "0x1A does not end the file");
    return 0;
}
