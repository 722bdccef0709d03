// An answer leaving through TLS: whole and in order whatever its body is held in, the head in
// the record of the body's first bytes, and every record full but the last.
#include <openssl/bio.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "rawclient.h"
#include "service/http/memoryfile.h"
#include "service/http/outgoinganswer.h"

namespace corvada::service::test {
namespace {

constexpr std::size_t kRecordBytes = 16 * 1024;

// Both ends of a TLS connection in this process, over a socket pair. The client's end reads
// from a buffer the test fills from the socket, so the records are seen whole on their way.
class TlsPair {
public:
    TlsPair() {
        static const TestCertificate certificate = selfSignedCertificate();
        if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0, fds_) != 0) return;
        serverContext_ = SSL_CTX_new(TLS_server_method());
        // As the service writes: partial writes, retried from wherever the bytes are now.
        SSL_CTX_set_mode(serverContext_,
                         SSL_MODE_ENABLE_PARTIAL_WRITE | SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER);
        SSL_CTX_set_num_tickets(serverContext_, 0);  // only the answer follows the handshake
        BIO* certs = BIO_new_mem_buf(certificate.certPem.data(),
                                     static_cast<int>(certificate.certPem.size()));
        X509* cert = PEM_read_bio_X509(certs, nullptr, nullptr, nullptr);
        BIO* keys = BIO_new_mem_buf(certificate.keyPem.data(),
                                    static_cast<int>(certificate.keyPem.size()));
        EVP_PKEY* key = PEM_read_bio_PrivateKey(keys, nullptr, nullptr, nullptr);
        SSL_CTX_use_certificate(serverContext_, cert);
        SSL_CTX_use_PrivateKey(serverContext_, key);
        X509_free(cert);
        EVP_PKEY_free(key);
        BIO_free(certs);
        BIO_free(keys);
        clientContext_ = SSL_CTX_new(TLS_client_method());
        server = SSL_new(serverContext_);
        SSL_set_fd(server, fds_[0]);
        SSL_set_accept_state(server);
        client_ = SSL_new(clientContext_);
        incoming_ = BIO_new(BIO_s_mem());
        BIO_set_mem_eof_return(incoming_, -1);  // empty means "wait", not the end
        SSL_set_bio(client_, incoming_, BIO_new_socket(fds_[1], BIO_NOCLOSE));
        SSL_set_connect_state(client_);
        bool serverDone = false, clientDone = false;
        for (int i = 0; i < 100 && !(serverDone && clientDone); ++i) {
            if (!clientDone) clientDone = SSL_do_handshake(client_) == 1;
            if (!serverDone) serverDone = SSL_do_handshake(server) == 1;
            pump();
        }
        ready_ = serverDone && clientDone;
        records.clear();
    }
    ~TlsPair() {
        if (server) SSL_free(server);
        if (client_) SSL_free(client_);
        if (serverContext_) SSL_CTX_free(serverContext_);
        if (clientContext_) SSL_CTX_free(clientContext_);
        for (int fd : fds_)
            if (fd >= 0) close(fd);
    }
    TlsPair(const TlsPair&) = delete;
    TlsPair& operator=(const TlsPair&) = delete;

    bool ready() const { return ready_; }

    // Moves whole records from the socket to the client's end, noting their lengths, and
    // reads what they decrypt to.
    void pump() {
        char buffer[64 * 1024];
        for (ssize_t n; (n = read(fds_[1], buffer, sizeof buffer)) > 0;)
            raw_.append(buffer, static_cast<std::size_t>(n));
        while (raw_.size() >= 5) {
            const std::size_t length = static_cast<unsigned char>(raw_[3]) * 256u +
                                       static_cast<unsigned char>(raw_[4]);
            if (raw_.size() < 5 + length) break;
            records.push_back(length);
            BIO_write(incoming_, raw_.data(), static_cast<int>(5 + length));
            raw_.erase(0, 5 + length);
        }
        if (!SSL_is_init_finished(client_)) return;
        for (int n; (n = SSL_read(client_, buffer, sizeof buffer)) > 0;)
            received.append(buffer, static_cast<std::size_t>(n));
    }

    SSL* server = nullptr;
    std::vector<std::size_t> records;  // lengths of the records seen since the handshake
    std::string received;              // the answer's bytes as the client read them

private:
    int fds_[2] = {-1, -1};
    SSL_CTX* serverContext_ = nullptr;
    SSL_CTX* clientContext_ = nullptr;
    SSL* client_ = nullptr;
    BIO* incoming_ = nullptr;
    std::string raw_;
    bool ready_ = false;
};

std::string bytesOf(std::size_t size, char seed) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(seed + i * 7 % 251);
    return bytes;
}

std::shared_ptr<const std::string> piece(std::size_t size, char seed) {
    return std::make_shared<const std::string>(bytesOf(size, seed));
}

// A file's bytes held only in memory: no descriptor to read them from.
struct MappedOnly : FileBody {
    explicit MappedOnly(std::string content) : bytes(std::move(content)) {
        size = bytes.size();
        mapped = bytes.data();
    }
    std::string bytes;
};

TEST(TlsAnswer, EveryBodyArrivesWholeInFullRecords) {
    const std::string head = "HTTP/1.1 200 OK\r\nContent-Length: ...\r\n\r\n";
    const std::string large = bytesOf(500000, 'a');
    struct Case {
        const char* name;
        Reply reply;
        std::string body;
    };
    std::vector<Case> cases;
    std::vector<std::shared_ptr<const FileBody>> files;  // held until every case is sent
    cases.push_back({"text", Reply::text("100"), "100"});
    cases.push_back({"no body", Reply(), ""});
    {
        // A cached index: a short header line, then chunks whose ends fall inside records.
        std::vector<std::shared_ptr<const std::string>> pieces = {
            piece(20, 'h'), piece(64000, 'b'), piece(0, 'e'), piece(64123, 'c'), piece(5, 'd'),
            piece(17000, 'f')};
        std::string body;
        for (const auto& p : pieces) body += *p;
        cases.push_back({"pieces", Reply::shared(pieces), body});
    }
    {
        auto file = memoryFile({std::string_view(large).substr(0, 200000),
                                std::string_view(large).substr(200000)});
        ASSERT_TRUE(file);
        EXPECT_NE(file->mapped, nullptr);
        cases.push_back({"memory file", Reply::fromFile(file, "x"), large});
    }
    // A file kept only as mapped bytes is sent from them, never read from a descriptor.
    cases.push_back({"mapped bytes", Reply::fromFile(std::make_shared<MappedOnly>(large), "x"),
                     large});
    {
        // A file that is not mapped is read from its descriptor.
        auto mapped = memoryFile({large});
        ASSERT_TRUE(mapped);
        auto unmapped = std::make_shared<FileBody>();
        unmapped->fd = mapped->fd;
        unmapped->size = mapped->size;
        cases.push_back({"unmapped file", Reply::fromFile(unmapped, "x"), large});
        files.push_back(mapped);
    }
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        TlsPair tls;
        ASSERT_TRUE(tls.ready());
        OutgoingAnswer answer;
        answer.begin(head, std::move(c.reply));
        OutgoingAnswer::Progress progress = OutgoingAnswer::Progress::Blocked;
        for (int round = 0; round < 10000 && progress == OutgoingAnswer::Progress::Blocked;
             ++round) {
            progress = answer.sendTo(tls.server);
            tls.pump();
        }
        ASSERT_EQ(progress, OutgoingAnswer::Progress::Done);
        EXPECT_TRUE(tls.received == head + c.body)
            << tls.received.size() << " bytes received of " << head.size() + c.body.size();
        const std::size_t total = head.size() + c.body.size();
        EXPECT_EQ(tls.records.size(), (total + kRecordBytes - 1) / kRecordBytes);
    }
}

}  // namespace
}  // namespace corvada::service::test
