#pragma once
// The names of every file and folder of the workspace, in one place. Folder paths end in "/".
#include <string>

namespace corvada {

// A folder path without its closing "/": how messages name it, and how a call that must see a
// link there (not the folder it points to) is given it.
inline std::string withoutClosingSlash(std::string folder) {
    if (!folder.empty() && folder.back() == '/') folder.pop_back();
    return folder;
}

// One forum's folder: data/forums/<id>/. Callers pass ids that passed the letters-and-digits
// rule or that came from the forum list, so an id never leaves the forums folder.
class ForumFolder {
public:
    static constexpr const char* kEditsName = "edits";
    static constexpr const char* kDownloadedName = "downloaded";

    explicit ForumFolder(std::string path) : path_(std::move(path)) {}
    const std::string& path() const { return path_; }

    std::string passphraseFile() const { return path_ + "passw.txt"; }  // the sealed passphrase
    std::string indexFile() const { return path_ + "index.txt"; }       // the last index answer
    std::string seenPosts() const { return path_ + "seen.txt"; }        // what the member has read
    std::string lastRead() const { return path_ + "lastread.txt"; }     // the post read last
    std::string ownPosts() const { return path_ + "published.txt"; }    // the member's posts' ids
    // How many posts index.txt holds and its size and last post's digest, so a refresh need
    // not read the whole index to ask for the posts after them.
    std::string indexMark() const { return path_ + "indexmark.txt"; }
    std::string draftList() const { return path_ + "drafts.txt"; }      // draft titles
    std::string description() const { return path_ + "description.rtf"; }  // the service's copy
    std::string introduced() const { return path_ + "introduced.txt"; }  // the sample forum's box was shown
    std::string postsOrder() const { return path_ + "postsorder.txt"; }  // how its posts list is sorted
    std::string postsView() const { return path_ + "postsview.txt"; }    // conversations or the flat list
    std::string editorCredentials() const { return path_ + "editorCredentials.txt"; }
    std::string viewerCredentials() const { return path_ + "viewerCredentials.txt"; }
    std::string edits() const { return path_ + kEditsName + "/"; }      // draft documents
    std::string downloaded() const { return path_ + kDownloadedName + "/"; }
    std::string downloadedDocument(const std::string& cid) const {
        return downloaded() + cid + ".rtf";
    }

private:
    std::string path_;
};

// The program folder (ending in "/") and everything under it.
class ProgramFolder {
public:
    explicit ProgramFolder(std::string root) : root_(std::move(root)) {}
    const std::string& root() const { return root_; }

    std::string data() const { return root_ + "data/"; }
    std::string forums() const { return data() + "forums/"; }
    std::string hashes() const { return data() + "hashes/"; }
    // The scratch pad's documents and draft list (the list sits in the forums folder).
    std::string scratchEdits() const { return data() + "edits/"; }
    std::string scratchDraftList() const { return forums() + "drafts.txt"; }
    // The record of a downloaded or published document, named by the MD5 of its bytes.
    std::string hashFile(const std::string& contentHash) const {
        return hashes() + contentHash + ".txt";
    }
    std::string welcomeDocument() const { return data() + "newForum.rtf"; }
    std::string minimiseCounter() const { return root_ + "minimCount.txt"; }

    ForumFolder forum(const std::string& forumId) const {
        return ForumFolder(forums() + forumId + "/");
    }

private:
    std::string root_;
};

}  // namespace corvada
