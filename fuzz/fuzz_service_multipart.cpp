// Upload bodies of the pinning and add endpoints (multipart/form-data). The input is read as a
// body; its first two lines also become a part's name and file name, quoted into a disposition
// in both orders, quoted as browsers and libcurl quote them (a quote as %22, a backslash as it
// is). Properties: a body is parts or an error, never more than kMaxFormParts; the quoted name
// and file name read back exactly, whatever the other one holds (unless one holds the text
// "%22" itself, which that quoting cannot tell from a quote).
#include "fuzzsupport.h"
#include "service/multipart.h"

using namespace corvada;
using namespace corvada::fuzz;
using namespace corvada::service;

namespace {

const std::string kType = "multipart/form-data; boundary=fuzzboundary";

std::string quoted(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '"') out += "%22";
        else out += c;
    }
    return out + "\"";
}

std::string line(const std::string& text, std::size_t& at) {
    if (at >= text.size()) return "";
    auto end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    std::string out = text.substr(at, end - at);
    at = end + 1;
    return out;
}

void checkQuotedRoundTrip(const std::string& name, const std::string& fileName, bool nameFirst) {
    const std::string nameParam = "name=" + quoted(name), fileParam = "filename=" + quoted(fileName);
    const std::string disposition = "form-data; " + (nameFirst ? nameParam + "; " + fileParam
                                                               : fileParam + "; " + nameParam);
    const std::string body = "--fuzzboundary\r\nContent-Disposition: " + disposition +
                             "\r\n\r\ncontent\r\n--fuzzboundary--\r\n";
    const MultipartOrError parsed = parseMultipart(kType, body);
    FUZZ_CHECK(parsed.error.empty() && parsed.parts.size() == 1, printable(disposition));
    FUZZ_CHECK(parsed.parts[0].name == name, printable(disposition) + " read as name " +
                                                 printable(parsed.parts[0].name));
    FUZZ_CHECK(parsed.parts[0].fileName == fileName, printable(disposition) + " read as file name " +
                                                         printable(parsed.parts[0].fileName));
    FUZZ_CHECK(parsed.parts[0].content == "content", "content");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string input = bytesOf(data, size);
    const MultipartOrError parsed = parseMultipart(kType, input);
    FUZZ_CHECK(parsed.parts.size() <= kMaxFormParts, std::to_string(parsed.parts.size()) + " parts");
    if (!parsed.error.empty()) FUZZ_CHECK(parsed.parts.empty(), "parts beside an error");

    std::size_t at = 0;
    const std::string name = line(input, at), fileName = line(input, at);
    // A head line cannot hold a line break; such names are not sent quoted.
    const auto sendable = [](const std::string& text) {
        return text.find('\r') == std::string::npos && text.find("%22") == std::string::npos;
    };
    if (sendable(name) && sendable(fileName)) {
        checkQuotedRoundTrip(name, fileName, true);
        checkQuotedRoundTrip(name, fileName, false);
    }
    return 0;
}
