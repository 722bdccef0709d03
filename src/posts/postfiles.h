#pragma once
#include <string>
#include <utility>

namespace corvada {

// A draft may hold at most this many bytes to be published.
inline constexpr long long kMaxPostBytes = 500000;

// A CID names a file and ends an address, so only letters and digits are taken from an index.
bool isSafeCid(const std::string& cid);

// <forum folder>index.txt, <forum folder>passw.txt, <forum folder>downloaded/<cid>.rtf
std::string indexFilePath(const std::string& programFolder, const std::string& forumId);
std::string passphraseFilePath(const std::string& programFolder, const std::string& forumId);
std::string downloadedDocumentPath(const std::string& programFolder, const std::string& forumId,
                                   const std::string& cid);

// The record of a downloaded or published document: data/hashes/<md5 of its bytes>.txt holding
// "Title: <title>\nForum: <forum id>".
std::string hashFilePath(const std::string& programFolder, const std::string& contentHash);
std::string hashFileText(const std::string& title, const std::string& forumId);

// A scratch file that is deleted when the owner goes out of scope, on every way out.
class ScratchFile {
public:
    explicit ScratchFile(std::string path) : path_(std::move(path)) {}
    ~ScratchFile() { remove(); }
    ScratchFile(const ScratchFile&) = delete;
    ScratchFile& operator=(const ScratchFile&) = delete;

    const std::string& path() const { return path_; }
    void remove();

private:
    std::string path_;
};

}  // namespace corvada
