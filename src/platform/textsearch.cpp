/*
 * Prepares a search text once, as a literal or a regular expression, and matches it against raw
 * file bytes or decoded text, then applies it to every .rtf file directly in a folder.
 * searchRtfFiles lists and sorts the names, opens the folder once and lets threads claim file
 * indexes from a shared atomic counter. Each thread reads whole files into its own reused buffer,
 * passes them through openPrivateInPlace, and sets a per-index hit flag. Extra threads get their
 * own matcher copies because byte matching folds into a mutable scratch string. Hits are gathered
 * in name order after every thread is joined.
 */
#include "platform/textsearch.h"

#include <algorithm>
#include <atomic>
#include <thread>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QRegularExpression>

#include "storage/privatefile.h"

namespace corvada {

namespace {

// Folds only A to Z by adding 32, so 'Q' (81) becomes 113, 'q'; bytes of 128 and up, such as UTF-8
// sequences, pass unchanged, so accented letters are not folded.
unsigned char asciiLower(unsigned char c) { return (c >= 'A' && c <= 'Z') ? c + 32 : c; }

void foldAsciiInto(std::string_view bytes, std::string& out) {
    // Resizing rather than appending lets a reused out keep its capacity; afterwards its size
    // equals that of bytes.
    out.resize(bytes.size());
    for (size_t i = 0; i < bytes.size(); ++i)
        out[i] = static_cast<char>(asciiLower(static_cast<unsigned char>(bytes[i])));
}

bool containsBytes(std::string_view haystack, std::string_view needle) {
    // A plain byte search with explicit lengths, so NUL bytes inside a file do not cut the
    // haystack short.
    return memmem(haystack.data(), haystack.size(), needle.data(), needle.size()) != nullptr;
}

bool hasRtfSuffix(const char* name) {
    const size_t n = std::strlen(name);
    // n > 4 requires a name before the suffix, so a file named just ".rtf" is skipped; the
    // comparison is case-sensitive, so ".RTF" is skipped too.
    return n > 4 && std::memcmp(name + n - 4, ".rtf", 4) == 0;
}

bool isRegularFile(int dirFd, const dirent* entry) {
    if (entry->d_type == DT_REG) return true;
    // For an unknown type or a symlink, fstatat with flags 0 follows the link, so a link to a
    // regular file counts and a broken link does not.
    if (entry->d_type != DT_UNKNOWN && entry->d_type != DT_LNK) return false;
    struct stat st {};
    return fstatat(dirFd, entry->d_name, &st, 0) == 0 && S_ISREG(st.st_mode);
}

// Reads the whole file into buffer (reused between files to spare allocations).
bool readFileAt(int dirFd, const std::string& name, std::string& buffer) {
    const int fd = openat(dirFd, name.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    bool ok = fstat(fd, &st) == 0;
    size_t used = 0;
    // One byte past st_size lets a file of the stated size finish with a read of 0 without
    // growing; a file that grew meanwhile, or reports size 0, is still read in full through the
    // growth below.
    if (ok) buffer.resize(static_cast<size_t>(st.st_size) + 1);
    while (ok) {
        if (used == buffer.size()) buffer.resize(buffer.size() * 2 + 4096);
        const ssize_t got = read(fd, buffer.data() + used, buffer.size() - used);
        if (got < 0) ok = false;
        // A read error fails the whole file; a read of 0 is end of file.
        if (got <= 0) break;
        used += static_cast<size_t>(got);
    }
    close(fd);
    // Trims to the bytes actually read while the capacity stays for the next file.
    buffer.resize(used);
    // Kept posts and drafts are private files: searched as they read, never as sealed bytes.
    return ok && openPrivateInPlace(buffer);
}

}  // namespace

// text and options are kept so copy() can rebuild an equal matcher; valid stays false for an empty
// text and for a pattern that does not compile.
struct TextMatcher::Impl {
    std::string text;
    TextSearchOptions options;
    std::string literal;        // folded to ASCII lower case when case is ignored
    QString literalText;        // for decoded text
    QRegularExpression pattern;
    bool valid = false;
    mutable std::string folded;  // scratch copy of the bytes being searched
};

TextMatcher::TextMatcher(const std::string& text, TextSearchOptions options)
    : d_(std::make_unique<Impl>()) {
    d_->text = text;
    d_->options = options;
    // An empty text leaves valid false, so every match call then returns false.
    if (text.empty()) return;
    if (options.regularExpression) {
        // Unicode properties: accented letters are letters for \w, \b and case folding.
        QRegularExpression::PatternOptions flags =
            QRegularExpression::MultilineOption | QRegularExpression::UseUnicodePropertiesOption;
        if (!options.caseSensitive) flags |= QRegularExpression::CaseInsensitiveOption;
        d_->pattern = QRegularExpression(QString::fromStdString(text), flags);
        d_->valid = d_->pattern.isValid();
        if (d_->valid) d_->pattern.optimize();
        return;
    }
    // literalText keeps its original case; matchesText and findInText ignore case through Qt's
    // comparison instead.
    d_->literalText = QString::fromStdString(text);
    if (options.caseSensitive) {
        d_->literal = text;
    } else {
        foldAsciiInto(text, d_->literal);
    }
    d_->valid = true;
}

TextMatcher::~TextMatcher() = default;

// Rebuilds from text and options instead of sharing Impl, so the copy owns its scratch string and
// pattern.
std::unique_ptr<TextMatcher> TextMatcher::copy() const {
    return std::make_unique<TextMatcher>(d_->text, d_->options);
}

bool TextMatcher::valid() const { return d_->valid; }

bool TextMatcher::matchesBytes(std::string_view bytes) const {
    if (!d_->valid) return false;
    // Each call decodes the bytes as UTF-8 into a new QString before matching.
    if (d_->options.regularExpression)
        return d_->pattern
            .match(QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size())))
            .hasMatch();
    if (d_->options.caseSensitive) return containsBytes(bytes, d_->literal);
    // Writes into the matcher's mutable scratch string, which is why one matcher must not serve
    // two threads at once.
    foldAsciiInto(bytes, d_->folded);
    return containsBytes(d_->folded, d_->literal);
}

bool TextMatcher::matchesText(const QString& text) const {
    if (!d_->valid) return false;
    if (d_->options.regularExpression) return d_->pattern.match(text).hasMatch();
    return text.contains(d_->literalText,
                         d_->options.caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive);
}

std::optional<std::pair<qsizetype, qsizetype>> TextMatcher::findInText(const QString& text) const {
    if (!d_->valid) return std::nullopt;
    if (d_->options.regularExpression) {
        const QRegularExpressionMatch match = d_->pattern.match(text);
        if (!match.hasMatch()) return std::nullopt;
        return std::make_pair(match.capturedStart(), match.capturedLength());
    }
    const qsizetype at =
        text.indexOf(d_->literalText, 0, d_->options.caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive);
    if (at < 0) return std::nullopt;
    // The length returned is that of the search text itself.
    return std::make_pair(at, d_->literalText.size());
}

std::vector<std::string> listRtfFiles(const std::string& folder) {
    std::vector<std::string> names;
    DIR* dir = opendir(folder.c_str());
    if (!dir) return names;
    const int dirFd = dirfd(dir);
    while (const dirent* entry = readdir(dir)) {
        if (hasRtfSuffix(entry->d_name) && isRegularFile(dirFd, entry))
            names.emplace_back(entry->d_name);
    }
    closedir(dir);
    // Sorting by byte value keeps the result order independent of directory order.
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::string> searchRtfFiles(const std::string& folder, const TextMatcher& matcher,
                                        const AlsoMatches& alsoMatches) {
    std::vector<std::string> found;
    if (!matcher.valid()) return found;
    // The descriptor lets readFileAt open each name relative to the folder with openat.
    const int dirFd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0) return found;
    const std::vector<std::string> names = listRtfFiles(folder);
    // vector<char> rather than vector<bool>: each thread writes only its own elements, and packed
    // bits would make neighbouring writes share storage.
    std::vector<char> hit(names.size(), 0);
    std::atomic<size_t> next{0};
    auto work = [&](const TextMatcher& m) {
        std::string buffer;  // reused between files to spare allocations
        // next++ hands each index to exactly one thread; a thread stops once the counter passes
        // the end.
        for (size_t i = next++; i < names.size(); i = next++) {
            if (!readFileAt(dirFd, names[i], buffer)) continue;
            // alsoMatches runs only when the raw bytes do not match, and receives this thread's
            // own matcher.
            hit[i] = m.matchesBytes(buffer) || (alsoMatches && alsoMatches(buffer, m));
        }
    };
    // Decoding documents is the slow part and each file stands alone: one thread a core, but
    // not for a handful of files.
    const size_t threads = std::clamp<size_t>(std::min<size_t>(std::thread::hardware_concurrency(), 8),
                                              1, names.size() / 16 + 1);
    // copies must outlive the threads, which hold references to them; they are destroyed only
    // after the joins below.
    std::vector<std::unique_ptr<TextMatcher>> copies;
    std::vector<std::thread> workers;
    // The count is capped at 8 and the core count, at least 1, and at names/16 + 1: 40 files on 12
    // cores give min(12, 8) = 8, clamped to 40/16 + 1 = 3, so two threads start here and the
    // caller is the third.
    for (size_t t = 1; t < threads; ++t) {
        copies.push_back(matcher.copy());
        workers.emplace_back(work, std::cref(*copies.back()));
    }
    work(matcher);
    // Joining before hit is read makes every thread's writes visible here.
    for (std::thread& w : workers) w.join();
    close(dirFd);
    for (size_t i = 0; i < names.size(); ++i)
        if (hit[i]) found.push_back(names[i]);
    return found;
}

}  // namespace corvada
