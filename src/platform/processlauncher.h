#pragma once
#include <string>
#include <vector>

namespace corvada {

// Starts programs directly with an argument vector: no shell ever sees the arguments, so
// blanks, quotes and ";" in them are plain characters. A program name without "/" is looked
// up through PATH.

// Runs program with args, waits for its end and returns what it wrote to standard output
// (standard input is empty, standard error is discarded). The exit status is ignored; a
// program that cannot be started gives "" and, when asked, *started = false.
std::string runCapture(const std::string& program, const std::vector<std::string>& args,
                       bool* started = nullptr);

// Starts program with args (sharing this process's standard streams) and waits until it ends.
// Returns false when the program could not be started at all. *exitCode, when given, receives
// the exit status (-1 when the program was ended by a signal).
bool runAndWait(const std::string& program, const std::vector<std::string>& args,
                int* exitCode = nullptr);

// The same, but the calling thread's event loop keeps running while the program runs, so
// windows keep painting and timers fire; holding back the user's input meanwhile is the
// caller's business. Needs a QCoreApplication.
bool runAndWaitWithEvents(const std::string& program, const std::vector<std::string>& args,
                          int* exitCode = nullptr);

}  // namespace corvada
