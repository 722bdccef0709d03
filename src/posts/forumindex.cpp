#include "posts/forumindex.h"

#include <algorithm>
#include <charconv>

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

std::string openField(std::string_view field, const SealKey& key) {
    if (!isSealedField(field)) return std::string(field);
    return unsealString(key, std::string(field.substr(kSealedFieldMarker.size())));
}

}  // namespace

std::string openIndexField(std::string_view field, const std::string& passphrase) {
    if (!isSealedField(field)) return std::string(field);
    return openField(field, SealKey(passphrase));
}

namespace {

// Reads the five-line groups from the cursor's position on; tags, when given, gathers every tag.
// Every sealed field of one index shares the passphrase: its key is derived once per load, lives
// on the loading thread's stack and is wiped when the load ends.
void readPostGroups(LineCursor& cursor, std::size_t lineBreaks, const std::string& passphrase,
                    const std::vector<std::string>* selectedTags, std::vector<TMyRec>& posts,
                    TagSet* tags) {
    // Five lines per post: growing the list step by step would move every record many times.
    posts.reserve(posts.size() + lineBreaks / 5 + 1);
    const SealKey key(passphrase);
    std::string_view group[5];
    for (;;) {
        int got = 0;
        while (got < 5 && cursor.next(&group[got])) ++got;
        if (got < 5) break;

        std::string tagLine = openField(trimView(group[1]), key);
        auto items = splitTagItems(tagLine, /*trimItems=*/true);
        if (selectedTags) {
            if (!carriesSelectedTag(items, *selectedTags)) continue;
        } else if (tags) {
            for (auto item : items) tags->add(item);
        }
        TMyRec& rec = posts.emplace_back();
        rec.author = std::string(trimView(group[0]));
        rec.tags = std::move(tagLine);
        rec.title = openField(group[2], key);
        rec.cid = std::string(group[3]);
        rec.timestamp = std::string(group[4]);
    }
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
    readPostGroups(cursor, size_t(std::count(text.begin(), text.end(), '\n')), passphrase,
                   selectedTags, index.posts, &tags);
    if (!selectedTags) index.tags = tags.sorted();
    return index;
}

std::vector<TMyRec> parseIndexTail(std::string_view postLines, const std::string& passphrase) {
    std::vector<TMyRec> posts;
    LineCursor cursor(postLines);
    readPostGroups(cursor, size_t(std::count(postLines.begin(), postLines.end(), '\n')),
                   passphrase, nullptr, posts, nullptr);
    return posts;
}

}  // namespace corvada
