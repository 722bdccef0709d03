#pragma once
// What an endpoint answers, independent of the HTTP layer.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "service/pagesecurity.h"

namespace corvada::service {

// Content held in a file: the HTTP layer has the kernel send it straight from there.
struct FileBody {
    int fd = -1;  // owned by whoever made the FileBody; answers use their own duplicate
    std::uint64_t size = 0;
    // The same bytes mapped into memory for as long as the FileBody lives, where they could be:
    // a TLS answer encrypts straight from them instead of reading the file into a buffer.
    const char* mapped = nullptr;
};

struct Reply {
    int status = 200;
    std::string body;
    std::string contentType = "text/plain; charset=utf-8";
    // Reason of a refusal whose answer must stay empty (the client reads any text there as
    // data); sent as the X-Corvada-Refusal header so operators and tests can see it.
    std::string refusal;
    // A body held by a cache, in pieces sent one after the other, instead of body: the
    // answer shares them and never copies them.
    std::vector<std::shared_ptr<const std::string>> sharedPieces;
    // Or a body in a file, instead of both.
    std::shared_ptr<const FileBody> file;
    // Further header fields, sent as they are.
    std::vector<HeaderField> headers;

    static Reply text(std::string body, int status = 200) {
        Reply r;
        r.status = status;
        r.body = std::move(body);
        return r;
    }
    static Reply empty(std::string reason, int status = 200) {
        Reply r;
        r.status = status;
        r.refusal = std::move(reason);
        return r;
    }
    static Reply shared(std::vector<std::shared_ptr<const std::string>> pieces,
                        std::string contentType = "text/plain; charset=utf-8") {
        Reply r;
        r.sharedPieces = std::move(pieces);
        r.contentType = std::move(contentType);
        return r;
    }
    static Reply fromFile(std::shared_ptr<const FileBody> file, std::string contentType) {
        Reply r;
        r.file = std::move(file);
        r.contentType = std::move(contentType);
        return r;
    }
    static Reply html(std::string body, int status = 200) {
        Reply r = text(std::move(body), status);
        r.contentType = "text/html; charset=utf-8";
        r.headers = pageHeaders();
        return r;
    }
    // 303 See Other to a page of the service: the browser fetches it with GET, so reloading
    // the result never repeats the post that led there.
    static Reply redirect(const std::string& location) {
        Reply r = html("", 303);
        r.headers.emplace_back("Location", location);
        return r;
    }
    static Reply json(std::string body, int status = 200) {
        Reply r = text(std::move(body), status);
        r.contentType = "application/json";
        return r;
    }
};

}  // namespace corvada::service
