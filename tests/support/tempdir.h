#pragma once
#include <map>
#include <string>

namespace corvada::test {

// A fresh folder under the system temporary folder, removed with everything in it on
// destruction. path() ends in "/".
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return path_; }
    std::string file(const std::string& relative) const { return path_ + relative; }

private:
    std::string path_;
};

// Whole-file helpers for assertions.
std::string slurp(const std::string& path);
void spit(const std::string& path, const std::string& bytes);
// Every regular file under folder (ending in "/") by its path relative to folder, with its bytes.
std::map<std::string, std::string> filesUnder(const std::string& folder);

}  // namespace corvada::test
