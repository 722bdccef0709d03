// corvada.ini. Properties: a byte order mark in front changes nothing, nor do CR LF line ends
// instead of LF, nor section and key names in capitals, nor a section of unknown keys added at
// the end; ReadTimeout is never negative.
#include "fuzzsupport.h"
#include "storage/config.h"

using namespace corvada;
using namespace corvada::fuzz;

namespace {

std::string flatten(const Config& c) {
    const Secrets& s = c.secrets;
    std::string out;
    for (const std::string* f :
         {&c.editorPath, &c.gatewayPrefix, &c.serviceHost, &c.webSite, &c.pinataApi, &c.infuraApi,
          &c.paymentPage, &c.documentation, &c.faq, &c.pricing, &c.veilmail, &c.supportEmail,
          &c.caFile, &s.secretFilePassphrase, &s.credentialsPassphrase, &s.passwordHashSalt,
          &s.editorRoleSalt, &s.viewerRoleSalt, &s.identitySalt, &s.availabilitySalt,
          &s.creationSalt, &s.joinSalt, &s.readDescSalt, &s.controlSalt, &s.verifySalt,
          &s.permitSalt, &s.registerSalt, &s.draftNameSalt})
        out += printable(*f) + "|";
    return out + std::to_string(c.showminimwarn) + "|" + std::to_string(c.readTimeoutSeconds);
}

// Section lines whole, and the key part of other lines, in ASCII capitals; values as they were.
std::string namesInCapitals(const std::string& text) {
    std::string out = text;
    std::size_t start = 0;
    while (start < out.size()) {
        std::size_t end = out.find_first_of("\r\n", start);
        if (end == std::string::npos) end = out.size();
        const std::size_t first = out.find_first_not_of(" \t", start);
        std::size_t upTo = start;
        if (first < end && out[first] == '[') upTo = end;
        else if (const std::size_t eq = out.find('=', start); eq < end) upTo = eq;
        for (std::size_t i = start; i < upTo; ++i)
            if (out[i] >= 'a' && out[i] <= 'z') out[i] = static_cast<char>(out[i] - 'a' + 'A');
        start = end + 1;
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text = bytesOf(data, size);
    const std::string parsed = flatten(parseConfig(text));
    FUZZ_CHECK(parseConfig(text).readTimeoutSeconds >= 0, "negative ReadTimeout");

    if (text.compare(0, 3, "\xEF\xBB\xBF") != 0) {
        const std::string withBom = flatten(parseConfig("\xEF\xBB\xBF" + text));
        FUZZ_CHECK(withBom == parsed, "a byte order mark changes the result:\n  " + parsed +
                                          "\n  " + withBom);
    }

    std::string crlf;
    for (char c : text) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    const std::string withCrlf = flatten(parseConfig(crlf));
    FUZZ_CHECK(withCrlf == parsed, "CR LF line ends change the result:\n  " + parsed + "\n  " + withCrlf);

    const std::string capitals = flatten(parseConfig(namesInCapitals(text)));
    FUZZ_CHECK(capitals == parsed, "names in capitals change the result:\n  " + parsed + "\n  " + capitals);

    const std::string extended = flatten(parseConfig(text + "\n[FUZZUNKNOWN]\nWordPad=x\nFAQ=y\n"));
    FUZZ_CHECK(extended == parsed, "an unknown section changes the result");
    return 0;
}
