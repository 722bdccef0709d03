#pragma once
// Starting a program of the project under test as a child process with its standard error in a
// log file, so a test can read what it says (its address, why it stopped).
#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

namespace corvada::test {

// Starts args[0] with args; its standard error goes to log (emptied first). deathSignal is sent
// to it when the test process dies, so it never outlives the test. inChild, when given, runs in
// the child just before the program starts (resource limits). The child's pid, -1 when fork failed.
pid_t startLogged(std::vector<std::string> args, const std::string& log, int deathSignal,
                  const std::function<void()>& inChild = {});

}  // namespace corvada::test
