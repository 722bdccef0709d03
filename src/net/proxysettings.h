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
// are always resolved by the proxy, never on this computer, and a user name and password written
// as they are (up to the last "@") are escaped as a URL needs them. Throws corvada::Error for an
// address that is not http://, https:// or socks5h://.
std::string proxyForTransport(const std::string& proxy);

// One line for the About window, without any password the proxy address carries.
std::string networkPathText();

// A proxy address as it may be shown: without "user:password@". A password may hold "@" (or
// "/") written as it is, so everything up to the last "@" goes.
std::string proxyWithoutCredentials(const std::string& address);

struct RequestUrl;

// The proxy address (as set, credentials included) that a request to url goes through under
// these settings, the way libcurl chooses it; "" when it goes straight to its host. With an
// empty Proxy setting the environment decides (the scheme's variable, then all_proxy, each
// unless no_proxy names the host).
std::string proxyOfRequest(const ProxySettings& settings, const RequestUrl& url);

// Whether host is one of those a no_proxy list names: "*" for all, a host name or domain (a
// leading "." is ignored) matched at a "." boundary, letter case ignored, or an IP address,
// alone or with "/bits".
bool noProxyNames(const std::string& noProxy, const std::string& host);

}  // namespace corvada
