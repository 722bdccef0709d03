/*
 * Maps a program folder to the forum folders under it, creates a forum folder with its two
 * sub-folders, lists the forum names present, and tells whether a folder holds a creator's two
 * credential files.
 */
#include "forums/forumfolder.h"

#include <dirent.h>

#include "storage/programfolder.h"
#include "storage/textfile.h"

namespace corvada {

std::string forumsFolder(const std::string& programFolder) {
    return ProgramFolder(programFolder).forums();
}

std::string forumFolder(const std::string& programFolder, const std::string& forumId) {
    return ProgramFolder(programFolder).forum(forumId).path();
}

void createForumFolder(const std::string& folder, const std::string& firstSubFolder,
                       const std::string& secondSubFolder) {
    // Sub-folder names are appended to folder as they are, so folder must end with its separator.
    if (folderExists(folder)) return;
    createFolder(folder);
    createFolder(folder + firstSubFolder);
    createFolder(folder + secondSubFolder);
}

std::vector<std::string> listForums(const std::string& programFolder) {
    std::vector<std::string> names;
    DIR* dir = opendir(forumsFolder(programFolder).c_str());
    // A missing or unreadable forums folder gives an empty list.
    if (!dir) return names;
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        // "." and "..", hidden entries and names with an extension all contain a point.
        if (name.find('.') == std::string::npos) names.push_back(name);
    }
    closedir(dir);
    return names;
}

bool isCreatorFolder(const std::string& folder) {
    const ForumFolder forum(folder);
    return fileExists(forum.editorCredentials()) && fileExists(forum.viewerCredentials());
}

}  // namespace corvada
