/*
 * Forks. In the child, it sets the death signal, runs the optional hook, sends standard error to
 * the log and executes args[0]; the parent gets the pid back at once.
 */
#include "support/childprocess.h"

#include <fcntl.h>
#include <sys/prctl.h>
#include <unistd.h>

namespace corvada::test {

pid_t startLogged(std::vector<std::string> args, const std::string& log, int deathSignal,
                  const std::function<void()>& inChild) {
    const pid_t child = fork();
    if (child != 0) return child;
    prctl(PR_SET_PDEATHSIG, deathSignal);
    if (inChild) inChild();
    const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (out >= 0) dup2(out, STDERR_FILENO);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    // The child exits with 127 only when execv returns, meaning the program could not start.
    _exit(127);
}

}  // namespace corvada::test
