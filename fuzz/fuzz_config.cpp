// corvada.ini. Properties: a byte order mark in front changes nothing, nor do CR LF line ends
// instead of LF, nor a section of unknown keys added at the end; ReadTimeout is never negative.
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

    const std::string extended = flatten(parseConfig(text + "\n[FUZZUNKNOWN]\nWordPad=x\nFAQ=y\n"));
    FUZZ_CHECK(extended == parsed, "an unknown section changes the result");
    return 0;
}
