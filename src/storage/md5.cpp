/*
 * Computes the MD5 of a file's bytes as hex, reading 1024-byte blocks; an unopenable file, a read
 * error or an empty digest leaves *ok false, and a read error returns "".
 */
#include <cstdio>
#include <string>

#include "protocol/md5.h"
#include "storage/forumsecrets.h"

namespace corvada {

std::string md5FileHex(const std::string& path, bool* ok) {
    if (ok) *ok = false;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return "";
    protocol::Md5Stream stream;
    unsigned char block[1024];
    size_t got = 0;
    while ((got = std::fread(block, 1, sizeof block, f)) > 0) stream.add(block, got);
    const bool readFine = std::ferror(f) == 0;
    std::fclose(f);
    std::string hex = stream.hex();
    if (ok) *ok = readFine && !hex.empty();
    return readFine ? hex : std::string();
}

}  // namespace corvada
