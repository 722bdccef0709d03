#include "storage/atomicfile.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace corvada {

namespace {

std::string folderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

constexpr char kSiblingMark[] = ".new-";

// A sibling name nobody else uses: the process and a counter, created with O_EXCL so a clash
// with a stranger's file is detected rather than followed.
std::string siblingName(const std::string& path, unsigned attempt) {
    static std::atomic<unsigned> counter{0};
    return path + kSiblingMark + std::to_string(getpid()) + "-" + std::to_string(counter++) + "-" +
           std::to_string(attempt);
}

bool writeAll(int fd, std::string_view bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) {
            errno = EIO;
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

Status failed(const std::string& path, int err) {
    return Status::failure("Cannot write file \"" + path + "\": " + std::strerror(err != 0 ? err : EIO));
}

// The rename is only durable once the folder's entry is on disk. File systems that cannot
// flush a folder say so with EINVAL; there is nothing more to do on them.
int syncFolder(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return errno;
    int err = 0;
    if (::fsync(fd) != 0 && errno != EINVAL) err = errno;
    ::close(fd);
    return err;
}

}  // namespace

Status replaceFileAtomically(const std::string& path, std::string_view bytes, unsigned newFileMode) {
    if (path.empty()) return failed(path, ENOENT);
    mode_t mode = static_cast<mode_t>(newFileMode & 0777);
    bool keepMode = false;
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) return failed(path, EISDIR);
        mode = st.st_mode & 07777;
        keepMode = true;
    }
    std::string sibling;
    int fd = -1;
    for (unsigned attempt = 0; fd < 0 && attempt < 100; ++attempt) {
        sibling = siblingName(path, attempt);
        fd = ::open(sibling.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, keepMode ? 0600 : mode);
        if (fd < 0 && errno != EEXIST) return failed(path, errno);
    }
    if (fd < 0) return failed(path, EEXIST);
    int err = 0;
    if (keepMode && ::fchmod(fd, mode) != 0) err = errno;
    if (err == 0 && !writeAll(fd, bytes)) err = errno;
    if (err == 0 && ::fsync(fd) != 0) err = errno;
    if (::close(fd) != 0 && err == 0) err = errno;
    if (err == 0 && std::rename(sibling.c_str(), path.c_str()) != 0) err = errno;
    if (err != 0) {
        ::unlink(sibling.c_str());
        return failed(path, err);
    }
    if (const int synced = syncFolder(folderOf(path)); synced != 0) return failed(path, synced);
    return Status::success();
}

bool isAbandonedSibling(const std::string& path) {
    const size_t slash = path.rfind('/');
    const size_t mark = path.rfind(kSiblingMark);
    if (mark == std::string::npos || (slash != std::string::npos && mark < slash) || mark == slash + 1)
        return false;
    const std::string tail = path.substr(mark + sizeof kSiblingMark - 1);
    // <pid>-<counter>-<attempt>, digits only
    int dashes = 0;
    for (char c : tail) {
        if (c == '-') ++dashes;
        else if (c < '0' || c > '9') return false;
    }
    if (dashes != 2 || tail.front() == '-' || tail.find("--") != std::string::npos || tail.back() == '-')
        return false;
    const long pid = std::strtol(tail.c_str(), nullptr, 10);
    if (pid <= 0 || pid == getpid()) return false;
    return ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

Status moveFileDurably(const std::string& from, const std::string& to) {
    // Its content reaches the disk before the new name points at it, however it was written: a
    // power cut right after the rename must not leave an empty or cut file under that name.
    const int fd = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return failed(to, errno);
    const int flushed = ::fsync(fd) != 0 ? errno : 0;
    ::close(fd);
    if (flushed != 0) return failed(to, flushed);
    if (std::rename(from.c_str(), to.c_str()) != 0) return failed(to, errno);
    if (const int synced = syncFolder(folderOf(to)); synced != 0) return failed(to, synced);
    return Status::success();
}

}  // namespace corvada
