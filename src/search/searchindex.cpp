#include "search/searchindex.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string_view>
#include <tuple>
#include <utility>

#include <QByteArray>
#include <QList>

#include "search/snippettext.h"
#include "storage/sealedpages.h"

namespace corvada {

namespace {

// The text is kept compressed beside the index, for snippets and for removing a document again;
// FTS5 reads it through the view, so it is stored once.
constexpr const char* kSchema = R"sql(
CREATE TABLE docs(id INTEGER PRIMARY KEY, folder TEXT NOT NULL, name TEXT NOT NULL,
                  size INTEGER NOT NULL, mtime INTEGER NOT NULL, zbody BLOB NOT NULL,
                  UNIQUE(folder, name));
CREATE VIEW docs_text(id, body) AS SELECT id, corvada_unzip(zbody) FROM docs;
CREATE VIRTUAL TABLE words USING fts5(body, content='docs_text', content_rowid='id',
                                      tokenize='corvada_words remove_diacritics 2');
CREATE VIRTUAL TABLE grams USING fts5(body, tokenize='trigram');
CREATE TABLE folders(folder TEXT PRIMARY KEY, mtime INTEGER NOT NULL, entries INTEGER NOT NULL);
)sql";

// The words index's tokenizer: SQLite's unicode61 (case and accents folded) over the text with
// every CJK letter blanked out, byte for byte, so offsets still point into the real text for
// snippets. CJK text is found through the substring index; left in here, a run of it glued to
// digits or Latin letters ("第3章", "Qt6で") would make one word that no query term matches.
// "ß" folds to "ss", as a member who types "strasse" means "Straße". Queries go through the
// same tokenizer, so both sides agree.
struct WordsTokenizerKind {
    fts5_tokenizer base{};
    void* baseContext = nullptr;
};

struct WordsTokenizer {
    const WordsTokenizerKind* kind = nullptr;
    Fts5Tokenizer* base = nullptr;
};

// Decodes the UTF-8 sequence at p (n bytes left): its code point and length; a byte that starts
// no valid sequence counts as itself, one byte long.
std::pair<char32_t, int> decodeUtf8(const unsigned char* p, int n) {
    const int length = p[0] < 0x80 ? 1 : (p[0] >> 5) == 0x6 ? 2 : (p[0] >> 4) == 0xE ? 3 : (p[0] >> 3) == 0x1E ? 4 : 1;
    if (length == 1 || length > n) return {p[0], 1};
    char32_t c = p[0] & (0x7F >> length);
    for (int i = 1; i < length; ++i) {
        if ((p[i] & 0xC0) != 0x80) return {p[0], 1};
        c = (c << 6) | (p[i] & 0x3F);
    }
    return {c, length};
}

struct TokenSink {
    void* context;
    int (*token)(void*, int, const char*, int, int, int);
};

// Whether a token (UTF-8 as unicode61 writes it) holds "ß" or "ẞ". A plain loop: tokens are a
// few bytes long, and every token of every shown result passes here.
bool hasSharpS(const unsigned char* p, int length) {
    for (int i = 0; i + 1 < length; ++i) {
        if (p[i] == 0xC3 && p[i + 1] == 0x9F) return true;
        if (p[i] == 0xE1 && i + 2 < length && p[i + 1] == 0xBA && p[i + 2] == 0x9E) return true;
    }
    return false;
}

int foldToken(void* sinkPointer, int flags, const char* token, int length, int start, int end) {
    const auto* sink = static_cast<const TokenSink*>(sinkPointer);
    if (!hasSharpS(reinterpret_cast<const unsigned char*>(token), length))
        return sink->token(sink->context, flags, token, length, start, end);
    const std::string_view text(token, static_cast<size_t>(length));
    std::string folded;
    for (size_t i = 0; i < text.size();) {
        if (text.compare(i, 2, "\xC3\x9F") == 0) {
            folded += "ss";
            i += 2;
        } else if (text.compare(i, 3, "\xE1\xBA\x9E") == 0) {
            folded += "ss";
            i += 3;
        } else {
            folded += text[i++];
        }
    }
    return sink->token(sink->context, flags, folded.data(), static_cast<int>(folded.size()), start, end);
}

int createWordsTokenizer(void* kindPointer, const char** args, int argCount, Fts5Tokenizer** out) {
    const auto* kind = static_cast<const WordsTokenizerKind*>(kindPointer);
    auto* tokenizer = new WordsTokenizer{kind, nullptr};
    const int rc = kind->base.xCreate(kind->baseContext, args, argCount, &tokenizer->base);
    if (rc != SQLITE_OK) {
        delete tokenizer;
        return rc;
    }
    *out = reinterpret_cast<Fts5Tokenizer*>(tokenizer);
    return SQLITE_OK;
}

void deleteWordsTokenizer(Fts5Tokenizer* pointer) {
    auto* tokenizer = reinterpret_cast<WordsTokenizer*>(pointer);
    tokenizer->kind->base.xDelete(tokenizer->base);
    delete tokenizer;
}

int tokenizeWords(Fts5Tokenizer* pointer, void* context, int flags, const char* text, int length,
                  int (*token)(void*, int, const char*, int, int, int)) {
    auto* tokenizer = reinterpret_cast<WordsTokenizer*>(pointer);
    // Snippets tokenize each shown result's whole text again, so a text without CJK letters is
    // passed on as it is. Every CJK letter's UTF-8 (even a malformed one that decodeUtf8 reads
    // so) begins with a byte of 0xE1 or more, and no such byte is ever inside another letter's
    // sequence: blanking may start at the first one.
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    const int firstHigh = static_cast<int>(
        std::find_if(bytes, bytes + std::max(length, 0), [](unsigned char b) { return b >= 0xE1; }) - bytes);
    std::string blanked;
    if (firstHigh < length) {
        blanked.assign(text, static_cast<size_t>(length));
        const auto* copy = reinterpret_cast<const unsigned char*>(blanked.data());
        for (int i = firstHigh; i < length;) {
            if (copy[i] < 0x80) {
                ++i;
                continue;
            }
            const auto [c, size] = decodeUtf8(copy + i, length - i);
            if (isCjk(c)) std::fill_n(blanked.begin() + i, size, ' ');
            i += size;
        }
    }
    TokenSink sink{context, token};
    return tokenizer->kind->base.xTokenize(tokenizer->base, &sink, flags, blanked.empty() ? text : blanked.data(),
                                           length, foldToken);
}

// FTS5's bm25 over the words index, computed as FTS5 computes it, with one saving: a query of a
// single phrase (one word, or one quoted phrase) skips the phrase's weight in the whole index.
// That weight is the same factor for every row, so the order is bm25's, but finding it walks every
// match in the index: at 100,000 documents most of a phrase query's time.
struct RankData {
    double avgdl = 0;
    std::vector<double> idf;  // by phrase; empty for a single phrase
    std::vector<double> freq;
};

int countRow(const Fts5ExtensionApi*, Fts5Context*, void* count) {
    ++*static_cast<sqlite3_int64*>(count);
    return SQLITE_OK;
}

RankData* rankData(const Fts5ExtensionApi* api, Fts5Context* fts, int* rc) {
    if (auto* data = static_cast<RankData*>(api->xGetAuxdata(fts, 0))) return data;
    auto data = std::make_unique<RankData>();
    sqlite3_int64 rows = 0, tokens = 0;
    if ((*rc = api->xRowCount(fts, &rows)) != SQLITE_OK) return nullptr;
    if ((*rc = api->xColumnTotalSize(fts, -1, &tokens)) != SQLITE_OK) return nullptr;
    data->avgdl = rows > 0 ? double(tokens) / double(rows) : 1.0;
    const int phrases = api->xPhraseCount(fts);
    data->freq.assign(size_t(std::max(phrases, 0)), 0.0);
    if (phrases > 1) {
        for (int i = 0; i < phrases; ++i) {
            sqlite3_int64 hits = 0;
            if ((*rc = api->xQueryPhrase(fts, i, &hits, countRow)) != SQLITE_OK) return nullptr;
            const double idf = std::log((double(rows) - double(hits) + 0.5) / (double(hits) + 0.5));
            data->idf.push_back(idf <= 0.0 ? 1e-6 : idf);
        }
    }
    RankData* kept = data.get();
    if ((*rc = api->xSetAuxdata(fts, data.release(), [](void* d) { delete static_cast<RankData*>(d); })) !=
        SQLITE_OK)
        return nullptr;
    return kept;
}

void rankFunction(const Fts5ExtensionApi* api, Fts5Context* fts, sqlite3_context* context, int, sqlite3_value**) {
    constexpr double k1 = 1.2, b = 0.75;
    int rc = SQLITE_OK;
    RankData* data = rankData(api, fts, &rc);
    if (!data) {
        sqlite3_result_error_code(context, rc == SQLITE_OK ? SQLITE_NOMEM : rc);
        return;
    }
    std::fill(data->freq.begin(), data->freq.end(), 0.0);
    int instances = 0;
    if ((rc = api->xInstCount(fts, &instances)) != SQLITE_OK) {
        sqlite3_result_error_code(context, rc);
        return;
    }
    for (int i = 0; i < instances; ++i) {
        int phrase = 0, column = 0, offset = 0;
        if ((rc = api->xInst(fts, i, &phrase, &column, &offset)) != SQLITE_OK) {
            sqlite3_result_error_code(context, rc);
            return;
        }
        if (phrase >= 0 && size_t(phrase) < data->freq.size()) data->freq[size_t(phrase)] += 1.0;
    }
    int rowTokens = 0;
    if ((rc = api->xColumnSize(fts, -1, &rowTokens)) != SQLITE_OK) {
        sqlite3_result_error_code(context, rc);
        return;
    }
    double score = 0;
    for (size_t i = 0; i < data->freq.size(); ++i) {
        const double f = data->freq[i];
        const double idf = data->idf.empty() ? 1.0 : data->idf[i];
        score += idf * ((f * (k1 + 1.0)) / (f + k1 * (1 - b + b * double(rowTokens) / data->avgdl)));
    }
    sqlite3_result_double(context, -1.0 * score);
}

// Registers the words tokenizer as "corvada_words" and its ranking as "corvada_rank" on db: needed by
// every connection that reads or writes the words index.
bool registerWordsTokenizer(sqlite3* db) {
    fts5_api* api = nullptr;
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT fts5(?1)", -1, &stmt, nullptr) != SQLITE_OK) return false;
    sqlite3_bind_pointer(stmt, 1, static_cast<void*>(&api), "fts5_api_ptr", nullptr);
    sqlite3_step(stmt);
    sqlite3_finalize(stmt);
    if (!api || api->iVersion < 2) return false;
    auto* kind = new WordsTokenizerKind;
    if (api->xFindTokenizer(api, "unicode61", &kind->baseContext, &kind->base) != SQLITE_OK) {
        delete kind;
        return false;
    }
    fts5_tokenizer words{createWordsTokenizer, deleteWordsTokenizer, tokenizeWords};
    if (api->xCreateTokenizer(api, "corvada_words", kind, &words,
                              [](void* k) { delete static_cast<WordsTokenizerKind*>(k); }) != SQLITE_OK)
        return false;
    return api->xCreateFunction(api, "corvada_rank", nullptr, rankFunction, nullptr) == SQLITE_OK;
}

void unzipFunction(sqlite3_context* context, int, sqlite3_value** values) {
    const auto* data = static_cast<const uchar*>(sqlite3_value_blob(values[0]));
    const int size = sqlite3_value_bytes(values[0]);
    const QByteArray text = data ? qUncompress(data, size) : QByteArray();
    sqlite3_result_text(context, text.constData(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

}  // namespace

// A prepared statement that finalizes itself.
class Statement {
public:
    Statement(sqlite3* db, const std::string& sql) : db_(db) {
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt_, nullptr) != SQLITE_OK) stmt_ = nullptr;
    }
    ~Statement() { sqlite3_finalize(stmt_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    bool ok() const { return stmt_ != nullptr; }
    void bind(int i, const std::string& text) {
        sqlite3_bind_text(stmt_, i, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    }
    void bind(int i, const QString& text) { bind(i, text.toStdString()); }
    void bind(int i, int64_t value) { sqlite3_bind_int64(stmt_, i, value); }
    void bindBlob(int i, const QByteArray& blob) {
        sqlite3_bind_blob(stmt_, i, blob.constData(), static_cast<int>(blob.size()), SQLITE_TRANSIENT);
    }
    // SQLITE_ROW, SQLITE_DONE or an error code.
    int step() { return sqlite3_step(stmt_); }
    std::string text(int column) const {
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
        return p ? std::string(p, static_cast<size_t>(sqlite3_column_bytes(stmt_, column))) : std::string();
    }
    int64_t integer(int column) const { return sqlite3_column_int64(stmt_, column); }
    sqlite3_stmt* raw() const { return stmt_; }
    std::string error() const { return sqlite3_errmsg(db_); }
    void reset() {
        sqlite3_reset(stmt_);
        sqlite3_clear_bindings(stmt_);
    }

private:
    sqlite3* db_;
    sqlite3_stmt* stmt_ = nullptr;
};

namespace {

std::string failureText(sqlite3* db, const std::string& what) {
    return "Search index: " + what + ": " + (db ? sqlite3_errmsg(db) : "out of memory");
}

// The file itself is damaged (not a query the index refuses, nor a lock held too long).
bool isDamage(int code) {
    const int primary = code & 0xFF;
    // A sealed page that does not open (altered, or another key) is damage too.
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB || primary == SQLITE_FORMAT ||
           code == SQLITE_IOERR_DATA;
}

// Creates the file private to its owner before SQLite opens it, so it is never readable by others.
bool ensurePrivateFile(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    ::close(fd);
    return ::chmod(path.c_str(), 0600) == 0;
}

}  // namespace

Result<std::unique_ptr<SearchIndex>> SearchIndex::open(const std::string& path, bool verify,
                                                       const char* sealedVfs) {
    using R = Result<std::unique_ptr<SearchIndex>>;
    if (!ensurePrivateFile(path)) return R::failure("Search index: cannot create \"" + path + "\"");
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX, sealedVfs) !=
        SQLITE_OK) {
        const std::string text = failureText(db, "cannot open \"" + path + "\"");
        sqlite3_close(db);
        return R::failure(text);
    }
    std::unique_ptr<SearchIndex> index(new SearchIndex(db));
    if (sealedVfs) {
        sqlite3_extended_result_codes(db, 1);
        std::string error;
        if (!prepareSealedDatabase(db, &error)) return R::failure("Search index: damaged: " + error);
    }
    sqlite3_busy_timeout(db, 5000);
    sqlite3_create_function(db, "corvada_unzip", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                            unzipFunction, nullptr, nullptr);
    if (!registerWordsTokenizer(db)) return R::failure(failureText(db, "cannot register its tokenizer"));
    Statement version(db, "PRAGMA user_version");
    if (!version.ok() || version.step() != SQLITE_ROW) return R::failure(failureText(db, "unreadable"));
    const int64_t layout = version.integer(0);
    if (layout == 0) {
        Statement tables(db, "SELECT count(*) FROM sqlite_master");
        if (!tables.ok() || tables.step() != SQLITE_ROW) return R::failure(failureText(db, "unreadable"));
        if (tables.integer(0) != 0) return R::failure("Search index: of an unknown layout");
        const Status created = index->exec(kSchema);
        if (!created.ok()) return R::failure(created.error());
        const std::string setLayout = "PRAGMA user_version=" + std::to_string(kLayout);
        if (const Status s = index->exec(setLayout.c_str()); !s.ok()) return R::failure(s.error());
    } else if (layout != kLayout) {
        return R::failure("Search index: of an older layout (" + std::to_string(layout) + ")");
    }
    if (verify) {
        Statement check(db, "PRAGMA quick_check");
        if (!check.ok() || check.step() != SQLITE_ROW || check.text(0) != "ok")
            return R::failure(failureText(db, "damaged"));
    }
    return R::success(std::move(index));
}

Result<std::unique_ptr<SearchIndex>> SearchIndex::openSealed(const std::string& path, bool verify,
                                                             const LocalKey& key) {
    auto pages = SealedPages::create(key);
    if (!pages) return Result<std::unique_ptr<SearchIndex>>::failure("Search index: SQLite refused its sealed pages");
    auto opened = open(path, verify, pages->vfsName());
    if (opened.ok()) opened.value()->pages_ = std::move(pages);
    return opened;
}

SearchIndex::SearchIndex(sqlite3* db) : db_(db) {}

SearchIndex::~SearchIndex() {
    statements_.clear();
    sqlite3_close(db_);
}

Statement& SearchIndex::cached(const char* sql) {
    std::unique_ptr<Statement>& s = statements_[sql];
    if (!s) s = std::make_unique<Statement>(db_, sql);
    else s->reset();
    return *s;
}

std::string SearchIndex::failed(const std::string& what, bool preparing) {
    const int code = sqlite3_errcode(db_);
    const std::string text = failureText(db_, what);
    // A statement of ours that does not fit the file any more: damaged when a table is gone (not
    // when the query was too large, say).
    damaged_ = isDamage(code) || (preparing && code == SQLITE_ERROR && !hasEveryTable());
    return text;
}

bool SearchIndex::hasEveryTable() {
    Statement tables(db_, "SELECT count(*) FROM sqlite_master WHERE name IN "
                          "('docs', 'docs_text', 'words', 'grams', 'folders')");
    return tables.ok() && tables.step() == SQLITE_ROW && tables.integer(0) == 5;
}

Status SearchIndex::exec(const char* sql) {
    char* message = nullptr;
    const int code = sqlite3_exec(db_, sql, nullptr, nullptr, &message);
    damaged_ = isDamage(code);
    if (code == SQLITE_OK) return Status::success();
    const std::string text = "Search index: " + std::string(message ? message : "failed");
    sqlite3_free(message);
    return Status::failure(text);
}

Status SearchIndex::begin() { return exec("BEGIN IMMEDIATE"); }
Status SearchIndex::commit() { return exec("COMMIT"); }
void SearchIndex::rollback() {
    if (!sqlite3_get_autocommit(db_)) (void)exec("ROLLBACK");
}

Status SearchIndex::removeId(int64_t id) {
    Statement& words = cached("INSERT INTO words(words, rowid, body) SELECT 'delete', id, body FROM docs_text WHERE id=?");
    Statement& grams = cached("DELETE FROM grams WHERE rowid=?");
    Statement& doc = cached("DELETE FROM docs WHERE id=?");
    for (Statement* s : {&words, &grams, &doc}) {
        if (!s->ok()) return Status::failure(failed("cannot remove", true));
        s->bind(1, id);
        if (s->step() != SQLITE_DONE) return Status::failure(failed("cannot remove"));
    }
    return Status::success();
}

Status SearchIndex::put(const IndexedFile& file, const QString& text) {
    if (const Status s = remove(file.folder, file.name); !s.ok()) return s;
    const QByteArray utf8 = text.toUtf8();
    Statement& doc = cached("INSERT INTO docs(folder, name, size, mtime, zbody) VALUES(?,?,?,?,?)");
    if (!doc.ok()) return Status::failure(failed("cannot add", true));
    doc.bind(1, file.folder);
    doc.bind(2, file.name);
    doc.bind(3, file.size);
    doc.bind(4, file.mtimeNs);
    doc.bindBlob(5, qCompress(utf8));
    if (doc.step() != SQLITE_DONE) return Status::failure(failed("cannot add"));
    const int64_t id = sqlite3_last_insert_rowid(db_);
    Statement& words = cached("INSERT INTO words(rowid, body) VALUES(?,?)");
    if (!words.ok()) return Status::failure(failed("cannot add", true));
    words.bind(1, id);
    words.bind(2, std::string(utf8.constData(), static_cast<size_t>(utf8.size())));
    if (words.step() != SQLITE_DONE) return Status::failure(failed("cannot add"));
    const QString runs = cjkRuns(text);
    if (runs.isEmpty()) return Status::success();
    Statement& grams = cached("INSERT INTO grams(rowid, body) VALUES(?,?)");
    if (!grams.ok()) return Status::failure(failed("cannot add", true));
    grams.bind(1, id);
    grams.bind(2, runs);
    if (grams.step() != SQLITE_DONE) return Status::failure(failed("cannot add"));
    return Status::success();
}

Status SearchIndex::remove(const std::string& folder, const std::string& name) {
    Statement& find = cached("SELECT id FROM docs WHERE folder=? AND name=?");
    if (!find.ok()) return Status::failure(failed("cannot remove", true));
    find.bind(1, folder);
    find.bind(2, name);
    const int rc = find.step();
    if (rc == SQLITE_DONE) return Status::success();
    if (rc != SQLITE_ROW) return Status::failure(failed("cannot remove"));
    const int64_t id = find.integer(0);
    find.reset();  // no statement is left reading when the transaction ends
    return removeId(id);
}

Status SearchIndex::removeUnder(const std::string& folderPrefix) {
    Statement find(db_, "SELECT id FROM docs WHERE substr(folder, 1, ?) = ?");
    if (!find.ok()) return Status::failure(failed("cannot remove", true));
    find.bind(1, static_cast<int64_t>(folderPrefix.size()));
    find.bind(2, folderPrefix);
    std::vector<int64_t> ids;
    int rc;
    while ((rc = find.step()) == SQLITE_ROW) ids.push_back(find.integer(0));
    if (rc != SQLITE_DONE) return Status::failure(failed("cannot remove"));
    for (int64_t id : ids)
        if (const Status s = removeId(id); !s.ok()) return s;
    return Status::success();
}

Result<std::vector<IndexedFile>> SearchIndex::filesOf(Statement& select) {
    using R = Result<std::vector<IndexedFile>>;
    if (!select.ok()) return R::failure(failed("unreadable", true));
    std::vector<IndexedFile> files;
    int rc;
    while ((rc = select.step()) == SQLITE_ROW)
        files.push_back({select.text(0), select.text(1), select.integer(2), select.integer(3)});
    if (rc != SQLITE_DONE) return R::failure(failed("unreadable"));
    return R::success(std::move(files));
}

Result<std::vector<IndexedFile>> SearchIndex::files() {
    Statement all(db_, "SELECT folder, name, size, mtime FROM docs");
    return filesOf(all);
}

Result<std::vector<IndexedFile>> SearchIndex::files(const std::string& folder) {
    Statement some(db_, "SELECT folder, name, size, mtime FROM docs WHERE folder = ?");
    if (some.ok()) some.bind(1, folder);
    return filesOf(some);
}

Result<int64_t> SearchIndex::count(const std::string& folder) {
    using R = Result<int64_t>;
    Statement& s = cached("SELECT count(*) FROM docs WHERE folder = ?");
    if (!s.ok()) return R::failure(failed("unreadable", true));
    s.bind(1, folder);
    if (s.step() != SQLITE_ROW) return R::failure(failed("unreadable"));
    const int64_t n = s.integer(0);
    s.reset();
    return R::success(n);
}

Result<std::vector<std::string>> SearchIndex::folders() {
    using R = Result<std::vector<std::string>>;
    Statement s(db_, "SELECT DISTINCT folder FROM docs");
    if (!s.ok()) return R::failure(failed("unreadable", true));
    std::vector<std::string> out;
    int rc;
    while ((rc = s.step()) == SQLITE_ROW) out.push_back(s.text(0));
    if (rc != SQLITE_DONE) return R::failure(failed("unreadable"));
    return R::success(std::move(out));
}

Result<std::map<std::string, FolderStamp>> SearchIndex::folderStamps() {
    using R = Result<std::map<std::string, FolderStamp>>;
    Statement s(db_, "SELECT folder, mtime, entries FROM folders");
    if (!s.ok()) return R::failure(failed("unreadable", true));
    std::map<std::string, FolderStamp> out;
    int rc;
    while ((rc = s.step()) == SQLITE_ROW) out[s.text(0)] = {s.integer(1), s.integer(2)};
    if (rc != SQLITE_DONE) return R::failure(failed("unreadable"));
    return R::success(std::move(out));
}

Status SearchIndex::setFolderStamp(const std::string& folder, const FolderStamp& stamp) {
    Statement& s = cached("INSERT OR REPLACE INTO folders(folder, mtime, entries) VALUES(?,?,?)");
    if (!s.ok()) return Status::failure(failed("cannot add", true));
    s.bind(1, folder);
    s.bind(2, stamp.mtimeNs);
    s.bind(3, stamp.entries);
    if (s.step() != SQLITE_DONE) return Status::failure(failed("cannot add"));
    return Status::success();
}

Status SearchIndex::forgetFolderStamp(const std::string& folder) {
    Statement& s = cached("DELETE FROM folders WHERE folder = ?");
    if (!s.ok()) return Status::failure(failed("cannot remove", true));
    s.bind(1, folder);
    if (s.step() != SQLITE_DONE) return Status::failure(failed("cannot remove"));
    return Status::success();
}

namespace {

// A piece of SQL with the texts bound to its placeholders, in order.
struct Sql {
    std::string text;
    std::vector<std::string> binds;
    void add(const Sql& other, const char* joiner) {
        if (other.text.empty()) return;
        if (!text.empty()) text += joiner;
        text += other.text;
        binds.insert(binds.end(), other.binds.begin(), other.binds.end());
    }
};

// The condition on the substring index (as "grams") that every term meets: terms of three letters
// or more through the trigram index, shorter ones by a scan of the (small) CJK text.
Sql gramsMatch(const std::vector<QString>& terms) {
    std::string match;
    Sql scans;
    for (const QString& term : terms) {
        if (term.toUcs4().size() >= 3) {
            if (!match.empty()) match += ' ';
            match += '"' + term.toStdString() + '"';
        } else {
            scans.add({"instr(grams.body, ?) > 0", {term.toStdString()}}, " AND ");
        }
    }
    Sql sql;
    if (!match.empty()) sql.add({"grams MATCH ?", {match}}, " AND ");
    sql.add(scans, " AND ");
    return sql;
}

bool anyTrigramTerm(const std::vector<QString>& terms) {
    return std::any_of(terms.begin(), terms.end(), [](const QString& t) { return t.toUcs4().size() >= 3; });
}

Sql holdsSubstrings(const std::vector<QString>& terms) {
    const Sql inner = gramsMatch(terms);
    return {"docs.id IN (SELECT rowid FROM grams WHERE " + inner.text + ")", inner.binds};
}

Sql holdsTerm(const QueryTerm& term) {
    Sql sql;
    if (!term.words.empty())
        sql.add({"docs.id IN (SELECT rowid FROM words WHERE words MATCH ?)", {term.words}}, " AND ");
    if (!term.cjk.empty()) sql.add(holdsSubstrings(term.cjk), " AND ");
    return {"(" + sql.text + ")", sql.binds};
}

bool wordsOnly(const std::vector<QueryTerm>& group) {
    return std::all_of(group.begin(), group.end(), [](const QueryTerm& t) { return t.cjk.empty(); });
}

// What the query asks beyond its words match and the CJK text of its groups of one term: OR
// groups with CJK terms, and the excluded terms the words match does not leave out.
Sql otherConditions(const IndexQuery& query, bool wordsLead) {
    Sql sql;
    for (const std::vector<QueryTerm>& group : query.groups) {
        if (group.size() == 1 || wordsOnly(group)) continue;
        Sql any;
        for (const QueryTerm& term : group) any.add(holdsTerm(term), " OR ");
        sql.add({"(" + any.text + ")", any.binds}, " AND ");
    }
    for (const QueryTerm& term : query.excluded) {
        if (wordsLead && term.cjk.empty()) continue;
        const Sql holds = holdsTerm(term);
        sql.add({"NOT " + holds.text, holds.binds}, " AND ");
    }
    return sql;
}

// The CJK text every match holds (of the groups of one term), and all CJK text asked for (for
// snippets).
std::vector<QString> substringsToFind(const IndexQuery& query, bool everyGroup) {
    std::vector<QString> out;
    for (const std::vector<QueryTerm>& group : query.groups)
        if (everyGroup || group.size() == 1)
            for (const QueryTerm& term : group) out.insert(out.end(), term.cjk.begin(), term.cjk.end());
    return out;
}

int bindAll(Statement& s, int i, const std::vector<std::string>& binds) {
    for (const std::string& text : binds) s.bind(i++, text);
    return i;
}

std::string limitClause(size_t limit, size_t offset) {
    return " LIMIT " + (limit ? std::to_string(limit) : std::string("-1")) + " OFFSET " + std::to_string(offset);
}

struct Match {
    std::string folder, name;
    int64_t id = 0;
    double score = 0;
};

}  // namespace

Result<std::vector<IndexHit>> SearchIndex::search(const IndexQuery& query, const std::string& folder,
                                                  size_t limit, size_t snippets) {
    if (query.empty()) return Result<std::vector<IndexHit>>::success({});
    const std::string match = query.wordsMatch();
    const std::vector<QString> substrings = substringsToFind(query, false);
    Sql where;
    if (!folder.empty()) where.add({"docs.folder = ?", {folder}}, " AND ");
    if (!match.empty() && !substrings.empty()) where.add(holdsSubstrings(substrings), " AND ");
    where.add(otherConditions(query, !match.empty()), " AND ");
    if (!match.empty()) return searchWords(query, match, where.text, where.binds, limit, snippets);
    if (!substrings.empty()) {
        Sql grams = gramsMatch(substrings);
        grams.add(where, " AND ");
        return searchSubstrings(query, "grams JOIN docs ON docs.id = grams.rowid", grams.text, grams.binds,
                                anyTrigramTerm(substrings), limit, snippets);
    }
    // Only groups of alternatives with CJK terms ("東京 OR 大阪"): every document is checked.
    return searchSubstrings(query, "docs LEFT JOIN grams ON grams.rowid = docs.id", where.text, where.binds,
                            false, limit, snippets);
}

Result<std::vector<IndexHit>> SearchIndex::searchWords(const IndexQuery&, const std::string& match,
                                                       const std::string& conditions,
                                                       const std::vector<std::string>& binds, size_t limit,
                                                       size_t snippets) {
    using R = Result<std::vector<IndexHit>>;
    // The words index leads (CROSS JOIN) and hands its matches newest first, so the scoring
    // stops after the first kRankedMatches instead of scoring every match and sorting them.
    std::string where = " FROM words CROSS JOIN docs ON docs.id = words.rowid WHERE words MATCH ?";
    if (!conditions.empty()) where += " AND " + conditions;
    Statement ranked(db_, "SELECT docs.folder, docs.name, words.rowid, corvada_rank(words)" + where +
                              " ORDER BY words.rowid DESC LIMIT " + std::to_string(kRankedMatches));
    if (!ranked.ok()) return R::failure(failed("cannot search", true));
    ranked.bind(1, match);
    bindAll(ranked, 2, binds);
    std::vector<Match> matches;
    int rc;
    while ((rc = ranked.step()) == SQLITE_ROW)
        matches.push_back({ranked.text(0), ranked.text(1), ranked.integer(2), sqlite3_column_double(ranked.raw(), 3)});
    if (rc != SQLITE_DONE) return R::failure(failed("cannot search"));
    std::sort(matches.begin(), matches.end(), [](const Match& a, const Match& b) {
        return std::tie(a.score, a.folder, a.name) < std::tie(b.score, b.folder, b.name);
    });
    if (matches.size() == kRankedMatches && (limit == 0 || limit > kRankedMatches)) {
        // The rest, unscored, newest first.
        Statement rest(db_, "SELECT docs.folder, docs.name, words.rowid" + where +
                                " AND words.rowid < ? ORDER BY words.rowid DESC" +
                                limitClause(limit ? limit - kRankedMatches : 0, 0));
        if (!rest.ok()) return R::failure(failed("cannot search", true));
        int64_t oldest = matches.front().id;
        for (const Match& m : matches) oldest = std::min(oldest, m.id);
        rest.bind(1, match);
        rest.bind(bindAll(rest, 2, binds), oldest);
        while ((rc = rest.step()) == SQLITE_ROW) matches.push_back({rest.text(0), rest.text(1), rest.integer(2), 0});
        if (rc != SQLITE_DONE) return R::failure(failed("cannot search"));
    }
    if (limit && matches.size() > limit) matches.resize(limit);
    std::vector<IndexHit> hits;
    hits.reserve(matches.size());
    for (Match& m : matches) hits.push_back({std::move(m.folder), std::move(m.name), {}});
    // Snippets cost a read of the text: only the first results get one. They come from one pass
    // of the match over the rows those results span (among the newest matches, which the scoring
    // has just read), not from a lookup per result: each lookup would set the match up and seek
    // it in every segment of the index again, which at 100,000 documents cost more than the pass.
    const size_t shown = std::min(snippets, matches.size());
    if (shown > 0) {
        std::map<int64_t, size_t> resultOf;
        std::string ids = "[";
        for (size_t n = 0; n < shown; ++n) {
            resultOf[matches[n].id] = n;
            ids += (n ? "," : "") + std::to_string(matches[n].id);
        }
        ids += "]";
        // "+rowid": the list only picks rows out of the pass; it must not turn into lookups.
        Statement& snippet = cached("SELECT rowid, snippet(words, 0, char(1), char(2), '…', 16) FROM words "
                                    "WHERE words MATCH ?1 AND rowid >= ?2 AND rowid <= ?3 "
                                    "AND +rowid IN (SELECT value FROM json_each(?4))");
        snippet.bind(1, match);
        snippet.bind(2, resultOf.begin()->first);
        snippet.bind(3, resultOf.rbegin()->first);
        snippet.bind(4, ids);
        while ((rc = snippet.step()) == SQLITE_ROW) {
            const auto result = resultOf.find(snippet.integer(0));
            if (result != resultOf.end()) hits[result->second].snippet = snippet.text(1);
        }
        snippet.reset();
    }
    return R::success(std::move(hits));
}

Result<std::vector<IndexHit>> SearchIndex::searchSubstrings(const IndexQuery& query, const std::string& from,
                                                            const std::string& where,
                                                            const std::vector<std::string>& binds,
                                                            bool rankByGrams, size_t limit, size_t snippets) {
    using R = Result<std::vector<IndexHit>>;
    Statement s(db_, "SELECT docs.folder, docs.name, grams.body FROM " + from + " WHERE " + where +
                         (rankByGrams ? " ORDER BY bm25(grams), docs.folder, docs.name"
                                      : " ORDER BY docs.folder, docs.name") +
                         limitClause(limit, 0));
    if (!s.ok()) return R::failure(failed("cannot search", true));
    bindAll(s, 1, binds);
    const std::vector<QString> marked = substringsToFind(query, true);
    std::vector<IndexHit> hits;
    int rc;
    while ((rc = s.step()) == SQLITE_ROW) {
        std::string snippet;
        if (hits.size() < snippets) snippet = substringSnippet(QString::fromStdString(s.text(2)), marked, 24);
        hits.push_back({s.text(0), s.text(1), std::move(snippet)});
    }
    if (rc != SQLITE_DONE) return R::failure(failed("cannot search"));
    return R::success(std::move(hits));
}

}  // namespace corvada
