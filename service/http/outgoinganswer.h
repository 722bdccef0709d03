#pragma once
// An answer on its way out of a non-blocking socket: its head, then its body from the reply's
// file (sendfile, the head held back with MSG_MORE so both leave in the same segments) or from
// its pieces (gathered writes, never copied). Sends as much as the socket takes and says when
// to come back.
#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "service/reply.h"

struct ssl_st;

namespace corvada::service {

class OutgoingAnswer {
public:
    // Takes the reply's body.
    void begin(std::string head, Reply&& reply);

    enum class Progress { Done, Blocked, Failed };
    // Blocked: the socket is full; call again when it is writable.
    Progress sendTo(int fd);
    // The same over TLS: the answer is written in records of up to 16 KiB (a file read with
    // pread into them), each retried as it stands after a Blocked.
    Progress sendTo(ssl_st* tls);

private:
    Progress sendFile(int fd);
    Progress sendPieces(int fd);
    bool fillRecord();  // false when a file turned out shorter than it said

    std::string head_;
    std::size_t headSent_ = 0;
    std::shared_ptr<const FileBody> file_;
    off_t fileOffset_ = 0;
    std::vector<std::shared_ptr<const std::string>> pieces_;
    std::size_t piece_ = 0, pieceOffset_ = 0;
    std::string record_;  // the TLS record being written, and how much of it is written
    std::size_t recordSent_ = 0;
};

}  // namespace corvada::service
