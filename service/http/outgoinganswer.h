#pragma once
// An answer on its way out of a non-blocking socket: its head, then its body from the reply's
// file (sendfile, the head held back with MSG_MORE so both leave in the same segments) or from
// its pieces (gathered writes, never copied). Sends as much as the socket takes and says when
// to come back.
#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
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
    // The same over TLS: the answer is written in records of up to 16 KiB, each retried as it
    // stands after a Blocked. The head shares its record with the body's first bytes; the
    // body's further records are encrypted straight from its memory (a cached piece, a mapped
    // file) and copied only where a piece's end would leave a short record. A file that is not
    // mapped is read with pread.
    Progress sendTo(ssl_st* tls);

private:
    Progress sendFile(int fd);
    Progress sendPieces(int fd);
    bool nextRecord();  // false when a file turned out shorter than it said
    bool fillRecord();  // from a file that is not mapped; false as above
    std::string_view bodyAhead();  // the body's unsent bytes in memory, up to a piece's end
    void bodyTaken(std::size_t bytes);

    std::string head_;
    std::size_t headSent_ = 0;
    std::shared_ptr<const FileBody> file_;
    off_t fileOffset_ = 0;
    std::vector<std::shared_ptr<const std::string>> pieces_;
    std::size_t piece_ = 0, pieceOffset_ = 0;
    std::string record_;  // a TLS record put together from the head and the body
    std::string_view writing_;  // the record being written (record_'s or the body's bytes)
    std::size_t writingSent_ = 0;
};

}  // namespace corvada::service
