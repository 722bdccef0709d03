#include "storage/workspace.h"

#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

#include "storage/atomicfile.h"
#include "storage/programfolder.h"
#include "storage/programhome.h"
#include "storage/textfile.h"

namespace corvada {

namespace {

std::string withTrailingSlash(std::string folder) {
    if (folder.empty() || folder.back() != '/') folder += '/';
    return folder;
}

std::string& launcherFolder() {
    static std::string folder;
    return folder;
}

std::string executableFolder() {
    if (!launcherFolder().empty()) return launcherFolder();
    std::string buffer(4096, '\0');
    const ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
    if (n <= 0) return "./";
    buffer.resize(static_cast<size_t>(n));
    const size_t slash = buffer.rfind('/');
    return slash == std::string::npos ? "./" : buffer.substr(0, slash + 1);
}

}  // namespace

void setLauncherFolder(const std::string& folder) { launcherFolder() = withTrailingSlash(folder); }

std::string programFolder() {
    const char* home = std::getenv("CORVADA_HOME");
    if (home && *home) return withTrailingSlash(home);
    return programHomeFor(executableFolder());
}

std::string configurationFile() {
    const char* home = std::getenv("CORVADA_HOME");
    if (home && *home) return withTrailingSlash(home) + "corvada.ini";
    return configurationFileFor(executableFolder());
}

void keepNewFilesPrivate() {
    const mode_t old = umask(077);
    umask(old | 077);
}

void protectWorkspace(const std::string& programFolder) {
    namespace fs = std::filesystem;
    keepNewFilesPrivate();
    // Without the slash a link named data is seen as a link, not as the folder it points to.
    const fs::path data = withoutClosingSlash(ProgramFolder(programFolder).data());
    std::error_code ec;
    if (!fs::is_directory(fs::symlink_status(data, ec))) return;
    auto tighten = [](const fs::path& path) {
        struct stat st {};
        if (lstat(path.c_str(), &st) != 0) return;
        // What a program killed while replacing a file left: never read, so it goes.
        if (S_ISREG(st.st_mode) && isAbandonedSibling(path.string())) {
            unlink(path.c_str());
            return;
        }
        if (S_ISDIR(st.st_mode) && (st.st_mode & 0777) != 0700) chmod(path.c_str(), 0700);
        if (S_ISREG(st.st_mode) && (st.st_mode & 077) != 0) chmod(path.c_str(), st.st_mode & 0700);
    };
    tighten(data);
    // Unreadable corners are skipped: whatever cannot be listed cannot be fixed here either.
    for (fs::recursive_directory_iterator it(data, fs::directory_options::skip_permission_denied, ec), end;
         !ec && it != end; it.increment(ec))
        tighten(it->path());
}

void createWorkspace(const std::string& programFolder) {
    // Parent first, one level at a time; a folder that cannot be made is left for the
    // operations that use it to report.
    const ProgramFolder folder(programFolder);
    for (const std::string& path :
         {folder.data(), folder.scratchEdits(), folder.forums(), folder.hashes()})
        if (!folderExists(path)) createFolder(path);
}

std::string placeholderWelcomeRtf(const std::string& site) {
    return std::string(
               R"({\rtf1\ansi\ansicpg1252\deff0\nouicompat\deflang1033{\fonttbl{\f0\fnil\fcharset0 Calibri;}})"
               "\n"
               R"({\colortbl ;\red0\green0\blue255;})"
               "\n"
               R"({\*\generator Riched20 10.0.19041}\viewkind4\uc1)"
               "\n"
               R"(\pard\sa200\sl276\slmult1\f0\fs22\lang9 This installation was only partial. )"
               R"(This is just a placeholder. Get the correct download from )"
               R"({{\field{\*\fldinst{HYPERLINK )") +
           site + R"( }}{\fldrslt{)" + site + R"(\ul0\cf0}}}}\f0\fs22  \par)" + "\n}";
}

Status ensureWelcomeDocument(const std::string& programFolder, const std::string& site) {
    const std::string path = ProgramFolder(programFolder).welcomeDocument();
    if (fileExists(path)) return Status::success();
    return writeTextFile(path, placeholderWelcomeRtf(site));
}

}  // namespace corvada
