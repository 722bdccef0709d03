#pragma once
// A connected client's address, as the connection limits count it and as requests name it.
#include <sys/socket.h>

#include <string>

namespace corvada::service {

// The part of a socket address that names the client: its IP address bytes without the port.
std::string clientKey(const sockaddr* address);
// The client's address as text, an IPv4 address mapped into IPv6 written as IPv4.
std::string clientText(const sockaddr* address);

}  // namespace corvada::service
