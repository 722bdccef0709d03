/*
 * Sends one HTTP answer, head then body, through a non-blocking socket, either as plain bytes or
 * over TLS, and resumes across calls from cursors kept in the object. begin resets every cursor
 * and picks the body's source: a file, or a list of shared string pieces, where a lone body string
 * becomes the only piece. The plain path sends a file with send and then sendfile, or gathers the
 * head and the pieces into sendmsg. The TLS path builds records of up to 16 KiB in nextRecord,
 * either copied into record_ or viewed straight in body memory, and hands them to SSL_write. begin
 * must come before any sendTo.
 */
#include "service/http/outgoinganswer.h"

#include <sys/sendfile.h>
#include <sys/socket.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace corvada::service {
namespace {

// Both codes are checked because they may be distinct values; errno must be read right after the
// failing call.
bool wouldBlock() { return errno == EAGAIN || errno == EWOULDBLOCK; }

}  // namespace

void OutgoingAnswer::begin(std::string head, Reply&& reply) {
    head_ = std::move(head);
    headSent_ = 0;
    file_ = std::move(reply.file);
    fileOffset_ = 0;
    pieces_.clear();
    piece_ = pieceOffset_ = 0;
    record_.clear();
    writing_ = {};
    writingSent_ = 0;
    // With a file, the shared pieces and the body string are left unused.
    if (file_) return;
    pieces_ = std::move(reply.sharedPieces);
    // An empty body with no pieces leaves pieces_ empty, so sendPieces sends the head alone.
    if (pieces_.empty() && !reply.body.empty())
        pieces_.push_back(std::make_shared<const std::string>(std::move(reply.body)));
}

OutgoingAnswer::Progress OutgoingAnswer::sendTo(int fd) {
    return file_ ? sendFile(fd) : sendPieces(fd);
}

OutgoingAnswer::Progress OutgoingAnswer::sendFile(int fd) {
    const auto size = static_cast<off_t>(file_->size);
    while (headSent_ < head_.size()) {
        // MSG_MORE is set while file bytes remain, so the kernel can hold the head and let it
        // leave with the file's first bytes; an empty file lets the head go at once.
        int more = fileOffset_ < size ? MSG_MORE : 0;
        ssize_t n = ::send(fd, head_.data() + headSent_, head_.size() - headSent_,
                           MSG_NOSIGNAL | more);
        if (n < 0) {
            if (errno == EINTR) continue;
            return wouldBlock() ? Progress::Blocked : Progress::Failed;
        }
        headSent_ += static_cast<std::size_t>(n);
    }
    while (fileOffset_ < size) {
        // Each call asks for at most 1 GiB; sendfile moves fileOffset_ itself through the pointer.
        std::size_t want = static_cast<std::size_t>(std::min<off_t>(size - fileOffset_, 1 << 30));
        ssize_t n = ::sendfile(fd, file_->fd, &fileOffset_, want);
        if (n < 0) {
            if (errno == EINTR) continue;
            return wouldBlock() ? Progress::Blocked : Progress::Failed;
        }
        // Without this return, a file that ends early would make the loop spin forever.
        if (n == 0) return Progress::Failed;  // the file is shorter than it said
    }
    return Progress::Done;
}

OutgoingAnswer::Progress OutgoingAnswer::sendPieces(int fd) {
    constexpr std::size_t kMaxSlices = 64;
    while (true) {
        // The slices are rebuilt each round because a partial write moves the cursors.
        iovec slices[kMaxSlices];
        std::size_t count = 0;
        if (headSent_ < head_.size())
            slices[count++] = {head_.data() + headSent_, head_.size() - headSent_};
        // The current piece starts at pieceOffset_ and later ones at zero; empty or finished
        // pieces give no slice; anything past 64 slices waits for a later round.
        for (std::size_t i = piece_, offset = pieceOffset_;
             i < pieces_.size() && count < kMaxSlices; ++i, offset = 0)
            if (pieces_[i]->size() > offset)
                slices[count++] = {const_cast<char*>(pieces_[i]->data()) + offset,
                                   pieces_[i]->size() - offset};
        if (count == 0) return Progress::Done;
        msghdr message{};
        message.msg_iov = slices;
        message.msg_iovlen = count;
        ssize_t n = ::sendmsg(fd, &message, MSG_NOSIGNAL);
        if (n < 0) {
            if (errno == EINTR) continue;
            return wouldBlock() ? Progress::Blocked : Progress::Failed;
        }
        auto sent = static_cast<std::size_t>(n);
        // With a 100-byte head of which 40 are sent and pieces of 30 and 50, a send of 100 takes
        // 60 from the head, finishes piece 0 with 30, and leaves pieceOffset_ at 10 in piece 1.
        std::size_t fromHead = std::min(sent, head_.size() - headSent_);
        headSent_ += fromHead;
        sent -= fromHead;
        while (sent > 0 && piece_ < pieces_.size()) {
            std::size_t left = pieces_[piece_]->size() - pieceOffset_;
            // A piece with nothing left (left == 0) is stepped over without using any sent bytes.
            if (sent < left) {
                pieceOffset_ += sent;
                sent = 0;
            } else {
                sent -= left;
                ++piece_;
                pieceOffset_ = 0;
            }
        }
    }
}

namespace {
// 16 KiB is the largest plaintext a single TLS record carries.
constexpr std::size_t kRecord = 16 * 1024;
}  // namespace

// Fills record_ with up to 16 KiB: the unsent head first, then file bytes read with pread at
// fileOffset_, which leaves the descriptor's own offset alone.
bool OutgoingAnswer::fillRecord() {
    record_.clear();
    std::size_t fromHead = std::min(kRecord, head_.size() - headSent_);
    record_.append(head_, headSent_, fromHead);
    headSent_ += fromHead;
    const auto size = static_cast<off_t>(file_->size);
    while (record_.size() < kRecord && fileOffset_ < size) {
        std::size_t want = std::min<std::size_t>(kRecord - record_.size(),
                                                 static_cast<std::size_t>(size - fileOffset_));
        std::size_t had = record_.size();
        record_.resize(had + want);
        ssize_t n = ::pread(file_->fd, record_.data() + had, want, fileOffset_);
        if (n <= 0 && errno == EINTR) {
            record_.resize(had);
            continue;
        }
        // A read of 0 bytes before the size is reached means the file is shorter than it said.
        if (n <= 0) return false;
        record_.resize(had + static_cast<std::size_t>(n));
        fileOffset_ += n;
    }
    // writing_ views record_, which stays unchanged until sendTo has written all of it.
    writing_ = record_;
    return true;
}

// Only reached with a mapped file or with pieces, since nextRecord sends unmapped files to
// fillRecord.
std::string_view OutgoingAnswer::bodyAhead() {
    if (file_)
        return {file_->mapped + fileOffset_, static_cast<std::size_t>(file_->size) -
                                                 static_cast<std::size_t>(fileOffset_)};
    // Skips finished and empty pieces; an empty view means the body is all taken.
    while (piece_ < pieces_.size() && pieceOffset_ == pieces_[piece_]->size()) {
        ++piece_;
        pieceOffset_ = 0;
    }
    if (piece_ == pieces_.size()) return {};
    return std::string_view(*pieces_[piece_]).substr(pieceOffset_);
}

// For pieces only the offset moves; bodyAhead steps to the next piece on its next call.
void OutgoingAnswer::bodyTaken(std::size_t bytes) {
    if (file_)
        fileOffset_ += static_cast<off_t>(bytes);
    else
        pieceOffset_ += bytes;
}

bool OutgoingAnswer::nextRecord() {
    writingSent_ = 0;
    if (file_ && !file_->mapped) return fillRecord();
    record_.clear();
    std::size_t fromHead = std::min(kRecord, head_.size() - headSent_);
    if (fromHead > 0) {
        // Room for the record at once, and no more for a short answer.
        std::size_t room = fromHead;
        if (file_) room += static_cast<std::size_t>(file_->size);
        for (std::size_t i = piece_; i < pieces_.size() && room < kRecord; ++i)
            room += pieces_[i]->size();
        record_.reserve(std::min(room, kRecord));
        record_.append(head_, headSent_, fromHead);
        headSent_ += fromHead;
    }
    while (record_.size() < kRecord) {
        std::string_view ahead = bodyAhead();
        if (ahead.empty()) break;
        // Bytes that fill a record, or end the body, need no copy.
        const bool last = file_ || piece_ + 1 == pieces_.size();
        // A 40 KiB piece goes out as views of 16, 16 and 8 KiB, none copied; a short piece that is
        // not the last is copied so that it shares a record with what follows.
        if (record_.empty() && (ahead.size() >= kRecord || last)) {
            writing_ = ahead.substr(0, kRecord);
            bodyTaken(writing_.size());
            return true;
        }
        std::size_t take = std::min(kRecord - record_.size(), ahead.size());
        record_.append(ahead.data(), take);
        bodyTaken(take);
    }
    // An empty record_ here means head and body are both sent, which sendTo reads as Done.
    writing_ = record_;
    return true;
}

OutgoingAnswer::Progress OutgoingAnswer::sendTo(ssl_st* tls) {
    while (true) {
        // A new record is taken only once the current one is fully written, because OpenSSL
        // expects a retried SSL_write to carry the same bytes.
        if (writingSent_ == writing_.size()) {
            if (!nextRecord()) return Progress::Failed;
            if (writing_.empty()) return Progress::Done;
        }
        ERR_clear_error();  // SSL_get_error below must see this write's errors alone
        int n = SSL_write(tls, writing_.data() + writingSent_,
                          static_cast<int>(writing_.size() - writingSent_));
        if (n <= 0) {
            int error = SSL_get_error(tls, n);
            // OpenSSL may need to read while it writes, so WANT_READ also means: wait and call
            // again.
            return error == SSL_ERROR_WANT_WRITE || error == SSL_ERROR_WANT_READ
                       ? Progress::Blocked
                       : Progress::Failed;
        }
        writingSent_ += static_cast<std::size_t>(n);
    }
}

}  // namespace corvada::service
