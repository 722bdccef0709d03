/*
 * Calls send until every byte is taken, moving past what each call accepted. MSG_NOSIGNAL makes a
 * gone peer return false instead of raising SIGPIPE.
 */
#include "support/sendall.h"

#include <sys/socket.h>
#include <sys/types.h>

namespace corvada::test {

bool sendAll(int fd, const char* data, std::size_t n) {
    while (n > 0) {
        const ssize_t sent = ::send(fd, data, n, MSG_NOSIGNAL);
        if (sent <= 0) return false;
        data += sent;
        n -= static_cast<std::size_t>(sent);
    }
    return true;
}

}  // namespace corvada::test
