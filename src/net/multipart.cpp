/*
 * Builds the multipart/form-data text around an uploaded file's bytes: a head with every field and
 * the file part's header, a tail closing the boundary, and the upload name taken from a path.
 */
#include "net/multipart.h"

#include "net/fieldlist.h"

namespace corvada {

std::string multipartHead(const FieldList& fields, const std::string& fileFieldName,
                          const std::string& fileName, const std::string& boundary) {
    std::string head;
    for (const std::string& entry : fields) {
        const Field field = splitField(entry);
        head += "--" + boundary + "\r\n";
        // An entry without "=" becomes a part with an empty name.
        head += "Content-Disposition: form-data; name=\"" + field.name + "\"\r\n\r\n";
        head += field.value + "\r\n";
    }
    head += "--" + boundary + "\r\n";
    head += "Content-Disposition: form-data; name=\"" + fileFieldName + "\"; filename=\"" +
            fileName + "\"\r\n";
    head += "Content-Type: application/octet-string\r\n\r\n";
    return head;
}

// The leading CRLF ends the file's bytes before the closing boundary.
std::string multipartTail(const std::string& boundary) { return "\r\n--" + boundary + "--\r\n"; }

std::string uploadFileName(const std::string& path) {
    const size_t cut = path.find_last_of("\\/:");
    // "C:\dir\a.txt" gives "a.txt", and a path ending in a separator gives "".
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

}  // namespace corvada
