// Credential texts pasted by a joining member. Properties: the outcome and the fields agree
// (accepted: two lines, the role hash trimmed; not two lines: the field emptied); the field's
// lines join back to the text; a credential text made from any role hash and password line
// (no line breaks, a non-empty line) is accepted with exactly those values.
#include "forums/credentials.h"
#include "fuzzsupport.h"
#include "storage/config.h"
#include "storage/sealed.h"
#include "storage/textfile.h"

using namespace corvada;
using namespace corvada::fuzz;

namespace {

std::string withoutLineBreaks(std::string s) {
    std::erase_if(s, [](char c) { return c == '\r' || c == '\n'; });
    return s;
}

// LF for every CR LF, CR or LF, and no final line break.
std::string normalisedLines(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
        out += text[i] == '\r' ? '\n' : text[i];
    }
    if (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string input = bytesOf(data, size);

    const CredentialReading reading = readCredentialText(trim(input));
    using O = CredentialReading::Outcome;
    FUZZ_CHECK(reading.accepted() == reading.failureMessage.empty(), "message and outcome");
    if (reading.outcome == O::Accepted) {
        FUZZ_CHECK(reading.fieldLines.size() == 2 && reading.roleHash == trim(reading.fieldLines[0]) &&
                       reading.sealedPasswordLine == reading.fieldLines[1],
                   "accepted fields");
    }
    if (reading.outcome == O::NotTwoLines) FUZZ_CHECK(reading.fieldLines.empty(), "field kept");

    std::string joined;
    const auto lines = credentialFieldLines(input);
    for (std::size_t i = 0; i < lines.size(); ++i) joined += (i ? "\n" : "") + lines[i];
    FUZZ_CHECK(joined == normalisedLines(input), "lines: " + printable(joined));

    const std::size_t cut = input.find('|');
    const std::string hash = withoutLineBreaks(input.substr(0, cut));
    const std::string line = cut == std::string::npos ? "sealed" : withoutLineBreaks(input.substr(cut + 1));
    if (line.empty()) return 0;
    const std::string text = trim(sealBytes(config().secrets.credentialsPassphrase,
                                            credentialPlaintext(hash, line)));
    const CredentialReading made = readCredentialText(text);
    FUZZ_CHECK(made.accepted() && made.roleHash == trim(hash) && made.sealedPasswordLine == line,
               "a made credential text reads back as " + printable(made.roleHash) + " / " +
                   printable(made.sealedPasswordLine));
    return 0;
}
