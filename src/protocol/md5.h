#pragma once
#include <cstddef>
#include <memory>
#include <string>

namespace corvada::protocol {

// Lower-case hexadecimal MD5 of bytes: every check value the client and the service share.
// "" only when OpenSSL refuses MD5, which a check value then never matches.
std::string md5Hex(const std::string& bytes);

// MD5 over bytes fed in pieces, for files read in blocks.
class Md5Stream {
public:
    Md5Stream();
    ~Md5Stream();
    Md5Stream(const Md5Stream&) = delete;
    Md5Stream& operator=(const Md5Stream&) = delete;

    void add(const void* bytes, std::size_t count);
    // The digest of everything added; "" when any step failed. Ends the stream.
    [[nodiscard]] std::string hex();

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace corvada::protocol
