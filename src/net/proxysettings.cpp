#include "net/proxysettings.h"

#include <sys/stat.h>

#include <cstdlib>
#include <mutex>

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

// Drops "user:password@" from an address shown to the member.
std::string withoutCredentials(const std::string& address) {
    const std::size_t scheme = address.find("://");
    const std::size_t from = scheme == std::string::npos ? 0 : scheme + 3;
    const std::size_t at = address.find('@', from);
    const std::size_t slash = address.find('/', from);
    if (at == std::string::npos || (slash != std::string::npos && slash < at)) return address;
    return address.substr(0, from) + address.substr(at + 1);
}

std::string environmentProxy() {
    for (const char* name : {"https_proxy", "HTTPS_PROXY", "http_proxy", "all_proxy", "ALL_PROXY"}) {
        const char* value = std::getenv(name);
        if (value && *value) return std::string(name) + "=" + withoutCredentials(value);
    }
    return "";
}

}  // namespace

void watchProxySettings(const std::string& iniPath) {
    Watch& w = watch();
    std::lock_guard lock(w.mutex);
    w.path = iniPath;
    w.read = false;
}

ProxySettings currentProxySettings() {
    Watch& w = watch();
    std::lock_guard lock(w.mutex);
    const FileStamp now = w.path.empty() ? FileStamp{} : stampOf(w.path);
    if (!now.exists) return {config().proxy, config().noProxy};
    if (!w.read || !(now == w.stamp)) {
        bool ok = false;
        const std::string text = readFileBytes(w.path, &ok);
        if (!ok) return {config().proxy, config().noProxy};
        const Config c = parseConfig(text);
        w.settings = {c.proxy, c.noProxy};
        w.stamp = now;
        w.read = true;
    }
    return w.settings;
}

std::string proxyForTransport(const std::string& proxy) {
    if (startsWith(proxy, "socks5://")) return "socks5h://" + proxy.substr(9);
    if (startsWith(proxy, "http://") || startsWith(proxy, "https://") || startsWith(proxy, "socks5h://"))
        return proxy;
    throw Error("The proxy \"" + withoutCredentials(proxy) +
                "\" is not supported: use an http://, https:// or socks5h:// address");
}

std::string networkPathText() {
    const ProxySettings settings = currentProxySettings();
    if (!settings.proxy.empty()) {
        std::string text = withValues(
            startsWith(settings.proxy, "socks5")
                ? translated("NetworkPath", "Network: through the proxy %1 (host names resolved by the proxy)")
                : translated("NetworkPath", "Network: through the proxy %1"),
            {withoutCredentials(settings.proxy)});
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
