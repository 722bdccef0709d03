#pragma once
#include <string>

namespace corvada {

// The folder of the running executable, ending in "/"; CORVADA_HOME, when set, names it instead.
std::string programFolder();

// Creates data, data/edits, data/forums, data/hashes one level at a time when missing.
void createWorkspace(const std::string& programFolder);

// The placeholder welcome document for data/newForum.rtf (site = product web site).
std::string placeholderWelcomeRtf(const std::string& site);

// Writes data/newForum.rtf with the placeholder when it is missing; an existing file is kept.
void ensureWelcomeDocument(const std::string& programFolder, const std::string& site);

}  // namespace corvada
