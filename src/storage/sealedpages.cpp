#include "storage/sealedpages.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>
#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <vector>

namespace corvada {

namespace {

constexpr int kPage = kSealedPageSize;
constexpr int kNonce = 12;
constexpr int kTag = 16;
constexpr int kSealedBytes = kPage - kSealedPageReserve;  // what the cipher covers
// The write-ahead log: a 32-byte header, then frames of a 24-byte header and one page.
constexpr sqlite3_int64 kWalHeader = 32;
constexpr sqlite3_int64 kFrameHeader = 24;
constexpr sqlite3_int64 kFrame = kFrameHeader + kPage;

enum class Kind {
    Database,  // pages at multiples of the page size
    Journal,   // records: page number (4 bytes), page, check (4 bytes), after plain headers
    Wal,       // frames as above
    Temporary, // SQLite's scratch files: any offset, gone when closed
    Plain,     // a super-journal: file names only
};

using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

uint32_t bigEndian32(const unsigned char* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

}  // namespace

struct SealedPages::Vfs {
    sqlite3_vfs vfs{};
    sqlite3_vfs* base = nullptr;
    std::string name;
    unsigned char key[32]{};
    ~Vfs() { OPENSSL_cleanse(key, sizeof key); }
};

namespace {

struct SealedFile {
    sqlite3_file methods;  // first: SQLite sees this
    Kind kind;
    const unsigned char* key;  // the VFS's page key, or ephemeral below
    unsigned char ephemeral[32];
    EVP_CIPHER_CTX* gcm;
    EVP_CIPHER_CTX* ctr;
    unsigned char* scratch;  // one page
    sqlite3_file* real;      // the system VFS's file, right behind this struct
};

constexpr size_t kHeadSize = (sizeof(SealedFile) + 15) / 16 * 16;

SealedFile* sealed(sqlite3_file* file) { return reinterpret_cast<SealedFile*>(file); }

// --- Pages ---

bool sealPage(SealedFile* f, uint32_t pageNumber, const unsigned char* in, unsigned char* out) {
    unsigned char* nonce = out + kSealedBytes;
    unsigned char* tag = nonce + kNonce;
    if (RAND_bytes(nonce, kNonce) != 1) return false;
    unsigned char ad[4] = {static_cast<unsigned char>(pageNumber >> 24), static_cast<unsigned char>(pageNumber >> 16),
                           static_cast<unsigned char>(pageNumber >> 8), static_cast<unsigned char>(pageNumber)};
    int len = 0;
    return EVP_EncryptInit_ex(f->gcm, nullptr, nullptr, f->key, nonce) == 1 &&
           EVP_EncryptUpdate(f->gcm, nullptr, &len, ad, sizeof ad) == 1 &&
           EVP_EncryptUpdate(f->gcm, out, &len, in, kSealedBytes) == 1 &&
           EVP_EncryptFinal_ex(f->gcm, out + len, &len) == 1 &&
           EVP_CIPHER_CTX_ctrl(f->gcm, EVP_CTRL_GCM_GET_TAG, kTag, tag) == 1;
}

// Opens a sealed page in place; its reserved bytes read as zero, as SQLite wrote them.
bool openPage(SealedFile* f, uint32_t pageNumber, unsigned char* page) {
    unsigned char nonce[kNonce], tag[kTag];
    std::memcpy(nonce, page + kSealedBytes, kNonce);
    std::memcpy(tag, page + kSealedBytes + kNonce, kTag);
    unsigned char ad[4] = {static_cast<unsigned char>(pageNumber >> 24), static_cast<unsigned char>(pageNumber >> 16),
                           static_cast<unsigned char>(pageNumber >> 8), static_cast<unsigned char>(pageNumber)};
    int len = 0;
    const bool opened = EVP_DecryptInit_ex(f->gcm, nullptr, nullptr, f->key, nonce) == 1 &&
                        EVP_DecryptUpdate(f->gcm, nullptr, &len, ad, sizeof ad) == 1 &&
                        EVP_DecryptUpdate(f->gcm, page, &len, page, kSealedBytes) == 1 &&
                        EVP_CIPHER_CTX_ctrl(f->gcm, EVP_CTRL_GCM_SET_TAG, kTag, tag) == 1 &&
                        EVP_DecryptFinal_ex(f->gcm, page + len, &len) == 1;
    std::memset(page + kSealedBytes, 0, kSealedPageReserve);
    if (!opened) OPENSSL_cleanse(page, kSealedBytes);
    return opened;
}

// A temporary file: AES-256-CTR at the byte's offset under the file's own key.
bool xorTemporary(SealedFile* f, unsigned char* data, int amount, sqlite3_int64 offset) {
    unsigned char iv[16] = {};
    const uint64_t block = uint64_t(offset) / 16;
    for (int i = 0; i < 8; ++i) iv[15 - i] = static_cast<unsigned char>(block >> (8 * i));
    unsigned char skip[16];
    int len = 0;
    if (EVP_EncryptInit_ex(f->ctr, nullptr, nullptr, f->ephemeral, iv) != 1) return false;
    if (offset % 16 && EVP_EncryptUpdate(f->ctr, skip, &len, skip, int(offset % 16)) != 1) return false;
    return EVP_EncryptUpdate(f->ctr, data, &len, data, amount) == 1;
}

// Reads raw bytes; *shortRead tells whether the file ended before them (the rest is zero).
int readRaw(SealedFile* f, void* buffer, int amount, sqlite3_int64 offset, bool* shortRead) {
    const int rc = f->real->pMethods->xRead(f->real, buffer, amount, offset);
    if (rc == SQLITE_IOERR_SHORT_READ) {
        *shortRead = true;
        return SQLITE_OK;
    }
    return rc;
}

// The page number a journal record or log frame stores for the page at offset.
int pageNumberAt(SealedFile* f, sqlite3_int64 at, uint32_t* pageNumber) {
    unsigned char bytes[4];
    bool shortRead = false;
    const int rc = readRaw(f, bytes, 4, at, &shortRead);
    if (rc != SQLITE_OK) return rc;
    *pageNumber = shortRead ? 0 : bigEndian32(bytes);
    return SQLITE_OK;
}

// Reads the sealed page stored at pageOffset for page pageNumber and opens it into scratch.
// A page the file holds only in part reads as zeros. `tornIsEnd`: a page that does not open
// reads as zeros too (the end of a log or journal cut by a crash, which SQLite's own check of
// the record then tells); otherwise it is refused.
int readPage(SealedFile* f, sqlite3_int64 pageOffset, uint32_t pageNumber, bool tornIsEnd, bool* shortRead) {
    bool cut = false;
    int rc = readRaw(f, f->scratch, kPage, pageOffset, &cut);
    if (rc != SQLITE_OK) return rc;
    if (cut) {
        *shortRead = true;
        std::memset(f->scratch, 0, kPage);
        return SQLITE_OK;
    }
    if (!openPage(f, pageNumber, f->scratch)) {
        if (!tornIsEnd) return SQLITE_IOERR_DATA;
        std::memset(f->scratch, 0, kPage);
    }
    return SQLITE_OK;
}

// Where a byte of a log falls: the log header, a frame header (plain) or a frame's page.
struct WalPlace {
    bool page;
    sqlite3_int64 start, end;  // of the piece holding the byte
};

WalPlace walPlace(sqlite3_int64 at) {
    if (at < kWalHeader) return {false, 0, kWalHeader};
    const sqlite3_int64 frame = kWalHeader + (at - kWalHeader) / kFrame * kFrame;
    if (at < frame + kFrameHeader) return {false, frame, frame + kFrameHeader};
    return {true, frame + kFrameHeader, frame + kFrame};
}

int xRead(sqlite3_file* file, void* buffer, int amount, sqlite3_int64 offset) {
    SealedFile* f = sealed(file);
    auto* out = static_cast<unsigned char*>(buffer);
    bool shortRead = false;
    switch (f->kind) {
    case Kind::Plain:
        return f->real->pMethods->xRead(f->real, buffer, amount, offset);
    case Kind::Temporary: {
        const int rc = f->real->pMethods->xRead(f->real, buffer, amount, offset);
        if (rc != SQLITE_OK && rc != SQLITE_IOERR_SHORT_READ) return rc;
        sqlite3_int64 size = 0;
        if (f->real->pMethods->xFileSize(f->real, &size) != SQLITE_OK) return SQLITE_IOERR_READ;
        const int present = int(std::clamp<sqlite3_int64>(size - offset, 0, amount));
        if (!xorTemporary(f, out, present, offset)) return SQLITE_IOERR_READ;
        return rc;
    }
    case Kind::Database:
        for (sqlite3_int64 at = offset; at < offset + amount;) {
            const sqlite3_int64 page = at / kPage;
            const int rc = readPage(f, page * kPage, uint32_t(page + 1), false, &shortRead);
            if (rc != SQLITE_OK) return rc;
            const sqlite3_int64 end = std::min<sqlite3_int64>((page + 1) * kPage, offset + amount);
            std::memcpy(out + (at - offset), f->scratch + (at - page * kPage), size_t(end - at));
            at = end;
        }
        break;
    case Kind::Journal:
        // SQLite reads a record's page whole and everything else in small pieces.
        if (amount == kPage) {
            uint32_t pageNumber = 0;
            if (const int rc = pageNumberAt(f, offset - 4, &pageNumber); rc != SQLITE_OK) return rc;
            if (const int rc = readPage(f, offset, pageNumber, true, &shortRead); rc != SQLITE_OK) return rc;
            std::memcpy(out, f->scratch, kPage);
        } else {
            if (const int rc = readRaw(f, out, amount, offset, &shortRead); rc != SQLITE_OK) return rc;
        }
        break;
    case Kind::Wal:
        for (sqlite3_int64 at = offset; at < offset + amount;) {
            const WalPlace place = walPlace(at);
            const sqlite3_int64 end = std::min(place.end, offset + amount);
            if (!place.page) {
                if (const int rc = readRaw(f, out + (at - offset), int(end - at), at, &shortRead); rc != SQLITE_OK)
                    return rc;
            } else {
                uint32_t pageNumber = 0;
                if (const int rc = pageNumberAt(f, place.start - kFrameHeader, &pageNumber); rc != SQLITE_OK) return rc;
                // A read of the whole frame is SQLite looking the log over after a crash: a frame
                // that does not open ends the log there, as a torn frame does for a plain file.
                const bool wholeFrame = offset <= place.start - kFrameHeader && offset + amount >= place.end;
                if (const int rc = readPage(f, place.start, pageNumber, wholeFrame, &shortRead); rc != SQLITE_OK)
                    return rc;
                std::memcpy(out + (at - offset), f->scratch + (at - place.start), size_t(end - at));
            }
            at = end;
        }
        break;
    }
    return shortRead ? SQLITE_IOERR_SHORT_READ : SQLITE_OK;
}

// A database's first page must leave room for the seal: a file made without the reserved bytes
// would lose its last bytes of every page to it.
bool leavesRoomForTheSeal(const unsigned char* firstPage) { return firstPage[20] >= kSealedPageReserve; }

int writePage(SealedFile* f, const unsigned char* page, uint32_t pageNumber, sqlite3_int64 offset) {
    if (pageNumber == 1 && !leavesRoomForTheSeal(page)) return SQLITE_IOERR_WRITE;
    if (!sealPage(f, pageNumber, page, f->scratch)) return SQLITE_IOERR_WRITE;
    return f->real->pMethods->xWrite(f->real, f->scratch, kPage, offset);
}

int xWrite(sqlite3_file* file, const void* buffer, int amount, sqlite3_int64 offset) {
    SealedFile* f = sealed(file);
    const auto* in = static_cast<const unsigned char*>(buffer);
    switch (f->kind) {
    case Kind::Plain:
        return f->real->pMethods->xWrite(f->real, buffer, amount, offset);
    case Kind::Temporary: {
        std::vector<unsigned char> copy(in, in + amount);
        if (!xorTemporary(f, copy.data(), amount, offset)) return SQLITE_IOERR_WRITE;
        return f->real->pMethods->xWrite(f->real, copy.data(), amount, offset);
    }
    case Kind::Database:
        // Never a part of a page: that would have to be stored in the clear.
        if (offset % kPage != 0 || amount % kPage != 0) return SQLITE_IOERR_WRITE;
        for (int done = 0; done < amount; done += kPage) {
            const sqlite3_int64 at = offset + done;
            if (const int rc = writePage(f, in + done, uint32_t(at / kPage + 1), at); rc != SQLITE_OK) return rc;
        }
        return SQLITE_OK;
    case Kind::Journal: {
        // Headers (512 bytes at most, never a whole page with these page and sector sizes),
        // page numbers and checks go as they are; a page follows its page number.
        if (amount != kPage) return f->real->pMethods->xWrite(f->real, buffer, amount, offset);
        uint32_t pageNumber = 0;
        if (const int rc = pageNumberAt(f, offset - 4, &pageNumber); rc != SQLITE_OK) return rc;
        return writePage(f, in, pageNumber, offset);
    }
    case Kind::Wal: {
        const WalPlace place = walPlace(offset);
        if (!place.page) {
            // A header never runs into a page.
            if (offset + amount > place.end) return SQLITE_IOERR_WRITE;
            return f->real->pMethods->xWrite(f->real, buffer, amount, offset);
        }
        if (offset != place.start || amount != kPage) return SQLITE_IOERR_WRITE;
        uint32_t pageNumber = 0;
        if (const int rc = pageNumberAt(f, place.start - kFrameHeader, &pageNumber); rc != SQLITE_OK) return rc;
        return writePage(f, in, pageNumber, offset);
    }
    }
    return SQLITE_IOERR_WRITE;
}

int xClose(sqlite3_file* file) {
    SealedFile* f = sealed(file);
    const int rc = f->real->pMethods ? f->real->pMethods->xClose(f->real) : SQLITE_OK;
    EVP_CIPHER_CTX_free(f->gcm);
    EVP_CIPHER_CTX_free(f->ctr);
    if (f->scratch) OPENSSL_cleanse(f->scratch, kPage);
    sqlite3_free(f->scratch);
    OPENSSL_cleanse(f->ephemeral, sizeof f->ephemeral);
    return rc;
}

sqlite3_file* real(sqlite3_file* file) { return sealed(file)->real; }

int xTruncate(sqlite3_file* file, sqlite3_int64 size) { return real(file)->pMethods->xTruncate(real(file), size); }
int xSync(sqlite3_file* file, int flags) { return real(file)->pMethods->xSync(real(file), flags); }
int xFileSize(sqlite3_file* file, sqlite3_int64* size) { return real(file)->pMethods->xFileSize(real(file), size); }
int xLock(sqlite3_file* file, int level) { return real(file)->pMethods->xLock(real(file), level); }
int xUnlock(sqlite3_file* file, int level) { return real(file)->pMethods->xUnlock(real(file), level); }
int xCheckReservedLock(sqlite3_file* file, int* out) {
    return real(file)->pMethods->xCheckReservedLock(real(file), out);
}
int xFileControl(sqlite3_file* file, int op, void* arg) {
    // Memory-mapped reads would hand SQLite the sealed bytes.
    if (op == SQLITE_FCNTL_MMAP_SIZE) {
        *static_cast<sqlite3_int64*>(arg) = 0;
        return SQLITE_OK;
    }
    return real(file)->pMethods->xFileControl(real(file), op, arg);
}
// The journal's headers then take 512 bytes, never a whole page (see xWrite).
int xSectorSize(sqlite3_file*) { return 512; }
int xDeviceCharacteristics(sqlite3_file* file) {
    return real(file)->pMethods->xDeviceCharacteristics(real(file)) | SQLITE_IOCAP_POWERSAFE_OVERWRITE;
}
int xShmMap(sqlite3_file* file, int region, int size, int extend, void volatile** out) {
    return real(file)->pMethods->xShmMap(real(file), region, size, extend, out);
}
int xShmLock(sqlite3_file* file, int offset, int n, int flags) {
    return real(file)->pMethods->xShmLock(real(file), offset, n, flags);
}
void xShmBarrier(sqlite3_file* file) { real(file)->pMethods->xShmBarrier(real(file)); }
int xShmUnmap(sqlite3_file* file, int deleteFlag) { return real(file)->pMethods->xShmUnmap(real(file), deleteFlag); }
int xFetch(sqlite3_file*, sqlite3_int64, int, void** out) {
    *out = nullptr;
    return SQLITE_OK;
}
int xUnfetch(sqlite3_file*, sqlite3_int64, void*) { return SQLITE_OK; }

const sqlite3_io_methods kMethods = {3,         xClose,     xRead,           xWrite,    xTruncate,   xSync,
                                     xFileSize, xLock,      xUnlock,         xCheckReservedLock, xFileControl,
                                     xSectorSize, xDeviceCharacteristics, xShmMap, xShmLock, xShmBarrier,
                                     xShmUnmap, xFetch,     xUnfetch};

SealedPages::Vfs* owner(sqlite3_vfs* vfs) { return static_cast<SealedPages::Vfs*>(vfs->pAppData); }

Kind kindOf(const char* name, int flags) {
    if (!name) return Kind::Temporary;
    if (flags & SQLITE_OPEN_MAIN_DB) return Kind::Database;
    if (flags & SQLITE_OPEN_MAIN_JOURNAL) return Kind::Journal;
    if (flags & SQLITE_OPEN_WAL) return Kind::Wal;
    if (flags & SQLITE_OPEN_SUPER_JOURNAL) return Kind::Plain;
    return Kind::Temporary;
}

int xOpen(sqlite3_vfs* vfs, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags) {
    SealedPages::Vfs* self = owner(vfs);
    SealedFile* f = sealed(file);
    std::memset(f, 0, sizeof *f);
    f->real = reinterpret_cast<sqlite3_file*>(reinterpret_cast<char*>(file) + kHeadSize);
    f->kind = kindOf(name, flags);
    f->key = self->key;
    f->gcm = EVP_CIPHER_CTX_new();
    f->ctr = EVP_CIPHER_CTX_new();
    f->scratch = static_cast<unsigned char*>(sqlite3_malloc(kPage));
    const bool ready = f->gcm && f->ctr && f->scratch &&
                       EVP_EncryptInit_ex(f->gcm, EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
                       EVP_CIPHER_CTX_ctrl(f->gcm, EVP_CTRL_GCM_SET_IVLEN, kNonce, nullptr) == 1 &&
                       EVP_EncryptInit_ex(f->ctr, EVP_aes_256_ctr(), nullptr, nullptr, nullptr) == 1 &&
                       (f->kind != Kind::Temporary || RAND_bytes(f->ephemeral, sizeof f->ephemeral) == 1);
    int rc = ready ? self->base->xOpen(self->base, name, f->real, flags, outFlags) : SQLITE_NOMEM;
    if (rc != SQLITE_OK) {
        if (f->real->pMethods) f->real->pMethods->xClose(f->real);
        f->real->pMethods = nullptr;
        xClose(file);
        file->pMethods = nullptr;
        return rc;
    }
    file->pMethods = &kMethods;
    return SQLITE_OK;
}

int xDelete(sqlite3_vfs* vfs, const char* name, int syncDir) {
    return owner(vfs)->base->xDelete(owner(vfs)->base, name, syncDir);
}
int xAccess(sqlite3_vfs* vfs, const char* name, int flags, int* out) {
    return owner(vfs)->base->xAccess(owner(vfs)->base, name, flags, out);
}
int xFullPathname(sqlite3_vfs* vfs, const char* name, int size, char* out) {
    return owner(vfs)->base->xFullPathname(owner(vfs)->base, name, size, out);
}
void* xDlOpen(sqlite3_vfs* vfs, const char* name) { return owner(vfs)->base->xDlOpen(owner(vfs)->base, name); }
void xDlError(sqlite3_vfs* vfs, int size, char* out) { owner(vfs)->base->xDlError(owner(vfs)->base, size, out); }
void (*xDlSym(sqlite3_vfs* vfs, void* handle, const char* symbol))(void) {
    return owner(vfs)->base->xDlSym(owner(vfs)->base, handle, symbol);
}
void xDlClose(sqlite3_vfs* vfs, void* handle) { owner(vfs)->base->xDlClose(owner(vfs)->base, handle); }
int xRandomness(sqlite3_vfs* vfs, int size, char* out) {
    return owner(vfs)->base->xRandomness(owner(vfs)->base, size, out);
}
int xSleep(sqlite3_vfs* vfs, int microseconds) { return owner(vfs)->base->xSleep(owner(vfs)->base, microseconds); }
int xCurrentTime(sqlite3_vfs* vfs, double* out) { return owner(vfs)->base->xCurrentTime(owner(vfs)->base, out); }
int xGetLastError(sqlite3_vfs* vfs, int size, char* out) {
    return owner(vfs)->base->xGetLastError(owner(vfs)->base, size, out);
}
int xCurrentTimeInt64(sqlite3_vfs* vfs, sqlite3_int64* out) {
    return owner(vfs)->base->xCurrentTimeInt64(owner(vfs)->base, out);
}

}  // namespace

std::unique_ptr<SealedPages> SealedPages::create(const LocalKey& key) {
    sqlite3_initialize();
    sqlite3_vfs* base = sqlite3_vfs_find(nullptr);
    if (!base || base->iVersion < 2) return nullptr;
    auto vfs = std::make_unique<Vfs>();
    static std::atomic<unsigned> counter{0};
    vfs->name = "corvada-sealed-" + std::to_string(counter++);
    vfs->base = base;
    // The pages get a key of their own, so the local key is never used for two things.
    static const char kPurpose[] = "corvada sealed SQLite pages 1";
    unsigned int length = 0;
    if (!HMAC(EVP_sha256(), key.data(), int(kLocalKeySize), reinterpret_cast<const unsigned char*>(kPurpose),
              sizeof kPurpose - 1, vfs->key, &length) ||
        length != sizeof vfs->key)
        return nullptr;
    sqlite3_vfs& v = vfs->vfs;
    v.iVersion = 2;
    v.szOsFile = int(kHeadSize) + base->szOsFile;
    v.mxPathname = base->mxPathname;
    v.zName = vfs->name.c_str();
    v.pAppData = vfs.get();
    v.xOpen = xOpen;
    v.xDelete = xDelete;
    v.xAccess = xAccess;
    v.xFullPathname = xFullPathname;
    v.xDlOpen = xDlOpen;
    v.xDlError = xDlError;
    v.xDlSym = xDlSym;
    v.xDlClose = xDlClose;
    v.xRandomness = xRandomness;
    v.xSleep = xSleep;
    v.xCurrentTime = xCurrentTime;
    v.xGetLastError = xGetLastError;
    v.xCurrentTimeInt64 = xCurrentTimeInt64;
    if (sqlite3_vfs_register(&v, 0) != SQLITE_OK) return nullptr;
    return std::unique_ptr<SealedPages>(new SealedPages(std::move(vfs)));
}

SealedPages::SealedPages(std::unique_ptr<Vfs> vfs) : vfs_(std::move(vfs)) {}

SealedPages::~SealedPages() { sqlite3_vfs_unregister(&vfs_->vfs); }

const char* SealedPages::vfsName() const { return vfs_->name.c_str(); }

// A page read from SQLite's own cache is not opened again: a plain file's pages stay in the
// system's cache, a sealed file's would be decrypted at each read. 64 MiB holds what a search
// over 100,000 posts reads, and is taken only as pages are read.
constexpr const char* kSetUp = "PRAGMA page_size=4096; PRAGMA temp_store=MEMORY; PRAGMA mmap_size=0; "
                               "PRAGMA cache_size=-65536";

bool prepareSealedDatabase(sqlite3* db, std::string* error) {
    // A new file is made with our page layout; an existing one keeps its own, checked below.
    int reserve = kSealedPageReserve;
    if (sqlite3_file_control(db, "main", SQLITE_FCNTL_RESERVE_BYTES, &reserve) != SQLITE_OK ||
        sqlite3_exec(db, kSetUp, nullptr, nullptr, nullptr) != SQLITE_OK) {
        *error = sqlite3_errmsg(db);
        return false;
    }
    // Reading the schema reads the first page: a wrong key or a file of another layout fails here.
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT count(*) FROM sqlite_master", -1, &stmt, nullptr) != SQLITE_OK ||
        sqlite3_step(stmt) != SQLITE_ROW) {
        *error = sqlite3_errmsg(db);
        sqlite3_finalize(stmt);
        return false;
    }
    sqlite3_finalize(stmt);
    int pageSize = 0;
    if (sqlite3_prepare_v2(db, "PRAGMA page_size", -1, &stmt, nullptr) == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW)
        pageSize = sqlite3_column_int(stmt, 0);
    sqlite3_finalize(stmt);
    reserve = -1;
    sqlite3_file_control(db, "main", SQLITE_FCNTL_RESERVE_BYTES, &reserve);
    if (pageSize != kSealedPageSize || reserve != kSealedPageReserve) {
        *error = "not a database of sealed pages";
        return false;
    }
    return true;
}

}  // namespace corvada
