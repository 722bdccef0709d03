#include "search/searchindex.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <tuple>

#include <QByteArray>
#include <QList>

#include "search/snippettext.h"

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
                                      tokenize='unicode61 remove_diacritics 2');
CREATE VIRTUAL TABLE grams USING fts5(body, tokenize='trigram');
CREATE TABLE folders(folder TEXT PRIMARY KEY, mtime INTEGER NOT NULL, entries INTEGER NOT NULL);
)sql";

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

// Creates the file private to its owner before SQLite opens it, so it is never readable by others.
bool ensurePrivateFile(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    ::close(fd);
    return ::chmod(path.c_str(), 0600) == 0;
}

}  // namespace

Result<std::unique_ptr<SearchIndex>> SearchIndex::open(const std::string& path, bool verify) {
    using R = Result<std::unique_ptr<SearchIndex>>;
    if (!ensurePrivateFile(path)) return R::failure("Search index: cannot create \"" + path + "\"");
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX, nullptr) !=
        SQLITE_OK) {
        const std::string text = failureText(db, "cannot open \"" + path + "\"");
        sqlite3_close(db);
        return R::failure(text);
    }
    std::unique_ptr<SearchIndex> index(new SearchIndex(db));
    sqlite3_busy_timeout(db, 5000);
    sqlite3_create_function(db, "corvada_unzip", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                            unzipFunction, nullptr, nullptr);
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

Status SearchIndex::exec(const char* sql) {
    char* message = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &message) == SQLITE_OK) return Status::success();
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
        if (!s->ok()) return Status::failure(failureText(db_, "cannot remove"));
        s->bind(1, id);
        if (s->step() != SQLITE_DONE) return Status::failure(failureText(db_, "cannot remove"));
    }
    return Status::success();
}

Status SearchIndex::put(const IndexedFile& file, const QString& text) {
    if (const Status s = remove(file.folder, file.name); !s.ok()) return s;
    const QByteArray utf8 = text.toUtf8();
    Statement& doc = cached("INSERT INTO docs(folder, name, size, mtime, zbody) VALUES(?,?,?,?,?)");
    if (!doc.ok()) return Status::failure(failureText(db_, "cannot add"));
    doc.bind(1, file.folder);
    doc.bind(2, file.name);
    doc.bind(3, file.size);
    doc.bind(4, file.mtimeNs);
    doc.bindBlob(5, qCompress(utf8));
    if (doc.step() != SQLITE_DONE) return Status::failure(failureText(db_, "cannot add"));
    const int64_t id = sqlite3_last_insert_rowid(db_);
    Statement& words = cached("INSERT INTO words(rowid, body) VALUES(?,?)");
    if (!words.ok()) return Status::failure(failureText(db_, "cannot add"));
    words.bind(1, id);
    words.bind(2, std::string(utf8.constData(), static_cast<size_t>(utf8.size())));
    if (words.step() != SQLITE_DONE) return Status::failure(failureText(db_, "cannot add"));
    const QString runs = cjkRuns(text);
    if (runs.isEmpty()) return Status::success();
    Statement& grams = cached("INSERT INTO grams(rowid, body) VALUES(?,?)");
    if (!grams.ok()) return Status::failure(failureText(db_, "cannot add"));
    grams.bind(1, id);
    grams.bind(2, runs);
    if (grams.step() != SQLITE_DONE) return Status::failure(failureText(db_, "cannot add"));
    return Status::success();
}

Status SearchIndex::remove(const std::string& folder, const std::string& name) {
    Statement& find = cached("SELECT id FROM docs WHERE folder=? AND name=?");
    if (!find.ok()) return Status::failure(failureText(db_, "cannot remove"));
    find.bind(1, folder);
    find.bind(2, name);
    const int rc = find.step();
    if (rc == SQLITE_DONE) return Status::success();
    if (rc != SQLITE_ROW) return Status::failure(failureText(db_, "cannot remove"));
    const int64_t id = find.integer(0);
    find.reset();  // no statement is left reading when the transaction ends
    return removeId(id);
}

Status SearchIndex::removeUnder(const std::string& folderPrefix) {
    Statement find(db_, "SELECT id FROM docs WHERE substr(folder, 1, ?) = ?");
    if (!find.ok()) return Status::failure(failureText(db_, "cannot remove"));
    find.bind(1, static_cast<int64_t>(folderPrefix.size()));
    find.bind(2, folderPrefix);
    std::vector<int64_t> ids;
    int rc;
    while ((rc = find.step()) == SQLITE_ROW) ids.push_back(find.integer(0));
    if (rc != SQLITE_DONE) return Status::failure(failureText(db_, "cannot remove"));
    for (int64_t id : ids)
        if (const Status s = removeId(id); !s.ok()) return s;
    return Status::success();
}

Result<std::vector<IndexedFile>> SearchIndex::filesOf(Statement& select) {
    using R = Result<std::vector<IndexedFile>>;
    if (!select.ok()) return R::failure(failureText(db_, "unreadable"));
    std::vector<IndexedFile> files;
    int rc;
    while ((rc = select.step()) == SQLITE_ROW)
        files.push_back({select.text(0), select.text(1), select.integer(2), select.integer(3)});
    if (rc != SQLITE_DONE) return R::failure(failureText(db_, "unreadable"));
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
    if (!s.ok()) return R::failure(failureText(db_, "unreadable"));
    s.bind(1, folder);
    if (s.step() != SQLITE_ROW) return R::failure(failureText(db_, "unreadable"));
    const int64_t n = s.integer(0);
    s.reset();
    return R::success(n);
}

Result<std::vector<std::string>> SearchIndex::folders() {
    using R = Result<std::vector<std::string>>;
    Statement s(db_, "SELECT DISTINCT folder FROM docs");
    if (!s.ok()) return R::failure(failureText(db_, "unreadable"));
    std::vector<std::string> out;
    int rc;
    while ((rc = s.step()) == SQLITE_ROW) out.push_back(s.text(0));
    if (rc != SQLITE_DONE) return R::failure(failureText(db_, "unreadable"));
    return R::success(std::move(out));
}

Result<std::map<std::string, FolderStamp>> SearchIndex::folderStamps() {
    using R = Result<std::map<std::string, FolderStamp>>;
    Statement s(db_, "SELECT folder, mtime, entries FROM folders");
    if (!s.ok()) return R::failure(failureText(db_, "unreadable"));
    std::map<std::string, FolderStamp> out;
    int rc;
    while ((rc = s.step()) == SQLITE_ROW) out[s.text(0)] = {s.integer(1), s.integer(2)};
    if (rc != SQLITE_DONE) return R::failure(failureText(db_, "unreadable"));
    return R::success(std::move(out));
}

Status SearchIndex::setFolderStamp(const std::string& folder, const FolderStamp& stamp) {
    Statement& s = cached("INSERT OR REPLACE INTO folders(folder, mtime, entries) VALUES(?,?,?)");
    if (!s.ok()) return Status::failure(failureText(db_, "cannot add"));
    s.bind(1, folder);
    s.bind(2, stamp.mtimeNs);
    s.bind(3, stamp.entries);
    if (s.step() != SQLITE_DONE) return Status::failure(failureText(db_, "cannot add"));
    return Status::success();
}

Status SearchIndex::forgetFolderStamp(const std::string& folder) {
    Statement& s = cached("DELETE FROM folders WHERE folder = ?");
    if (!s.ok()) return Status::failure(failureText(db_, "cannot remove"));
    s.bind(1, folder);
    if (s.step() != SQLITE_DONE) return Status::failure(failureText(db_, "cannot remove"));
    return Status::success();
}

namespace {

// The condition on the substring index that every CJK term meets: terms of three letters or more
// through the trigram index, shorter ones by a scan of the (small) CJK text.
struct GramsCondition {
    std::string sql;
    std::string match;
    std::vector<QString> shortTerms;
};

GramsCondition gramsCondition(const std::vector<QString>& terms) {
    GramsCondition c;
    std::vector<std::string> parts;
    for (const QString& term : terms) {
        if (term.toUcs4().size() >= 3) {
            if (!c.match.empty()) c.match += ' ';
            c.match += '"' + term.toStdString() + '"';
        } else {
            c.shortTerms.push_back(term);
        }
    }
    if (!c.match.empty()) parts.push_back("grams MATCH ?");
    for (size_t i = 0; i < c.shortTerms.size(); ++i) parts.push_back("instr(grams.body, ?) > 0");
    for (size_t i = 0; i < parts.size(); ++i) c.sql += (i ? " AND " : "") + parts[i];
    return c;
}

int bindGrams(Statement& s, int i, const GramsCondition& c) {
    if (!c.match.empty()) s.bind(i++, c.match);
    for (const QString& term : c.shortTerms) s.bind(i++, term);
    return i;
}

std::string limitClause(size_t limit, size_t offset) {
    return " LIMIT " + (limit ? std::to_string(limit) : std::string("-1")) + " OFFSET " + std::to_string(offset);
}

}  // namespace

namespace {

struct Match {
    std::string folder, name;
    int64_t id = 0;
    double score = 0;
};

}  // namespace

Result<std::vector<IndexHit>> SearchIndex::search(const IndexQuery& query, const std::string& folder,
                                                  size_t limit, size_t snippets) {
    using R = Result<std::vector<IndexHit>>;
    if (query.empty()) return R::success({});
    if (query.wordsMatch.empty()) return searchCjkOnly(query, folder, limit, snippets);
    const GramsCondition grams = gramsCondition(query.cjkTerms);
    // The words index leads (CROSS JOIN) and hands its matches newest first, so the scoring
    // stops after the first kRankedMatches instead of scoring every match and sorting them.
    std::string where = " FROM words CROSS JOIN docs ON docs.id = words.rowid WHERE words MATCH ?";
    if (!folder.empty()) where += " AND docs.folder = ?";
    if (!grams.sql.empty()) where += " AND words.rowid IN (SELECT rowid FROM grams WHERE " + grams.sql + ")";
    auto bindAll = [&](Statement& s) {
        int i = 1;
        s.bind(i++, query.wordsMatch);
        if (!folder.empty()) s.bind(i++, folder);
        return bindGrams(s, i, grams);
    };
    Statement ranked(db_, "SELECT docs.folder, docs.name, words.rowid, bm25(words)" + where +
                              " ORDER BY words.rowid DESC LIMIT " + std::to_string(kRankedMatches));
    if (!ranked.ok()) return R::failure(failureText(db_, "cannot search"));
    bindAll(ranked);
    std::vector<Match> matches;
    int rc;
    while ((rc = ranked.step()) == SQLITE_ROW)
        matches.push_back({ranked.text(0), ranked.text(1), ranked.integer(2), sqlite3_column_double(ranked.raw(), 3)});
    if (rc != SQLITE_DONE) return R::failure(failureText(db_, "cannot search"));
    std::sort(matches.begin(), matches.end(), [](const Match& a, const Match& b) {
        return std::tie(a.score, a.folder, a.name) < std::tie(b.score, b.folder, b.name);
    });
    if (matches.size() == kRankedMatches && (limit == 0 || limit > kRankedMatches)) {
        // The rest, unscored, newest first.
        Statement rest(db_, "SELECT docs.folder, docs.name, words.rowid" + where +
                                " AND words.rowid < ? ORDER BY words.rowid DESC" +
                                limitClause(limit ? limit - kRankedMatches : 0, 0));
        if (!rest.ok()) return R::failure(failureText(db_, "cannot search"));
        int64_t oldest = matches.front().id;
        for (const Match& m : matches) oldest = std::min(oldest, m.id);
        rest.bind(bindAll(rest), oldest);
        while ((rc = rest.step()) == SQLITE_ROW) matches.push_back({rest.text(0), rest.text(1), rest.integer(2), 0});
        if (rc != SQLITE_DONE) return R::failure(failureText(db_, "cannot search"));
    }
    if (limit && matches.size() > limit) matches.resize(limit);
    std::vector<IndexHit> hits;
    hits.reserve(matches.size());
    for (Match& m : matches) hits.push_back({std::move(m.folder), std::move(m.name), {}});
    // Snippets cost a read of the text: only the first results get one, each looked up by its
    // row, so the matching is not run over every document a second time.
    Statement& snippet = cached("SELECT snippet(words, 0, char(1), char(2), '…', 16) FROM words "
                                "WHERE words MATCH ? AND rowid = ?");
    for (size_t n = 0; n < std::min(snippets, matches.size()); ++n) {
        if (n) snippet.reset();
        snippet.bind(1, query.wordsMatch);
        snippet.bind(2, matches[n].id);
        if (snippet.step() == SQLITE_ROW) hits[n].snippet = snippet.text(0);
    }
    snippet.reset();
    return R::success(std::move(hits));
}

Result<std::vector<IndexHit>> SearchIndex::searchCjkOnly(const IndexQuery& query, const std::string& folder,
                                                         size_t limit, size_t snippets) {
    using R = Result<std::vector<IndexHit>>;
    const GramsCondition grams = gramsCondition(query.cjkTerms);
    std::string sql = "SELECT docs.folder, docs.name, grams.body FROM grams JOIN docs ON docs.id = grams.rowid WHERE " +
                      grams.sql;
    if (!folder.empty()) sql += " AND docs.folder = ?";
    sql += grams.match.empty() ? " ORDER BY docs.folder, docs.name" : " ORDER BY bm25(grams), docs.folder, docs.name";
    Statement s(db_, sql + limitClause(limit, 0));
    if (!s.ok()) return R::failure(failureText(db_, "cannot search"));
    const int i = bindGrams(s, 1, grams);
    if (!folder.empty()) s.bind(i, folder);
    std::vector<IndexHit> hits;
    int rc;
    while ((rc = s.step()) == SQLITE_ROW) {
        std::string snippet;
        if (hits.size() < snippets) snippet = substringSnippet(QString::fromStdString(s.text(2)), query.cjkTerms, 24);
        hits.push_back({s.text(0), s.text(1), std::move(snippet)});
    }
    if (rc != SQLITE_DONE) return R::failure(failureText(db_, "cannot search"));
    return R::success(std::move(hits));
}

}  // namespace corvada
