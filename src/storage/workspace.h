#pragma once
#include <string>

#include "storage/status.h"

namespace corvada {

// The folder of the running executable, ending in "/"; CORVADA_HOME, when set, names it instead.
// An installed program uses the user's own folder (see programhome.h).
std::string programFolder();

// Makes programFolder() and configurationFile() start from FOLDER instead of the running
// executable's own: for a helper program in another folder that works for a program there.
void setLauncherFolder(const std::string& folder);

// The corvada.ini the running program reads, found without creating the user's folder (for
// commands that only read settings).
std::string configurationFile();

// Makes everything under data/ private to the user, whatever the umask the program was started
// with: from now on new files and folders give others no access (the process's umask gains
// 077, and programs it starts, such as the editor, inherit it), and what an earlier start or
// another program left looser under data/ is tightened to folders 0700 and files without any
// group or other bits; the siblings a killed program left while replacing a file are removed.
// Links are not followed.
void protectWorkspace(const std::string& programFolder);

// The umask part of protectWorkspace alone.
void keepNewFilesPrivate();

// Creates data, data/edits, data/forums, data/hashes one level at a time when missing.
void createWorkspace(const std::string& programFolder);

// The placeholder welcome document for data/newForum.rtf (site = product web site).
std::string placeholderWelcomeRtf(const std::string& site);

// Writes data/newForum.rtf with the placeholder when it is missing; an existing file is kept.
Status ensureWelcomeDocument(const std::string& programFolder, const std::string& site);

}  // namespace corvada
