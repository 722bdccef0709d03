#pragma once
// Which way requests leave this computer: straight to their hosts, through the proxy named by
// the standard environment variables (as libcurl reads them: http_proxy, https_proxy or
// HTTPS_PROXY, all_proxy or ALL_PROXY, no_proxy or NO_PROXY), or through the [NETWORK] Proxy
// setting. The setting is read again whenever corvada.ini changes, so a change applies to the
// next request without a restart.
#include <string>

namespace corvada {

struct ProxySettings {
    std::string proxy;    // "" = the environment decides
    std::string noProxy;  // hosts reached directly while proxy is set
};

// From now on the Proxy and NoProxy keys are taken from this corvada.ini as it is at each
// request (re-read when its modification time, size or identity changes); before, and when the
// file cannot be read, from config().
void watchProxySettings(const std::string& iniPath);

// The settings in force now.
ProxySettings currentProxySettings();

// The proxy address libcurl is to be given: "socks5://" becomes "socks5h://" so that host names
// are always resolved by the proxy, never on this computer. Throws corvada::Error for an
// address that is not http://, https:// or socks5h://.
std::string proxyForTransport(const std::string& proxy);

// One line for the About window, without any password the proxy address carries.
std::string networkPathText();

}  // namespace corvada
