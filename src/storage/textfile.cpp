/*
 * Plain file helpers built on POSIX calls. readTextFile reads the whole file with readFileBytes
 * and normalises it with textFromBytes. writeTextFile hands the whole text to
 * replaceFileAtomically. makeTempFile creates files inside the per-user folder that scratchFolder
 * makes and checks. The rest are thin wrappers over stat, mkdir and unlink.
 */
#include "storage/textfile.h"

#include "storage/atomicfile.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>


namespace corvada {

namespace {

// Every byte from 0 to 32 counts as blank, so space, tab, line ends and all control characters;
// bytes above 127 never do, because the char is read unsigned.
bool isBlankOrControl(char c) { return static_cast<unsigned char>(c) <= 32; }

// A private scratch folder is only safe when it is ours and nobody else can enter it.
bool isPrivateFolderOfThisUser(const std::string& path) {
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0) return false;
    return S_ISDIR(st.st_mode) && st.st_uid == getuid() && (st.st_mode & 0777) == 0700;
}

}  // namespace

std::string trim(const std::string& text) {
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && isBlankOrControl(text[begin])) ++begin;
    while (end > begin && isBlankOrControl(text[end - 1])) --end;
    return text.substr(begin, end - begin);
}

std::string readTextFile(const std::string& path) { return textFromBytes(readFileBytes(path)); }

// CR, LF and CRLF each become one '\n', and byte 0x1A ends the text. For example, "a\r\nb\rc"
// builds "a\nb\nc\n", and trim then returns "a\nb\nc".
std::string textFromBytes(const std::string& bytes) {
    std::string result;
    result.reserve(bytes.size() + 1);
    size_t i = 0;
    const size_t n = bytes.size();
    bool inLine = false;
    while (i < n) {
        const char c = bytes[i];
        if (c == '\x1a') break;
        if (c == '\r' || c == '\n') {
            result += '\n';
            inLine = false;
            i += (c == '\r' && i + 1 < n && bytes[i + 1] == '\n') ? 2 : 1;
            continue;
        }
        result += c;
        inLine = true;
        ++i;
    }
    if (inLine) result += '\n';
    return trim(result);
}

Status writeTextFile(const std::string& path, const std::string& text) {
    return replaceFileAtomically(path, text);
}

std::string scratchFolder() {
    const char* tmp = std::getenv("TMPDIR");
    std::string base = (tmp && *tmp) ? tmp : "/tmp";
    while (base.size() > 1 && base.back() == '/') base.pop_back();
    const std::string folder = base + "/corvada-" + std::to_string(getuid());
    // An existing folder is accepted here and then checked below; lstat does not follow links, so
    // a symlink in its place fails the check.
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return "";
    if (!isPrivateFolderOfThisUser(folder)) return "";
    return folder + "/";
}

std::string makeTempFile(const std::string& prefix) {
    const std::string folder = scratchFolder();
    if (folder.empty()) return "";
    std::string pattern = folder + prefix + "XXXXXX";
    const int fd = mkstemp(pattern.data());  // creates the file 0600
    if (fd < 0) return "";
    close(fd);
    return pattern;
}

bool fileExists(const std::string& path) {
    struct stat st {};
    return !path.empty() && stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool folderExists(const std::string& path) {
    struct stat st {};
    return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool createFolder(const std::string& path) { return mkdir(path.c_str(), 0777) == 0; }

bool deleteFile(const std::string& path) {
    if (path.empty()) return true;
    if (unlink(path.c_str()) == 0) return true;
    // A file that is already gone counts as deleted.
    return errno == ENOENT;
}

long long fileSize(const std::string& path) {
    struct stat st {};
    // Returns -1 for an empty path or when stat fails, so callers can tell this apart from an
    // empty file.
    if (path.empty() || stat(path.c_str(), &st) != 0) return -1;
    return static_cast<long long>(st.st_size);
}

std::string readFileBytes(const std::string& path, bool* ok) {
    std::string bytes;
    if (ok) *ok = false;
    const int fd = path.empty() ? -1 : open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return bytes;
    // One allocation of the expected size; files that grow or lie about their size still work.
    struct stat st {};
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0)
        bytes.reserve(static_cast<size_t>(st.st_size) + 1);
    bool failed = false;
    char buffer[65536];
    for (;;) {
        // With at least 4096 bytes of reserved room left, read straight into the string's spare
        // capacity. Otherwise read into the stack buffer and append.
        const size_t room = bytes.capacity() - bytes.size();
        const bool direct = room >= 4096;
        if (direct) bytes.resize(bytes.capacity());
        char* into = direct ? &bytes[bytes.size() - room] : buffer;
        const ssize_t n = read(fd, into, direct ? room : sizeof buffer);
        // On EINTR, undo the resize before retrying so no unread bytes stay in the string.
        if (n < 0 && errno == EINTR) {
            if (direct) bytes.resize(bytes.size() - room);
            continue;
        }
        if (direct) bytes.resize(bytes.size() - room + static_cast<size_t>(n > 0 ? n : 0));
        if (n < 0) failed = true;
        // A return of 0 is end of file. On an error the loop also stops, *ok ends false, and the
        // bytes read so far are still returned.
        if (n <= 0) break;
        if (!direct) bytes.append(buffer, static_cast<size_t>(n));
    }
    close(fd);
    if (ok) *ok = !failed;
    return bytes;
}

}  // namespace corvada
