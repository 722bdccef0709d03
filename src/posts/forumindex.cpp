#include "posts/forumindex.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <fcntl.h>
#include <unistd.h>

#include "posts/replytag.h"
#include "posts/tagset.h"
#include "storage/sealcipher.h"
#include "storage/sealed.h"
#include "storage/textfile.h"

namespace corvada {
namespace {

// Walks the lines of a text without copying them.
class LineCursor {
public:
    explicit LineCursor(std::string_view text) : rest_(text) {}

    std::string_view rest() const { return rest_; }

    bool next(std::string_view* line) {
        if (rest_.empty()) return false;
        size_t end = rest_.find_first_of("\r\n");
        if (end == std::string_view::npos) {
            *line = rest_;
            rest_ = {};
            return true;
        }
        *line = rest_.substr(0, end);
        size_t skip = (rest_[end] == '\r' && end + 1 < rest_.size() && rest_[end + 1] == '\n') ? 2 : 1;
        rest_.remove_prefix(end + skip);
        return true;
    }

private:
    std::string_view rest_;
};

std::string_view trimView(std::string_view s) {
    while (!s.empty() && static_cast<unsigned char>(s.front()) <= 32) s.remove_prefix(1);
    while (!s.empty() && static_cast<unsigned char>(s.back()) <= 32) s.remove_suffix(1);
    return s;
}

bool parseInt32(std::string_view text, int32_t* value) {
    text = trimView(text);
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        // from_chars reads a "-" of its own: "+-5" must not pass as -5.
        if (!text.empty() && text.front() == '-') return false;
    }
    if (text.empty()) return false;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), *value);
    return ec == std::errc() && end == text.data() + text.size();
}

bool carriesSelectedTag(const std::vector<std::string_view>& items,
                        const std::vector<std::string>& selected) {
    for (auto item : items)
        for (const auto& tag : selected)
            if (tagEqualsIgnoringCase(item, tag)) return true;
    return false;
}

}  // namespace

IndexHeader parseIndexHeader(std::string_view line) {
    IndexHeader header;
    size_t comma = line.find(',');
    header.balance = std::string(line.substr(0, comma));
    if (comma == std::string_view::npos) return header;
    std::string_view second = line.substr(comma + 1);
    second = second.substr(0, second.find(','));
    int32_t offset = 0;
    if (parseInt32(second, &offset)) header.timeOffset = offset;
    return header;
}

std::vector<std::string_view> splitIndexLines(std::string_view text) {
    std::vector<std::string_view> lines;
    LineCursor cursor(text);
    std::string_view line;
    while (cursor.next(&line)) lines.push_back(line);
    return lines;
}

namespace {

bool isSealedField(std::string_view field) {
    return field.substr(0, kSealedFieldMarker.size()) == kSealedFieldMarker;
}

std::string openField(std::string_view field, Cfb8Decrypter& decrypter) {
    if (!isSealedField(field)) return std::string(field);
    return unsealString(decrypter, field.substr(kSealedFieldMarker.size()));
}

}  // namespace

std::string openIndexField(std::string_view field, const std::string& passphrase) {
    if (!isSealedField(field)) return std::string(field);
    const SealKey key(passphrase);
    Cfb8Decrypter decrypter(key);
    return openField(field, decrypter);
}

namespace {

// Reads the complete five-line groups of text (lines after the header); tags, when given,
// gathers every tag. Returns what follows the last complete group.
std::string_view readPostGroups(std::string_view text, Cfb8Decrypter& decrypter,
                                const std::vector<std::string>* selectedTags, std::vector<TMyRec>& posts,
                                TagSet* tags) {
    LineCursor cursor(text);
    std::string_view group[5];
    for (;;) {
        const std::string_view rest = cursor.rest();
        int got = 0;
        while (got < 5 && cursor.next(&group[got])) ++got;
        if (got < 5) return rest;

        std::string tagLine = openField(trimView(group[1]), decrypter);
        auto items = splitTagItems(tagLine, /*trimItems=*/true);
        if (selectedTags) {
            if (!carriesSelectedTag(items, *selectedTags)) continue;
        } else if (tags) {
            for (auto item : items)
                if (!isReservedTagItem(item)) tags->add(item);
        }
        TMyRec& rec = posts.emplace_back();
        rec.author = std::string(trimView(group[0]));
        rec.tags = std::move(tagLine);
        rec.title = openField(group[2], decrypter);
        rec.cid = std::string(group[3]);
        rec.timestamp = std::string(group[4]);
    }
}

// Five lines per post: growing the list step by step would move every record many times.
void reserveFor(std::vector<TMyRec>& posts, std::size_t lineBreaks) {
    posts.reserve(posts.size() + lineBreaks / 5 + 1);
}

// Every sealed field of one index shares the passphrase: its key is derived once per load, lives
// on the loading thread's stack and is wiped when the load ends.
void readAllPostGroups(std::string_view text, const std::string& passphrase,
                       const std::vector<std::string>* selectedTags, std::vector<TMyRec>& posts, TagSet* tags) {
    reserveFor(posts, size_t(std::count(text.begin(), text.end(), '\n')));
    const SealKey key(passphrase);
    Cfb8Decrypter decrypter(key);
    readPostGroups(text, decrypter, selectedTags, posts, tags);
}

class FileDescriptor {
public:
    explicit FileDescriptor(const std::string& path) : fd_(open(path.c_str(), O_RDONLY | O_CLOEXEC)) {}
    ~FileDescriptor() {
        if (fd_ >= 0) close(fd_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return fd_; }

    // Appends up to `room` bytes to buffer, read from `offset` (or from the file's position when
    // it is negative); 0 at the end of the file, -1 on an error.
    ssize_t readInto(std::string& buffer, std::size_t room, off_t offset = -1) {
        const std::size_t had = buffer.size();
        buffer.resize(had + room);
        ssize_t n;
        do n = offset < 0 ? read(fd_, buffer.data() + had, room) : pread(fd_, buffer.data() + had, room, offset);
        while (n < 0 && errno == EINTR);
        buffer.resize(had + std::size_t(n > 0 ? n : 0));
        return n;
    }

private:
    int fd_;
};

constexpr std::size_t kIndexChunkBytes = 1 << 20;

// The line breaks of the whole file, for reserving the posts list at once. Read at offsets, so
// the file's position stays at its start; the same open file is then parsed.
std::size_t countLineBreaks(FileDescriptor& file) {
    std::string chunk;
    std::size_t breaks = 0;
    for (off_t offset = 0;; offset += off_t(chunk.size())) {
        chunk.clear();
        if (file.readInto(chunk, kIndexChunkBytes, offset) <= 0) break;
        breaks += std::size_t(std::count(chunk.begin(), chunk.end(), '\n'));
    }
    return breaks;
}

// The complete lines at the start of buffer: up to its last line break, where a CR at the very
// end may yet be the first half of a CR LF and so ends nothing.
std::size_t completeLinesLength(std::string_view buffer) {
    if (!buffer.empty() && buffer.back() == '\r') buffer.remove_suffix(1);
    const std::size_t last = buffer.find_last_of("\r\n");
    return last == std::string_view::npos ? 0 : last + 1;
}

}  // namespace

LoadedIndex readIndex(std::string_view text, const std::string& passphrase,
                      const std::vector<std::string>* selectedTags) {
    LoadedIndex index;
    LineCursor cursor(text);
    std::string_view line;
    if (!cursor.next(&line)) return index;
    index.hasHeader = true;
    index.header = parseIndexHeader(line);

    TagSet tags;
    readAllPostGroups(cursor.rest(), passphrase, selectedTags, index.posts, &tags);
    if (!selectedTags) index.tags = tags.sorted();
    return index;
}

LoadedIndex readIndexFile(const std::string& path, const std::string& passphrase,
                          const std::vector<std::string>* selectedTags) {
    LoadedIndex index;
    FileDescriptor file(path);
    if (file.get() < 0) return index;
    reserveFor(index.posts, countLineBreaks(file));
    const SealKey key(passphrase);
    Cfb8Decrypter decrypter(key);
    TagSet tags;
    // Unread lines move to the front before the next chunk is appended: the buffer holds one
    // chunk and at most one unfinished group.
    std::string buffer;
    buffer.reserve(2 * kIndexChunkBytes);
    bool ended = false;
    while (!ended) {
        ended = file.readInto(buffer, kIndexChunkBytes) <= 0;
        std::string_view lines(buffer);
        if (!ended) lines = lines.substr(0, completeLinesLength(lines));
        std::size_t consumed = 0;
        if (!index.hasHeader) {
            LineCursor cursor(lines);
            std::string_view header;
            if (!cursor.next(&header)) continue;
            index.hasHeader = true;
            index.header = parseIndexHeader(header);
            consumed = lines.size() - cursor.rest().size();
        }
        lines.remove_prefix(consumed);
        const std::string_view rest = readPostGroups(lines, decrypter, selectedTags, index.posts, &tags);
        buffer.erase(0, consumed + lines.size() - rest.size());
    }
    if (!selectedTags) index.tags = tags.sorted();
    return index;
}

std::vector<TMyRec> parseIndexTail(std::string_view postLines, const std::string& passphrase) {
    std::vector<TMyRec> posts;
    readAllPostGroups(postLines, passphrase, nullptr, posts, nullptr);
    return posts;
}

}  // namespace corvada
