#pragma once
#include <string>

namespace corvada {

// What a request needs to know about its address.
struct RequestUrl {
    std::string address;     // the whole address, normalised (redirects resolve against it)
    std::string url;         // the address as handed to libcurl, without user name and password
    std::string scheme;      // "http" or "https"
    std::string host;        // as written in the address ("[::1]" for IPv6)
    int port = 0;            // explicit or the scheme's default
    bool explicitPort = false;
    bool hasCredentials = false;
    std::string user;        // percent-decoded
    std::string password;    // percent-decoded

    // "host" or "host:port" as the Host header carries it.
    std::string hostHeader() const;
    // "host:port" as error texts name the peer.
    std::string peer() const;
};

// Parses an absolute http or https address; throws corvada::Error when it is not one.
RequestUrl parseRequestUrl(const std::string& address);

// Resolves a Location header value against the address that answered with it.
RequestUrl resolveRedirect(const RequestUrl& current, const std::string& location);

}  // namespace corvada
