// corvadactl: the command-line companion of Corvada. It seals and unseals with exactly the code
// the desktop client uses, prints this computer's identity, and computes and checks IPFS CIDs.
//
// It starts like a shell tool: --help, --version, cid and verify are answered here, with no
// library beyond the C++ runtime and libcrypto. Every other command needs Qt, the network or
// the rich-text engine; for those this program becomes corvadactl-full (exec, same process,
// same arguments, same exit status).
#include <cerrno>
#include <cstring>
#include <exception>
#include <string>
#include <unistd.h>
#include <vector>

#include "cli/cidcommands.h"
#include "cli/commandline.h"

#if !defined(CORVADACTL_FULL_FROM_BINDIR) || !defined(CORVADACTL_INSTALLED_BINDIR)
// The build names corvadactl-full relative to the installed corvadactl's folder, and that folder.
#error "CORVADACTL_FULL_FROM_BINDIR and CORVADACTL_INSTALLED_BINDIR are not defined"
#endif

namespace {

using namespace corvada::cli;

constexpr char kFullProgram[] = "corvadactl-full";

// This program's folder, ending in "/"; where that cannot be read (no /proc), the folder it is
// installed in, never the working folder: a program found there is nobody's to trust.
std::string ownFolder() {
    std::string buffer(4096, '\0');
    const ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
    const size_t slash = n > 0 ? buffer.rfind('/', static_cast<size_t>(n)) : std::string::npos;
    if (slash == std::string::npos) return CORVADACTL_INSTALLED_BINDIR "/";
    return buffer.substr(0, slash + 1);
}

// Beside this program in a build tree or an unpacked archive; in its libexec folder when installed.
std::string fullProgram(const std::string& folder) {
    const std::string beside = folder + kFullProgram;
    if (access(beside.c_str(), X_OK) == 0) return beside;
    return folder + CORVADACTL_FULL_FROM_BINDIR;
}

int runFullProgram(char** argv) {
    const std::string folder = ownFolder();
    const std::string program = fullProgram(folder);
    std::vector<char*> args{const_cast<char*>(program.c_str()), const_cast<char*>(kLaunchedFromOption),
                            const_cast<char*>(folder.c_str())};
    for (char** a = argv + 1; *a; ++a) args.push_back(*a);
    args.push_back(nullptr);
    execv(program.c_str(), args.data());
    return failure("cannot start " + program + ": " + std::strerror(errno));
}

int runQuickCommand(const std::vector<std::string>& args) {
    Command cmd;
    const std::string problem = parse(args, &cmd);
    if (!problem.empty()) return usageError(problem);
    const std::string usage = cmd.name == "cid" ? cidUsageProblem(cmd) : verifyUsageProblem(cmd);
    if (!usage.empty()) return usageError(usage);
    try {
        if (cmd.name == "cid") return cidCommand(cmd.operands[0], cmd.cidVersion == "1" ? 1 : 0);
        return verifyCommand(cmd.operands[0], cmd.operands[1]);
    } catch (const std::exception& e) {
        return failure(e.what());
    }
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (const std::optional<int> answered = answerWithoutCommand(args)) return *answered;
    if (args[0] == "cid" || args[0] == "verify") return runQuickCommand(args);
    return runFullProgram(argv);
}
