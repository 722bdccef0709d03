#include "platform/processlauncher.h"

#include <cerrno>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace corvada {

namespace {

// More than any tool we start prints; the rest is read and dropped so the child never blocks.
constexpr size_t kMaxCapture = size_t(16) << 20;

std::vector<char*> argvOf(const std::string& program, const std::vector<std::string>& args) {
    std::vector<char*> argv;
    argv.reserve(args.size() + 2);
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    return argv;
}

int waitFor(pid_t pid) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class FileActions {
public:
    FileActions() { posix_spawn_file_actions_init(&actions_); }
    ~FileActions() { posix_spawn_file_actions_destroy(&actions_); }
    FileActions(const FileActions&) = delete;
    FileActions& operator=(const FileActions&) = delete;
    posix_spawn_file_actions_t* get() { return &actions_; }

private:
    posix_spawn_file_actions_t actions_;
};

// posix_spawnp reports a program that cannot be executed (missing, not executable) as an
// error result, so "could not be started" needs no extra channel.
bool spawn(pid_t* pid, const std::string& program, const std::vector<std::string>& args,
           posix_spawn_file_actions_t* actions) {
    if (program.empty()) return false;
    std::vector<char*> argv = argvOf(program, args);
    return posix_spawnp(pid, program.c_str(), actions, nullptr, argv.data(), environ) == 0;
}

}  // namespace

std::string runCapture(const std::string& program, const std::vector<std::string>& args,
                       bool* started) {
    if (started) *started = false;
    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0) return "";
    FileActions actions;
    posix_spawn_file_actions_addopen(actions.get(), STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(actions.get(), out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(actions.get(), STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const bool ok = spawn(&pid, program, args, actions.get());
    close(out[1]);
    std::string output;
    if (ok) {
        char buffer[4096];
        for (;;) {
            const ssize_t n = read(out[0], buffer, sizeof buffer);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            if (output.size() < kMaxCapture) output.append(buffer, static_cast<size_t>(n));
        }
        waitFor(pid);
    }
    close(out[0]);
    if (started) *started = ok;
    return output;
}

bool runAndWait(const std::string& program, const std::vector<std::string>& args, int* exitCode) {
    pid_t pid = 0;
    if (!spawn(&pid, program, args, nullptr)) return false;
    const int code = waitFor(pid);
    if (exitCode) *exitCode = code;
    return true;
}

}  // namespace corvada
