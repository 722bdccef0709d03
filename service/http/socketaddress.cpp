/*
 * Turns a socket address into a client key of raw IP bytes (4 for IPv4, 16 for IPv6, no port) and
 * into text. IPv4 and IPv4-mapped IPv6 addresses are written in dotted form by hand. A null
 * address or another family gives an empty string from both functions.
 */
#include "service/http/socketaddress.h"

#include <arpa/inet.h>
#include <netinet/in.h>

namespace corvada::service {

std::string clientKey(const sockaddr* address) {
    if (!address) return {};
    if (address->sa_family == AF_INET) {
        const auto* in = reinterpret_cast<const sockaddr_in*>(address);
        return std::string(reinterpret_cast<const char*>(&in->sin_addr), sizeof in->sin_addr);
    }
    if (address->sa_family == AF_INET6) {
        const auto* in6 = reinterpret_cast<const sockaddr_in6*>(address);
        return std::string(reinterpret_cast<const char*>(&in6->sin6_addr),
                           sizeof in6->sin6_addr);
    }
    return {};
}

namespace {

// Written here: inet_ntop formats an IPv4 address through sprintf, for every connection.
std::string dotted(const unsigned char* bytes) {
    char text[16];
    char* at = text;
    for (int i = 0; i < 4; ++i) {
        if (i > 0) *at++ = '.';
        const unsigned value = bytes[i];
        if (value >= 100) *at++ = static_cast<char>('0' + value / 100);
        // For 205 the digits come out as 2, then 205 / 10 % 10 = 0, then 5. For 7 only the last
        // digit is written.
        if (value >= 10) *at++ = static_cast<char>('0' + value / 10 % 10);
        *at++ = static_cast<char>('0' + value % 10);
    }
    return std::string(text, at);
}

}  // namespace

std::string clientText(const sockaddr* address) {
    if (address && address->sa_family == AF_INET)
        return dotted(reinterpret_cast<const unsigned char*>(
            &reinterpret_cast<const sockaddr_in*>(address)->sin_addr));
    char text[INET6_ADDRSTRLEN] = {};
    if (address && address->sa_family == AF_INET6) {
        const in6_addr& in6 = reinterpret_cast<const sockaddr_in6*>(address)->sin6_addr;
        // The last four of the sixteen bytes hold the IPv4 address.
        if (IN6_IS_ADDR_V4MAPPED(&in6)) return dotted(in6.s6_addr + 12);
        inet_ntop(AF_INET6, &in6, text, sizeof text);
    }
    return text;
}

}  // namespace corvada::service
