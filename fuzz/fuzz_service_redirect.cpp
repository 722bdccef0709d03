// Where the forum service sends GET /ipfs/<cid> when the content is on its node's gateway. The
// input's first line is the decoded path after "/ipfs/", the rest the raw query. Properties: a
// location is given only for a CID, names that CID, and holds only bytes a URI may hold, with
// every "%" starting an escape; a query made only of such bytes is passed on unchanged.
#include <cctype>
#include <cstring>

#include "fuzzsupport.h"
#include "ipfs/cid.h"
#include "service/gatewayredirect.h"

using namespace corvada;
using namespace corvada::fuzz;
using namespace corvada::service;

namespace {

bool isUriText(const std::string& text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '%') {
            if (i + 2 >= text.size() || !std::isxdigit(static_cast<unsigned char>(text[i + 1])) ||
                !std::isxdigit(static_cast<unsigned char>(text[i + 2])))
                return false;
        } else if (!std::isalnum(c) && (c == 0 || !std::strchr("-._~!$&'()*+,;=:@/?", c))) {
            return false;
        }
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string input = bytesOf(data, size);
    const auto newline = input.find('\n');
    const std::string cid = input.substr(0, newline);
    const std::string query = newline == std::string::npos ? "" : input.substr(newline + 1);
    const std::string gateway = "https://ipfs.example";
    const auto location = gatewayLocation(gateway, cid, query);
    if (!location) return 0;
    FUZZ_CHECK(ipfs::parseCid(cid).ok(), "redirected a path that is no CID: " + printable(cid));
    const std::string prefix = gateway + "/ipfs/" + cid;
    FUZZ_CHECK(location->compare(0, prefix.size(), prefix) == 0, printable(*location));
    FUZZ_CHECK(isUriText(location->substr(gateway.size())), "not URI text: " + printable(*location));
    if (isUriText(query))
        FUZZ_CHECK(encodedQuery(query) == query, "a clean query changed: " + printable(query));
    return 0;
}
