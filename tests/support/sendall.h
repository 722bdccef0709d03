#pragma once
// Sends every byte on a socket, whatever the kernel takes at a time; false once the peer is gone.
#include <cstddef>
#include <string>

namespace corvada::test {

bool sendAll(int fd, const char* data, std::size_t n);
inline bool sendAll(int fd, const std::string& bytes) { return sendAll(fd, bytes.data(), bytes.size()); }

}  // namespace corvada::test
