// Stands in for the external RTF editor in tests. The file named by CORVADA_STANDIN_CONTROL
// says what to do with the one document it is started on. Its first line is an action and,
// optionally, how many milliseconds the editor stays open first:
//   "write" saves the bytes after the first line as the document;
//   "rtfeditor" does the same when the document it was given is RTF, and otherwise saves only
//     the text of those bytes without their formatting, as an RTF editor that opened the file
//     as plain text would;
//   "empty" saves nothing, leaving the document empty;
//   anything else (or no control file) leaves the document untouched.
// Every start is logged to the control file's path + ".log": the argument count, then each
// argument on its own line.
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>

namespace {

std::string slurp(const char* path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The letters of an RTF text outside its control words and braces (enough for the tests' documents).
std::string withoutFormatting(const std::string& rtf) {
    std::string text;
    for (size_t i = 0; i < rtf.size(); ++i) {
        if (rtf[i] == '{' || rtf[i] == '}' || rtf[i] == '\n') continue;
        if (rtf[i] != '\\') {
            text += rtf[i];
            continue;
        }
        while (i + 1 < rtf.size() && std::isalnum(static_cast<unsigned char>(rtf[i + 1]))) ++i;
        if (i + 1 < rtf.size() && rtf[i + 1] == ' ') ++i;
    }
    return text;
}

}  // namespace

int main(int argc, char** argv) {
    const char* control = std::getenv("CORVADA_STANDIN_CONTROL");
    if (!control) return 2;
    {
        std::ofstream log(std::string(control) + ".log", std::ios::app | std::ios::binary);
        log << (argc - 1) << "\n";
        for (int i = 1; i < argc; ++i) log << argv[i] << "\n";
    }
    const std::string script = slurp(control);
    if (argc != 2) return 3;
    const auto newline = script.find('\n');
    std::istringstream first(script.substr(0, newline));
    std::string action;
    int openMs = 0;
    first >> action >> openMs;
    if (openMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(openMs));
    const std::string payload = newline == std::string::npos ? "" : script.substr(newline + 1);
    if (action == "rtfeditor") {
        const bool wasRtf = slurp(argv[1]).rfind("{\\rtf", 0) == 0;
        std::ofstream doc(argv[1], std::ios::binary | std::ios::trunc);
        doc << (wasRtf ? payload : withoutFormatting(payload));
    } else if (action == "write" || action == "empty") {
        std::ofstream doc(argv[1], std::ios::binary | std::ios::trunc);
        if (action == "write") doc << payload;
    }
    return 0;
}
