#pragma once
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

}  // namespace corvada::test
