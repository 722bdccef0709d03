#pragma once
#include <string>

namespace corvada {

// Where the program keeps corvada.ini and data/ when CORVADA_HOME does not name a folder.
//
// A program folder beside the executable (a build tree, an unpacked archive) holds its own
// corvada.ini and is used as it is. An installed program (<prefix>/bin/corvada with the
// default configuration under <prefix>/share/corvada/) cannot write beside itself, so each
// user gets a private folder of their own holding both the configuration and the data: the
// [SECRETS] of corvada.ini seal the files under data/, so the two belong together.

// <prefix>/share/corvada/ for an executable in <prefix>/bin/, ending in "/".
std::string installedDefaultsFolder(const std::string& executableFolder);

// True when no corvada.ini lies beside the executable but the installed default one does
// under ../share/corvada/. Writability tells nothing here: root can write /usr/bin.
bool runsInstalled(const std::string& executableFolder);

// $XDG_DATA_HOME/corvada/ (only an absolute XDG_DATA_HOME counts), else
// ~/.local/share/corvada/, ending in "/"; "" when no home folder is known.
std::string userProgramFolder();

// Creates the user's folder with mode 0700 (missing parents too, also 0700) and tightens an
// existing one to 0700; then, when missing, writes corvada.ini from the installed default and
// data/newForum.rtf from the installed welcome document, its links pointing at the web site
// that configuration names. Existing files are never replaced. Returns "" or the problem.
[[nodiscard]] std::string prepareUserProgramFolder(const std::string& folder,
                                                   const std::string& defaultsFolder);

// The program folder of an executable in executableFolder: that folder itself, unless the
// program runs installed; then the user's folder, prepared on the way (a problem is written
// to standard error, and the missing configuration is then reported as usual).
std::string programHomeFor(const std::string& executableFolder);

// The configuration an executable in executableFolder reads, found without creating anything:
// the program folder's corvada.ini, or for an installed program whose user folder is not made
// yet, the installed default it would be made from.
std::string configurationFileFor(const std::string& executableFolder);

}  // namespace corvada
