// Stands in for the external RTF editor in tests. The file named by CORVADA_STANDIN_CONTROL
// says what to do with the one document it is started on:
//   "write\n" followed by the bytes to save as the document,
//   "empty\n"  saves nothing, leaving the document empty,
//   anything else (or no control file) leaves the document untouched.
// Every start is logged to the control file's path + ".log": the argument count, then each
// argument on its own line.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

int main(int argc, char** argv) {
    const char* control = std::getenv("CORVADA_STANDIN_CONTROL");
    if (!control) return 2;
    {
        std::ofstream log(std::string(control) + ".log", std::ios::app | std::ios::binary);
        log << (argc - 1) << "\n";
        for (int i = 1; i < argc; ++i) log << argv[i] << "\n";
    }
    std::ifstream in(control, std::ios::binary);
    const std::string script((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (argc != 2) return 3;
    const auto newline = script.find('\n');
    const std::string action = script.substr(0, newline);
    if (action == "write" || action == "empty") {
        std::ofstream doc(argv[1], std::ios::binary | std::ios::trunc);
        if (action == "write") doc << script.substr(newline + 1);
    }
    return 0;
}
