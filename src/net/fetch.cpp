/*
 * Downloads a URL into a file or into memory through sendRequest, and any final status other than
 * 200 becomes an Error with the status in its text. fetchToFile streams a 200 body into the file
 * through a sink. It reports transfer failures in its FetchResult instead of throwing, while a
 * cancel removes the file and is rethrown.
 */
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "net/httpclient.h"
#include "storage/error.h"

namespace corvada {

namespace {

std::string unexpectedStatus(long status) {
    return "Unexpected response status code: " + std::to_string(status);
}

// Downloads into out; only a final 200 counts and only its body is written.
void download(const std::string& url, std::FILE* out, TransferControl* control) {
    HttpRequest request;
    request.control = control;
    request.url = url;
    request.followRedirects = true;
    request.sink = [out](long status, std::string_view bytes) -> std::string {
        if (status != 200) return "";
        // A short write returns the errno text, which ends the request and comes back as its
        // Error.
        if (std::fwrite(bytes.data(), 1, bytes.size(), out) != bytes.size()) return std::strerror(errno);
        return "";
    };
    const HttpResult result = sendRequest(request);
    if (result.status != 200) throw Error(unexpectedStatus(result.status));
    // Bytes still buffered in the stream reach the file only here, so a failed flush counts as a
    // failed download.
    if (std::fflush(out) != 0) throw Error(std::strerror(errno));
}

}  // namespace

FetchResult fetchToFile(const std::string& prefix, const std::string& outputPath,
                        const std::string& suffix, TransferControl* control) {
    try {
        ensureTransportReady();
    } catch (const Error&) {
        // Not judged here: the request below fails with the same text and reports it.
    }
    std::FILE* out = std::fopen(outputPath.c_str(), "wb");
    if (!out) throw Error(std::strerror(errno));
    FetchResult result;
    try {
        download(prefix + suffix, out, control);
    } catch (const Error& e) {
        // The partial file stays on disk after a failure, and the close below still runs.
        result = {false, e.what()};
    } catch (const TransferCancelled&) {
        // A cancelled download leaves no part of the file behind.
        std::fclose(out);
        std::remove(outputPath.c_str());
        throw;
    }
    // A close error is reported only when the download itself succeeded, so the first failure's
    // text is kept.
    if (std::fclose(out) != 0 && !result.failed()) result = {false, std::strerror(errno)};
    return result;
}

std::string directGet(const std::string& url, bool followRedirects, TransferControl* control) {
    HttpRequest request;
    request.control = control;
    request.url = url;
    request.followRedirects = followRedirects;
    HttpResult result = sendRequest(request);
    // A redirect or any other status is not passed through: anything but 200 is an Error.
    if (result.status != 200) throw Error(unexpectedStatus(result.status));
    return std::move(result.body);
}

}  // namespace corvada
