#include "service/multipart.h"

#include <algorithm>
#include <cctype>
#include <string_view>

namespace corvada::service {
namespace {

constexpr std::size_t kMaxPartHeadBytes = 8192;

std::string lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// A quoted value as browsers and libcurl write a form's names and file names: a quote inside
// is sent as %22 and a backslash as it is (`C:\Users\me\post.rtf`), so the value ends at the
// next quote and no backslash escapes anything.
std::string unquoted(std::string_view inside) {
    std::string value;
    for (std::size_t at = 0; at < inside.size(); ++at) {
        if (inside.compare(at, 3, "%22") == 0) {
            value += '"';
            at += 2;
        } else {
            value += inside[at];
        }
    }
    return value;
}

// The value of parameter name (lower case) in a header value like `a; name="x"; b=y`. The
// parameters are walked in order and a quoted value is skipped whole, so text inside one
// parameter's quotes is never read as another parameter. The first parameter of that name
// wins; "" when there is none or the value is malformed.
std::string parameter(const std::string& headerValue, const std::string& name) {
    std::size_t at = headerValue.find(';');  // the media type or disposition comes first
    while (at != std::string::npos && at < headerValue.size()) {
        ++at;  // past ';'
        while (at < headerValue.size() && isBlank(headerValue[at])) ++at;
        const std::size_t nameStart = at;
        while (at < headerValue.size() && headerValue[at] != '=' && headerValue[at] != ';') ++at;
        std::string key = headerValue.substr(nameStart, at - nameStart);
        while (!key.empty() && isBlank(key.back())) key.pop_back();
        std::string value;
        if (at < headerValue.size() && headerValue[at] == '=') {
            ++at;
            while (at < headerValue.size() && isBlank(headerValue[at])) ++at;
            if (at < headerValue.size() && headerValue[at] == '"') {
                const std::size_t close = headerValue.find('"', at + 1);
                if (close == std::string::npos) return "";
                value = unquoted(std::string_view(headerValue).substr(at + 1, close - at - 1));
                at = close + 1;
                while (at < headerValue.size() && headerValue[at] != ';') ++at;
            } else {
                const std::size_t valueStart = at;
                while (at < headerValue.size() && headerValue[at] != ';') ++at;
                value = headerValue.substr(valueStart, at - valueStart);
                while (!value.empty() && isBlank(value.back())) value.pop_back();
            }
        }
        if (lower(key) == name) return value;
    }
    return "";
}

// Reads the head of one part (its header lines) into part; false when it is malformed.
bool readPartHead(const std::string& head, FormPart& part) {
    std::size_t start = 0;
    bool disposition = false;
    while (start < head.size()) {
        auto end = head.find("\r\n", start);
        if (end == std::string::npos) end = head.size();
        std::string line = head.substr(start, end - start);
        start = end + 2;
        auto colon = line.find(':');
        if (colon == std::string::npos) return false;
        const std::string field = lower(line.substr(0, colon));
        if (field == "content-type") {
            std::string type = lower(line.substr(colon + 1));
            type.erase(0, type.find_first_not_of(" \t"));
            part.contentType = type.substr(0, type.find_last_not_of(" \t") + 1);
        }
        if (field != "content-disposition") continue;
        std::string value = line.substr(colon + 1);
        std::string type = lower(value.substr(0, value.find(';')));
        type.erase(0, type.find_first_not_of(" \t"));
        type.erase(type.find_last_not_of(" \t") + 1);
        if (type != "form-data") return false;
        part.name = parameter(value, "name");
        part.fileName = parameter(value, "filename");
        disposition = true;
    }
    return disposition;
}

}  // namespace

MultipartOrError parseMultipart(const std::string& contentType, const std::string& body) {
    if (lower(contentType).rfind("multipart/form-data", 0) != 0)
        return {{}, "Expected a multipart/form-data body"};
    std::string boundary = parameter(contentType, "boundary");
    if (boundary.empty() || boundary.size() > 70) return {{}, "The multipart boundary is missing"};
    const std::string delimiter = "--" + boundary;
    const std::string separator = "\r\n" + delimiter;
    if (body.compare(0, delimiter.size(), delimiter) != 0)
        return {{}, "The body does not start with its boundary"};
    MultipartOrError result;
    std::size_t at = delimiter.size();
    for (;;) {
        if (body.compare(at, 2, "--") == 0) return result;  // closing delimiter
        if (body.compare(at, 2, "\r\n") != 0) return {{}, "Malformed multipart boundary line"};
        at += 2;
        auto headEnd = body.find("\r\n\r\n", at);
        if (headEnd == std::string::npos || headEnd - at > kMaxPartHeadBytes)
            return {{}, "Malformed multipart part head"};
        FormPart part;
        if (!readPartHead(body.substr(at, headEnd - at), part))
            return {{}, "A multipart part has no form-data disposition"};
        auto contentStart = headEnd + 4;
        // A delimiter is only one when "--" or a line end follows it.
        auto contentEnd = body.find(separator, contentStart);
        while (contentEnd != std::string::npos &&
               body.compare(contentEnd + separator.size(), 2, "--") != 0 &&
               body.compare(contentEnd + separator.size(), 2, "\r\n") != 0)
            contentEnd = body.find(separator, contentEnd + 1);
        if (contentEnd == std::string::npos) return {{}, "The multipart body is cut short"};
        if (result.parts.size() == kMaxFormParts) return {{}, "Too many multipart parts"};
        part.content = body.substr(contentStart, contentEnd - contentStart);
        result.parts.push_back(std::move(part));
        at = contentEnd + separator.size();
    }
}

}  // namespace corvada::service
