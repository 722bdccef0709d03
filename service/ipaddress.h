#pragma once
// IP addresses as settings and clients name them.
#include <string>

namespace corvada::service {

// The address as inet_ntop writes it, or "" when text is not an IP address.
std::string canonicalAddress(const std::string& text);

}  // namespace corvada::service
