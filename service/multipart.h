#pragma once
// multipart/form-data bodies, as the pinning and add endpoints receive uploads. The parser
// takes bytes and never throws; it bounds the number of parts and the size of part heads.
#include <string>
#include <vector>

namespace corvada::service {

struct FormPart {
    std::string name, fileName, content;
    std::string contentType;  // the part's Content-Type in lower case, "" when absent
};

struct MultipartOrError {
    std::vector<FormPart> parts;
    std::string error;  // set when the body could not be read
};

inline constexpr std::size_t kMaxFormParts = 16;

// contentType is the request's whole Content-Type value (it names the boundary).
MultipartOrError parseMultipart(const std::string& contentType, const std::string& body);

}  // namespace corvada::service
