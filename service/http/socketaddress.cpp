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

std::string clientText(const sockaddr* address) {
    char text[INET6_ADDRSTRLEN] = {};
    if (address && address->sa_family == AF_INET) {
        inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(address)->sin_addr, text,
                  sizeof text);
    } else if (address && address->sa_family == AF_INET6) {
        const in6_addr& in6 = reinterpret_cast<const sockaddr_in6*>(address)->sin6_addr;
        if (IN6_IS_ADDR_V4MAPPED(&in6))
            inet_ntop(AF_INET, in6.s6_addr + 12, text, sizeof text);
        else
            inet_ntop(AF_INET6, &in6, text, sizeof text);
    }
    return text;
}

}  // namespace corvada::service
