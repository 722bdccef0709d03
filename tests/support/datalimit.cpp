/*
 * Reads the current data segment size from /proc/self/status, then runs body in a forked child
 * whose RLIMIT_DATA is that size plus a margin, and turns how the child ended into text.
 */
#include "support/datalimit.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

namespace corvada::test {
namespace {

long dataSegmentKiB() {
    std::ifstream status("/proc/self/status");
    std::string key;
    long kib = 0;
    while (status >> key) {
        if (key == "VmData:") {
            status >> kib;
            return kib;
        }
        // The rest of a line whose first word is not VmData: is skipped, so its value is never
        // taken for a key.
        status.ignore(1 << 12, '\n');
    }
    return kib;
}

}  // namespace

std::string failureUnderDataLimit(long extraMiB, const std::function<bool()>& body) {
    const long used = dataSegmentKiB();
    if (used <= 0) return "the data segment's size cannot be read";
    // KiB in use plus extraMiB converted to KiB, times 1024 for bytes: 50000 KiB used and 20 MiB
    // extra give (50000 + 20480) × 1024 = 72171520 bytes.
    const rlim_t bytes = rlim_t(used + extraMiB * 1024) * 1024;
    const pid_t child = fork();
    if (child < 0) return "fork failed";
    if (child == 0) {
        const rlimit limit{bytes, bytes};
        if (setrlimit(RLIMIT_DATA, &limit) != 0) _exit(3);
        try {
            // Exit codes 0 to 3 carry true, false, an exception and a failed setrlimit back to the
            // parent; _exit skips the atexit handlers and stream buffers copied from the parent.
            _exit(body() ? 0 : 1);
        } catch (...) {
            _exit(2);
        }
    }
    int status = 0;
    if (waitpid(child, &status, 0) != child) return "waitpid failed";
    if (WIFSIGNALED(status)) return "died of signal " + std::to_string(WTERMSIG(status));
    switch (WEXITSTATUS(status)) {
    case 0: return "";
    case 1: return "returned false";
    case 2: return "threw (out of memory?)";
    default: return "could not set the limit";
    }
}

}  // namespace corvada::test
