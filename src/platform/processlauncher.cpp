#include "platform/processlauncher.h"

#include <QEventLoop>
#include <QProcess>
#include <QStringList>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace corvada {

namespace {

// More than any tool we start prints; the rest is read and dropped so the child never blocks.
constexpr size_t kMaxCapture = size_t(16) << 20;

// The files a program name may stand for, in PATH order. Worked out before fork so the child
// only calls async-signal-safe functions.
std::vector<std::string> candidatesFor(const std::string& program) {
    if (program.find('/') != std::string::npos) return {program};
    const char* path = std::getenv("PATH");
    const std::string dirs = path ? path : "/usr/local/bin:/usr/bin:/bin";
    std::vector<std::string> out;
    size_t pos = 0;
    while (pos <= dirs.size()) {
        size_t end = dirs.find(':', pos);
        if (end == std::string::npos) end = dirs.size();
        const std::string dir = end > pos ? dirs.substr(pos, end - pos) : ".";
        out.push_back(dir + "/" + program);
        pos = end + 1;
    }
    return out;
}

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

void closeBoth(int fds[2]) {
    close(fds[0]);
    close(fds[1]);
}

// Standard streams of the child: -1 keeps this process's stream, -2 means /dev/null.
struct ChildStreams {
    int in = -1;
    int out = -1;
    int err = -1;
};

void redirect(int target, int fd) {
    if (fd == -2) {
        const int null = open("/dev/null", target == STDIN_FILENO ? O_RDONLY : O_WRONLY);
        if (null >= 0) dup2(null, target);
    } else if (fd >= 0) {
        dup2(fd, target);
    }
}

// Forks and executes program. Returns the child's id, or -1 when it could not be started:
// a pipe closed on a successful exec tells the parent whether exec failed.
pid_t start(const std::string& program, const std::vector<std::string>& args, ChildStreams streams) {
    if (program.empty()) return -1;
    const std::vector<std::string> candidates = candidatesFor(program);
    std::vector<char*> argv = argvOf(program, args);
    int status[2];
    if (pipe2(status, O_CLOEXEC) != 0) return -1;
    const pid_t pid = fork();
    if (pid < 0) {
        closeBoth(status);
        return -1;
    }
    if (pid == 0) {
        redirect(STDIN_FILENO, streams.in);
        redirect(STDOUT_FILENO, streams.out);
        redirect(STDERR_FILENO, streams.err);
        int err = ENOENT;
        for (const auto& file : candidates) {
            execve(file.c_str(), argv.data(), environ);
            if (errno != ENOENT || err == ENOENT) err = errno;
        }
        (void)!write(status[1], &err, sizeof err);
        _exit(127);
    }
    close(status[1]);
    int childErr = 0;
    ssize_t n;
    while ((n = read(status[0], &childErr, sizeof childErr)) < 0 && errno == EINTR) {
    }
    close(status[0]);
    if (n > 0) {
        waitFor(pid);
        return -1;
    }
    return pid;
}

}  // namespace

std::string runCapture(const std::string& program, const std::vector<std::string>& args,
                       bool* started) {
    if (started) *started = false;
    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0) return "";
    const pid_t pid = start(program, args, {-2, out[1], -2});
    close(out[1]);
    std::string output;
    if (pid > 0) {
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
    if (started) *started = pid > 0;
    return output;
}

bool runAndWait(const std::string& program, const std::vector<std::string>& args, int* exitCode) {
    const pid_t pid = start(program, args, {});
    if (pid < 0) return false;
    const int code = waitFor(pid);
    if (exitCode) *exitCode = code;
    return true;
}

bool runAndWaitWithEvents(const std::string& program, const std::vector<std::string>& args,
                          int* exitCode) {
    QProcess process;
    // The editor shares this program's terminal, as runAndWait lets it.
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.setInputChannelMode(QProcess::ForwardedInputChannel);
    QStringList arguments;
    for (const std::string& a : args) arguments << QString::fromStdString(a);
    QEventLoop loop;
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    QObject::connect(&process, &QProcess::errorOccurred, &loop, [&loop](QProcess::ProcessError e) {
        if (e == QProcess::FailedToStart || e == QProcess::Crashed) loop.quit();
    });
    // Given a program and its arguments, QProcess starts it directly: no shell sees them.
    process.start(QString::fromStdString(program), arguments);
    if (!process.waitForStarted(-1)) return false;
    if (process.state() != QProcess::NotRunning) loop.exec();
    if (exitCode)
        *exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return true;
}

}  // namespace corvada
