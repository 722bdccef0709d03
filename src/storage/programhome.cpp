/*
 * Decides where the program folder lies and prepares it on first use. A folder beside the
 * executable holding corvada.ini is used as it is; an installed program instead gets the user's
 * XDG data folder. prepareUserProgramFolder makes that folder 0700, then copies the installed
 * corvada.ini and welcome document into it, each only when missing. configurationFileFor finds the
 * configuration the same way but creates nothing.
 */
#include "storage/programhome.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include "storage/atomicfile.h"
#include "storage/config.h"
#include "storage/programfolder.h"
#include "storage/textfile.h"

namespace corvada {

namespace {

// An empty folder becomes "/", and a path already ending in "/" is returned unchanged.
std::string withSlash(std::string folder) {
    if (folder.empty() || folder.back() != '/') folder += '/';
    return folder;
}

std::string homeFolder() {
    const char* home = std::getenv("HOME");
    if (home && *home) return home;
    // Services and su -c may start a program without HOME; the password database still knows.
    std::string buffer(16384, '\0');
    passwd entry {};
    passwd* found = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found ||
        !found->pw_dir)
        return "";
    return found->pw_dir;
}

// Reads errno at once, so call it straight after the failing system call.
std::string systemError(const std::string& what, const std::string& path) {
    return what + " " + path + ": " + std::strerror(errno);
}

// Every missing folder on the way is made 0700, as the XDG base directory rules ask.
std::string makeFolders(const std::string& folder) {
    namespace fs = std::filesystem;
    fs::path sofar;
    // An absolute path's first part is "/", and the empty last part a trailing slash yields is
    // skipped. mkdir masks 0700 with the umask, and parents that already exist keep their own
    // modes.
    for (const fs::path& part : fs::path(folder)) {
        if (part.empty()) continue;
        sofar /= part;
        if (mkdir(sofar.c_str(), 0700) != 0 && errno != EEXIST)
            return systemError("cannot create the folder", sofar.string());
    }
    struct stat st {};
    // stat follows links, and EEXIST also accepts a plain file, hence the folder check.
    if (stat(folder.c_str(), &st) != 0) return systemError("cannot read", folder);
    if (!S_ISDIR(st.st_mode)) return folder + " is not a folder";
    // 07777 includes the setuid, setgid and sticky bits, so any of them set also triggers the
    // chmod.
    if ((st.st_mode & 07777) != 0700 && chmod(folder.c_str(), 0700) != 0)
        return systemError("cannot make private", folder);
    return "";
}

// Writes a new file readable by its owner only; an existing file is left as it is. The file
// appears whole or not at all, so an interrupted first start is simply done again.
std::string writeNewPrivateFile(const std::string& path, const std::string& bytes) {
    if (fileExists(path)) return "";
    const Status written = replaceFileAtomically(path, bytes, 0600);
    return written.ok() ? "" : written.error();
}

std::string replaceAll(std::string text, const std::string& from, const std::string& to) {
    // The search resumes past the inserted text, so a replacement that contains from is never
    // scanned again.
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

}  // namespace

std::string installedDefaultsFolder(const std::string& executableFolder) {
    namespace fs = std::filesystem;
    // "/usr/bin/" has the filename "" and the parent "/usr/bin", whose parent is the prefix.
    const fs::path prefix = fs::path(withSlash(executableFolder)).parent_path().parent_path();
    // The installed executable folder /usr/bin yields /usr/share/corvada/.
    return withSlash((prefix / "share" / "corvada").string());
}

bool runsInstalled(const std::string& executableFolder) {
    // An ini beside the executable always wins, even when an installed default exists too.
    return !fileExists(withSlash(executableFolder) + "corvada.ini") &&
           fileExists(installedDefaultsFolder(executableFolder) + "corvada.ini");
}

std::string userProgramFolder() {
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    // A relative XDG_DATA_HOME is ignored and the home folder used instead.
    if (dataHome && dataHome[0] == '/') return withSlash(dataHome) + "corvada/";
    const std::string home = homeFolder();
    if (home.empty()) return "";
    return withSlash(home) + ".local/share/corvada/";
}

std::string prepareUserProgramFolder(const std::string& folder, const std::string& defaultsFolder) {
    if (std::string problem = makeFolders(folder); !problem.empty()) return problem;

    const std::string ini = folder + "corvada.ini";
    // An unreadable installed default stops here, before the welcome document.
    if (!fileExists(ini)) {
        bool readable = false;
        const std::string defaults = readFileBytes(defaultsFolder + "corvada.ini", &readable);
        if (!readable) return "cannot read " + defaultsFolder + "corvada.ini";
        if (std::string problem = writeNewPrivateFile(ini, defaults); !problem.empty())
            return problem;
    }

    const ProgramFolder program(folder);
    const std::string welcome = program.welcomeDocument();
    if (fileExists(welcome)) return "";
    bool readable = false;
    const std::string tmpl = readFileBytes(defaultsFolder + "welcome.rtf", &readable);
    // Without the installed document the program writes its placeholder, which says so.
    if (!readable) return "";
    // data/ is made 0700 before the welcome document is written into it.
    if (std::string problem = makeFolders(withoutClosingSlash(program.data())); !problem.empty())
        return problem;
    // Trailing slashes are dropped, so "site/" becomes "site" and "@WEBSITE@/page" gets no doubled
    // slash.
    std::string site = readConfigFile(ini).webSite;
    while (!site.empty() && site.back() == '/') site.pop_back();
    return writeNewPrivateFile(welcome, replaceAll(tmpl, "@WEBSITE@", site));
}

std::string programHomeFor(const std::string& executableFolder) {
    if (!runsInstalled(executableFolder)) return executableFolder;
    const std::string folder = userProgramFolder();
    // With no known home, the executable folder is used as it is.
    if (folder.empty()) {
        std::cerr << "corvada: no home folder is known for this user\n";
        return executableFolder;
    }
    const std::string defaults = installedDefaultsFolder(executableFolder);
    if (std::string problem = prepareUserProgramFolder(folder, defaults); !problem.empty())
        std::cerr << "corvada: " << problem << "\n";
    return folder;
}

std::string configurationFileFor(const std::string& executableFolder) {
    if (!runsInstalled(executableFolder)) return withSlash(executableFolder) + "corvada.ini";
    const std::string folder = userProgramFolder();
    // Only an existing user ini counts; otherwise the installed default is named, and nothing is
    // created.
    if (!folder.empty() && fileExists(folder + "corvada.ini")) return folder + "corvada.ini";
    return installedDefaultsFolder(executableFolder) + "corvada.ini";
}

}  // namespace corvada
