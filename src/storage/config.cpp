/*
 * Turns the text of an INI file into a Config and keeps one process-wide copy of it. parseIni
 * splits the text into a flat map keyed by lowercase section and key. parseConfig starts from
 * defaultConfig, and take and takeInt overwrite only the fields whose keys are present; numbers
 * outside their allowed range are then pulled back to their defaults. config and setConfig share a
 * single static Config, which holds the defaults from the first time either one is called.
 */
#include "storage/config.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <utility>

#include "storage/sharedsecrets.h"
#include "storage/textfile.h"

namespace corvada {

namespace {

// Passes each byte through unsigned char, so bytes above 127 never reach tolower as negative
// values; section and key matching depend on this lowercasing.
std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// INI blanks: spaces, tabs and the CR of a CR LF line end.
std::string stripBlanks(const std::string& s) {
    // Trims from both ends toward each other. A line made only of blanks ends with b == e and
    // gives an empty string, which parseIni skips.
    size_t b = 0, e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t' || s[b] == '\r')) ++b;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t' || s[e - 1] == '\r')) --e;
    return s.substr(b, e - b);
}

// "section\nkey" (both lowercase) -> value as written; a later duplicate does not replace
// the first one.
using IniEntries = std::map<std::string, std::string>;

IniEntries parseIni(const std::string& text) {
    IniEntries entries;
    std::string section;
    // Editors on some systems start the file with a UTF-8 byte order mark.
    size_t pos = text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    // The <= lets a last line without a line break still be read. After that line, pos passes the
    // size and the loop ends; empty text makes exactly one pass over an empty line.
    while (pos <= text.size()) {
        size_t end = text.find_first_of("\r\n", pos);
        if (end == std::string::npos) end = text.size();
        const std::string line = stripBlanks(text.substr(pos, end - pos));
        pos = end + 1;
        if (line.empty() || line[0] == ';') continue;
        // A header without ']' is ignored, and the previous section stays in force for the lines
        // after it. "[ Network ]" becomes "network".
        if (line.front() == '[') {
            const size_t close = line.find(']');
            if (close != std::string::npos) section = lower(stripBlanks(line.substr(1, close - 1)));
            continue;
        }
        const size_t eq = line.find('=');
        // A line with no '=' is neither a key nor a header, so it is passed over without
        // complaint.
        if (eq == std::string::npos) continue;
        const std::string key = lower(stripBlanks(line.substr(0, eq)));
        if (key.empty()) continue;
        // The newline that joins section and key can occur in neither of them, because lines are
        // split at line breaks. So two different pairs never collide in the map.
        entries.emplace(section + "\n" + key, stripBlanks(line.substr(eq + 1)));
    }
    return entries;
}

// Both names are lowercased before the lookup, so the mixed-case names used in parseConfig match
// whatever case the file uses. If the key is absent, field is left untouched.
void take(const IniEntries& entries, const char* section, const char* key, std::string& field) {
    const auto it = entries.find(lower(section) + "\n" + lower(key));
    if (it != entries.end()) field = it->second;
}

// A whole decimal number (optional sign) that fits an int; anything else is rejected.
bool parseWholeNumber(const std::string& text, int* out) {
    if (text.empty()) return false;
    size_t i = (text[0] == '-' || text[0] == '+') ? 1 : 0;
    // A lone sign has no digits after it, so it is rejected.
    if (i == text.size()) return false;
    long long value = 0;
    for (; i < text.size(); ++i) {
        if (!std::isdigit(static_cast<unsigned char>(text[i]))) return false;
        value = value * 10 + (text[i] - '0');
        // Stopping once the magnitude passes 2147483648 keeps a long run of digits from
        // overflowing long long. That one value is let through because it is the magnitude of the
        // smallest int.
        if (value > 2147483648LL) return false;
    }
    if (text[0] == '-') value = -value;
    // The range check comes after the sign is applied: "-2147483648" passes, while "2147483648"
    // and "+2147483648" fail.
    if (value > 2147483647LL || value < -2147483648LL) return false;
    *out = static_cast<int>(value);
    return true;
}

// There are three outcomes. If the key is absent, field keeps its current value. If it is present
// and a whole number, field takes that number. If it is present but not a number, such as "30s" or
// "", field takes fallback. Range limits are left to parseConfig.
void takeInt(const IniEntries& entries, const char* section, const char* key, int fallback,
             int& field) {
    std::string text;
    const bool present = entries.count(lower(section) + "\n" + lower(key)) > 0;
    if (!present) return;
    take(entries, section, key, text);
    if (!parseWholeNumber(text, &field)) field = fallback;
}

// The function-local static is built from defaultConfig on the first call and is the same object
// from then on. So a reference obtained from config() sees every later setConfig.
Config& current() {
    static Config instance = defaultConfig();
    return instance;
}

}  // namespace

Config defaultConfig() {
    Config c;
    c.editorPath = "/usr/bin/abiword";
    c.gatewayPrefix = "https://gateway.corvada.example/ipfs/";
    c.serviceHost = "https://service.corvada.example";
    c.webSite = "https://www.corvada.example";
    c.pinataApi = "https://api.pinata.corvada.example";
    c.infuraApi = "https://ipfs.infura.corvada.example:5001";
    c.paymentPage = "https://pay.corvada.example/quibs";
    c.documentation = "https://docs.corvada.example";
    c.faq = "https://www.corvada.example/faq";
    c.pricing = "https://www.corvada.example/pricing";
    c.veilmail = "https://veilmail.example";
    c.supportEmail = "support@corvada.example";
    c.showminimwarn = 1;
    c.caFile = "";
    c.readTimeoutSeconds = 120;
    c.parallelDownloads = 4;
    c.minRate = 1024;
    c.rateGrace = 20;
    c.postDeadline = 120;
    c.proxy = "";
    c.noProxy = "";
    c.refreshMinutes = 15;
    c.prefetchMB = 50;
    c.readAfterSeconds = 2;
    c.lockAfterMinutes = 15;
    Secrets& s = c.secrets;
    s.secretFilePassphrase = defaults::kSecretFilePassphrase;
    s.credentialsPassphrase = defaults::kCredentialsPassphrase;
    s.passwordHashSalt = defaults::kPasswordHashSalt;
    s.editorRoleSalt = defaults::kEditorRoleSalt;
    s.viewerRoleSalt = defaults::kViewerRoleSalt;
    s.identitySalt = defaults::kIdentitySalt;
    s.availabilitySalt = defaults::kAvailabilitySalt;
    s.creationSalt = defaults::kCreationSalt;
    s.joinSalt = defaults::kJoinSalt;
    s.readDescSalt = defaults::kReadDescSalt;
    s.controlSalt = defaults::kControlSalt;
    s.verifySalt = defaults::kVerifySalt;
    s.permitSalt = defaults::kPermitSalt;
    s.registerSalt = defaults::kRegisterSalt;
    s.draftNameSalt = defaults::kDraftNameSalt;
    return c;
}

Config parseConfig(const std::string& iniText) {
    const IniEntries e = parseIni(iniText);
    Config c = defaultConfig();
    take(e, "EXTERNALAPPS", "WordPad", c.editorPath);
    take(e, "URLS", "IPFS_gateway", c.gatewayPrefix);
    take(e, "URLS", "IPFS_fallback_gateways", c.fallbackGateways);
    take(e, "URLS", "ServiceHost", c.serviceHost);
    take(e, "URLS", "WebSite", c.webSite);
    take(e, "URLS", "PinataAPI", c.pinataApi);
    take(e, "URLS", "InfuraAPI", c.infuraApi);
    take(e, "URLS", "PaymentPage", c.paymentPage);
    take(e, "URLS", "Documentation", c.documentation);
    take(e, "URLS", "FAQ", c.faq);
    take(e, "URLS", "Pricing", c.pricing);
    take(e, "URLS", "Veilmail", c.veilmail);
    take(e, "URLS", "SupportEmail", c.supportEmail);
    takeInt(e, "MINIMDIALOG", "showminimwarn", 1, c.showminimwarn);
    take(e, "NETWORK", "CAFile", c.caFile);
    takeInt(e, "NETWORK", "ReadTimeout", 120, c.readTimeoutSeconds);
    // Only negative values are replaced, so 0 passes through and keeps its own meaning.
    if (c.readTimeoutSeconds < 0) c.readTimeoutSeconds = 120;  // 0 means "wait forever"
    // Both ParallelDownloads = 0 and ParallelDownloads = 100 end up as 4 after the check below.
    takeInt(e, "NETWORK", "ParallelDownloads", 4, c.parallelDownloads);
    // Beyond a few dozen the gateways only slow every download down.
    if (c.parallelDownloads < 1 || c.parallelDownloads > 32) c.parallelDownloads = 4;
    takeInt(e, "NETWORK", "MinRate", 1024, c.minRate);
    if (c.minRate < 0) c.minRate = 1024;
    takeInt(e, "NETWORK", "RateGrace", 20, c.rateGrace);
    if (c.rateGrace < 0) c.rateGrace = 20;
    takeInt(e, "NETWORK", "PostDeadline", 120, c.postDeadline);
    if (c.postDeadline < 0) c.postDeadline = 120;
    // defaultConfig does not set AnswerDeadline; its starting 15 comes from the member initializer
    // in Config.
    takeInt(e, "NETWORK", "AnswerDeadline", 15, c.answerDeadline);
    if (c.answerDeadline < 0) c.answerDeadline = 15;
    take(e, "NETWORK", "Proxy", c.proxy);
    take(e, "NETWORK", "NoProxy", c.noProxy);
    takeInt(e, "NETWORK", "RefreshMinutes", 15, c.refreshMinutes);
    if (c.refreshMinutes < 0) c.refreshMinutes = 15;
    takeInt(e, "NETWORK", "PrefetchMB", 50, c.prefetchMB);
    if (c.prefetchMB < 0) c.prefetchMB = 50;
    take(e, "LOOK", "Language", c.language);
    takeInt(e, "LOOK", "ReadAfterSeconds", 2, c.readAfterSeconds);
    if (c.readAfterSeconds < 0) c.readAfterSeconds = 2;
    takeInt(e, "PRIVACY", "LockAfterMinutes", 15, c.lockAfterMinutes);
    if (c.lockAfterMinutes < 0) c.lockAfterMinutes = 15;
    // Each passphrase and salt is overridden on its own; any one left out of the file keeps its
    // value from defaultConfig.
    Secrets& s = c.secrets;
    take(e, "SECRETS", "SecretFilePassphrase", s.secretFilePassphrase);
    take(e, "SECRETS", "CredentialsPassphrase", s.credentialsPassphrase);
    take(e, "SECRETS", "PasswordHashSalt", s.passwordHashSalt);
    take(e, "SECRETS", "EditorRoleSalt", s.editorRoleSalt);
    take(e, "SECRETS", "ViewerRoleSalt", s.viewerRoleSalt);
    take(e, "SECRETS", "IdentitySalt", s.identitySalt);
    take(e, "SECRETS", "AvailabilitySalt", s.availabilitySalt);
    take(e, "SECRETS", "CreationSalt", s.creationSalt);
    take(e, "SECRETS", "JoinSalt", s.joinSalt);
    take(e, "SECRETS", "ReadDescSalt", s.readDescSalt);
    take(e, "SECRETS", "ControlSalt", s.controlSalt);
    take(e, "SECRETS", "VerifySalt", s.verifySalt);
    take(e, "SECRETS", "PermitSalt", s.permitSalt);
    take(e, "SECRETS", "RegisterSalt", s.registerSalt);
    take(e, "SECRETS", "DraftNameSalt", s.draftNameSalt);
    return c;
}

// Lines the parser cannot use are skipped one at a time, so damaged text still yields a Config,
// with defaults wherever keys are lost.
Config readConfigFile(const std::string& path) { return parseConfig(readFileBytes(path)); }

const Config& config() { return current(); }

// Copies every field at once, secrets included; nothing is merged with the previous values.
void setConfig(const Config& c) { current() = c; }

}  // namespace corvada
