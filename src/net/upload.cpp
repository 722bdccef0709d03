/*
 * Sends a file as a multipart/form-data POST. The caller's header entries are copied onto the
 * request, then a fresh boundary sets Content-Type. The body is streamed from the open file
 * between a multipart head with the form fields and a tail. The File handle keeps the file open
 * through sendRequest and closes it on return or on any exception.
 */
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <sys/stat.h>

#include "net/httpclient.h"
#include "net/multipart.h"
#include "storage/error.h"

namespace corvada {

namespace {

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// The size comes from fstat on the already opened file, so it describes the same file that is
// sent; anything not a regular file is refused with EISDIR's text.
File openForUpload(const std::string& path, long long& size) {
    File file(std::fopen(path.c_str(), "rb"));
    if (!file) throw Error(std::strerror(errno));
    struct stat st {};
    if (fstat(fileno(file.get()), &st) != 0) throw Error(std::strerror(errno));
    if (!S_ISREG(st.st_mode)) throw Error(std::strerror(EISDIR));
    size = static_cast<long long>(st.st_size);
    return file;
}

}  // namespace

std::string uploadFile(const std::string& url, const HeaderList& headers, const FieldList& fields,
                       const std::string& fileFieldName, const std::string& filePath,
                       TransferControl* control) {
    HttpRequest request;
    request.control = control;
    request.method = "POST";
    request.url = url;
    for (const std::string& entry : headers) {
        const auto [name, value] = splitHeader(entry);
        setHeader(request.headers, name, value);
    }
    // The same boundary must appear in Content-Type and in the head and tail, or the parts cannot
    // be split.
    const std::string boundary = multipartBoundary();
    setHeader(request.headers, "Content-Type", "multipart/form-data; boundary=" + boundary);

    RequestBody body;
    File file = openForUpload(filePath, body.fileSize);
    body.file = file.get();
    body.head = multipartHead(fields, fileFieldName, uploadFileName(filePath), boundary);
    body.tail = multipartTail(boundary);
    // body lives on this stack frame, so the request points at it only until sendRequest returns.
    request.body = &body;
    return sendRequest(request).body;
}

}  // namespace corvada
