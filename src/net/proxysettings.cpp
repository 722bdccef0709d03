/*
 * Decides which proxy a request goes through and how that path is described to the user.
 * currentProxySettings rereads the ini file named by watchProxySettings only when its stat stamp
 * changes, and falls back to config() when the file is missing or unreadable. proxyOfRequest
 * prefers those settings and otherwise uses the proxy environment variables. proxyForTransport
 * escapes a setting's credentials and checks its scheme for libcurl. One mutex-guarded Watch holds
 * the path, stamp and cached settings for all threads.
 */
#include "net/proxysettings.h"

#include <arpa/inet.h>
#include <strings.h>
#include <sys/stat.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "net/requesturl.h"
#include "storage/config.h"
#include "storage/error.h"
#include "storage/textfile.h"
#include "platform/translation.h"

namespace corvada {
namespace {

struct FileStamp {
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};

    // Device, inode, size and nanosecond modification time together tell a replaced or rewritten
    // file from an unchanged one.
    bool operator==(const FileStamp& o) const {
        return exists == o.exists && device == o.device && inode == o.inode && size == o.size &&
               modified.tv_sec == o.modified.tv_sec && modified.tv_nsec == o.modified.tv_nsec;
    }
};

FileStamp stampOf(const std::string& path) {
    FileStamp stamp;
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return stamp;
    stamp = {true, st.st_dev, st.st_ino, st.st_size, st.st_mtim};
    return stamp;
}

struct Watch {
    std::mutex mutex;
    std::string path;
    FileStamp stamp;
    bool read = false;
    ProxySettings settings;
};

Watch& watch() {
    static Watch w;
    return w;
}

bool startsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

bool isHex(char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }

// One part of "user:password" as a URL carries it: letters, digits and the characters a URL
// allows there stay, "%" with two hex digits stays an escape, anything else is escaped.
std::string encodedCredential(const std::string& text) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        // A "%" with two hex digits after it is kept as an escape, not escaped again.
        const bool escape = c == '%' && i + 2 < text.size() && isHex(text[i + 1]) && isHex(text[i + 2]);
        const bool allowed = std::isalnum(c) || (c != 0 && std::strchr("-._~!$&'()*+,;=", c) != nullptr);
        if (allowed || escape) {
            out += static_cast<char>(c);
        } else {
            // Any other byte becomes "%" and two uppercase hex digits: "@" gives "%40".
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

// Members write a proxy's password as it is, "@", "/" or ":" included; libcurl refuses such an
// address, so the user name and password (up to the last "@") are escaped before it is used.
std::string withEncodedCredentials(const std::string& address) {
    const std::size_t scheme = address.find("://");
    const std::size_t from = scheme == std::string::npos ? 0 : scheme + 3;
    const std::size_t at = address.rfind('@');
    if (at == std::string::npos || at < from) return address;
    const std::string credentials = address.substr(from, at - from);
    // Only the first ":" separates user and password, so a password may hold ":" but a user name
    // may not.
    const std::size_t colon = credentials.find(':');
    std::string encoded = encodedCredential(credentials.substr(0, colon));
    if (colon != std::string::npos) encoded += ":" + encodedCredential(credentials.substr(colon + 1));
    return address.substr(0, from) + encoded + address.substr(at);
}

std::string environmentValue(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// An IP address with an optional "/bits" against another: the leading bits must agree.
bool addressMatches(int family, const std::string& host, const std::string& entry) {
    const std::size_t slash = entry.find('/');
    const std::string address = entry.substr(0, slash);
    unsigned char want[16], have[16];
    if (inet_pton(family, address.c_str(), want) != 1 || inet_pton(family, host.c_str(), have) != 1) return false;
    const int size = family == AF_INET ? 4 : 16;
    int bits = size * 8;
    if (slash != std::string::npos) {
        const std::string count = entry.substr(slash + 1);
        // The prefix must be one to three digits, else the entry matches nothing.
        if (count.empty() || count.size() > 3 || count.find_first_not_of("0123456789") != std::string::npos) return false;
        bits = std::stoi(count);
        if (bits > size * 8) return false;
    }
    for (int i = 0; i < size && bits > 0; ++i, bits -= 8) {
        // A partial byte keeps only its top bits: with "/12" the first byte is compared whole and
        // the second under 0xF0, and "/0" matches every address of the family.
        const unsigned mask = bits >= 8 ? 0xFFu : (0xFFu << (8 - bits)) & 0xFFu;
        if ((want[i] & mask) != (have[i] & mask)) return false;
    }
    return true;
}

std::string environmentProxy() {
    for (const char* name : {"https_proxy", "HTTPS_PROXY", "http_proxy", "all_proxy", "ALL_PROXY"}) {
        const char* value = std::getenv(name);
        // Only for display, with credentials removed; this order holds whatever the request's
        // scheme.
        if (value && *value) return std::string(name) + "=" + proxyWithoutCredentials(value);
    }
    return "";
}

}  // namespace

void watchProxySettings(const std::string& iniPath) {
    Watch& w = watch();
    std::lock_guard lock(w.mutex);
    w.path = iniPath;
    // Clearing read makes the next currentProxySettings call read the file even if its stamp
    // matches the cached one.
    w.read = false;
}

ProxySettings currentProxySettings() {
    Watch& w = watch();
    std::lock_guard lock(w.mutex);
    const FileStamp now = w.path.empty() ? FileStamp{} : stampOf(w.path);
    // With no watched file, the loaded config's values apply and nothing is cached.
    if (!now.exists) return {config().proxy, config().noProxy};
    if (!w.read || !(now == w.stamp)) {
        bool ok = false;
        const std::string text = readFileBytes(w.path, &ok);
        // A read failure keeps the cache and stamp as they were, so the next call tries again.
        if (!ok) return {config().proxy, config().noProxy};
        const Config c = parseConfig(text);
        w.settings = {c.proxy, c.noProxy};
        w.stamp = now;
        w.read = true;
    }
    return w.settings;
}

std::string proxyForTransport(const std::string& setting) {
    const std::string proxy = withEncodedCredentials(setting);
    // With socks5h the proxy resolves host names instead of the local resolver.
    if (startsWith(proxy, "socks5://")) return "socks5h://" + proxy.substr(9);
    if (startsWith(proxy, "http://") || startsWith(proxy, "https://") || startsWith(proxy, "socks5h://"))
        return proxy;
    throw Error("The proxy \"" + proxyWithoutCredentials(proxy) +
                "\" is not supported: use an http://, https:// or socks5h:// address");
}

std::string networkPathText() {
    const ProxySettings settings = currentProxySettings();
    if (!settings.proxy.empty()) {
        std::string text = withValues(
            startsWith(settings.proxy, "socks5")
                ? translated("NetworkPath", "Network: through the proxy %1 (host names resolved by the proxy)")
                : translated("NetworkPath", "Network: through the proxy %1"),
            {proxyWithoutCredentials(settings.proxy)});
        if (!settings.noProxy.empty())
            text = withValues(translated("NetworkPath", "%1, except %2"), {text, settings.noProxy});
        return text;
    }
    const std::string fromEnvironment = environmentProxy();
    if (!fromEnvironment.empty())
        return withValues(translated("NetworkPath", "Network: through the proxy of the environment (%1)"),
                          {fromEnvironment});
    return translated("NetworkPath", "Network: direct connections");
}

}  // namespace corvada

namespace corvada {

std::string proxyWithoutCredentials(const std::string& address) {
    const std::size_t scheme = address.find("://");
    const std::size_t from = scheme == std::string::npos ? 0 : scheme + 3;
    const std::size_t at = address.rfind('@');
    if (at == std::string::npos || at < from) return address;
    return address.substr(0, from) + address.substr(at + 1);
}

bool noProxyNames(const std::string& noProxy, const std::string& hostAsWritten) {
    std::string host = hostAsWritten;
    int family = 0;
    // A bracketed host is IPv6, a dotted IPv4 literal parses as one, and any other host is a name
    // whose trailing dot is dropped.
    if (host.size() > 1 && host.front() == '[' && host.back() == ']') {
        host = host.substr(1, host.size() - 2);
        family = AF_INET6;
    } else {
        unsigned char address[4];
        if (inet_pton(AF_INET, host.c_str(), address) == 1) family = AF_INET;
        else if (!host.empty() && host.back() == '.') host.pop_back();
    }
    if (host.empty()) return false;
    std::size_t at = 0;
    while (at < noProxy.size()) {
        const std::size_t start = noProxy.find_first_not_of(", \t", at);
        if (start == std::string::npos) break;
        std::size_t end = noProxy.find_first_of(", \t", start);
        if (end == std::string::npos) end = noProxy.size();
        std::string entry = noProxy.substr(start, end - start);
        at = end;
        if (entry == "*") return true;
        if (family != 0) {
            if (family == AF_INET6 && entry.size() > 1 && entry.front() == '[') {
                const std::size_t close = entry.find(']');
                // "[::1]/64" becomes "::1/64", keeping the prefix.
                if (close != std::string::npos) entry = entry.substr(1, close - 1) + entry.substr(close + 1);
            }
            if (addressMatches(family, host, entry)) return true;
            // Address hosts never match by name.
            continue;
        }
        // Leading and trailing dots are ignored, so ".example.com" means "example.com".
        if (entry.front() == '.') entry.erase(0, 1);
        if (!entry.empty() && entry.back() == '.') entry.pop_back();
        if (entry.empty() || entry.size() > host.size()) continue;
        const std::size_t tail = host.size() - entry.size();
        // The entry must be the whole host or follow a dot in it: "example.com" matches
        // "a.example.com" but not "badexample.com", in any letter case.
        if ((tail == 0 || host[tail - 1] == '.') && strcasecmp(host.c_str() + tail, entry.c_str()) == 0)
            return true;
    }
    return false;
}

std::string proxyOfRequest(const ProxySettings& settings, const RequestUrl& url) {
    // A configured proxy uses only its own noProxy list; the environment's is not consulted.
    if (!settings.proxy.empty()) return noProxyNames(settings.noProxy, url.host) ? "" : settings.proxy;
    std::string noProxy = environmentValue("no_proxy");
    // NO_PROXY is read only when no_proxy is unset or empty.
    if (noProxy.empty()) noProxy = environmentValue("NO_PROXY");
    if (noProxyNames(noProxy, url.host)) return "";
    // For https, https_proxy then HTTPS_PROXY; otherwise only http_proxy; then all_proxy and
    // ALL_PROXY, and "" means a direct connection.
    std::string proxy = environmentValue(url.scheme == "https" ? "https_proxy" : "http_proxy");
    if (proxy.empty() && url.scheme == "https") proxy = environmentValue("HTTPS_PROXY");
    if (proxy.empty()) proxy = environmentValue("all_proxy");
    if (proxy.empty()) proxy = environmentValue("ALL_PROXY");
    return proxy;
}

}  // namespace corvada
