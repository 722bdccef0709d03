#pragma once
#include <string>

#include "net/transport.h"

namespace corvada {

// The bytes of a multipart body before the file's bytes: every field as its own part (values
// as they are, not encoded), then the file part's header.
std::string multipartHead(const FieldList& fields, const std::string& fileFieldName,
                          const std::string& fileName, const std::string& boundary);

// The bytes after the file's bytes.
std::string multipartTail(const std::string& boundary);

// The last component of a path: the text after its last "\", "/" or ":".
std::string uploadFileName(const std::string& path);

}  // namespace corvada
