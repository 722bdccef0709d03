#pragma once
// SQLite databases whose every page is sealed on disk: a SQLite VFS over the system's own that
// encrypts each page with AES-256-GCM under a key derived from the local key. The nonce and tag
// take the last 28 bytes of each page (SQLite's reserved bytes), and the page number is the
// associated data, so a page moved to another place does not open. The main file, its rollback
// journal and its write-ahead log are sealed so; SQLite's temporary files (kept in memory
// where SQLite allows it) are encrypted under a key made for the one file and never stored.
// SQLite's own rules for surviving a crash stay as they are.
#include <memory>
#include <string>

#include "storage/localkey.h"

struct sqlite3;

namespace corvada {

// The page size of every sealed database and the reserved bytes each page gives up.
inline constexpr int kSealedPageSize = 4096;
inline constexpr int kSealedPageReserve = 12 + 16;

class SealedPages {
public:
    // Registers a VFS of its own name (not the default) whose files are sealed with a key
    // derived from key; nullptr when SQLite refuses it.
    static std::unique_ptr<SealedPages> create(const LocalKey& key);
    // Unregisters the VFS and wipes its key: every connection opened through it must be closed
    // before.
    ~SealedPages();
    SealedPages(const SealedPages&) = delete;
    SealedPages& operator=(const SealedPages&) = delete;

    // The name to pass to sqlite3_open_v2.
    const char* vfsName() const;

    struct Vfs;

private:
    explicit SealedPages(std::unique_ptr<Vfs> vfs);
    std::unique_ptr<Vfs> vfs_;
};

// Makes a connection just opened through a SealedPages VFS ready: the page size and reserved
// bytes for a new file (before anything is written) and temporary data in memory. Returns
// false with *error set when the file is not one of ours (another page layout) or cannot be
// read with this key.
[[nodiscard]] bool prepareSealedDatabase(sqlite3* db, std::string* error);

}  // namespace corvada
