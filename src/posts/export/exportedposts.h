#pragma once
#include <QString>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "posts/postrecord.h"

namespace corvada {

// A post of the index whose document is downloaded, with what the pages show about it.
struct ExportedPost {
    TMyRec rec;                    // titles and tags already unsealed
    std::string documentPath;      // the downloaded RTF document
    std::optional<int64_t> moment; // seconds after 1970-01-01 00:00 (offset applied), if valid
    QString dateText;              // as the posts list shows it; "" when the date is not valid
    QString isoDate;               // "yyyy-MM-ddTHH:mm:ss" of moment; "" when not valid
    // A reply: the post it answers, as the index lists it before the reply ("" for none).
    std::string parentCid;
    TMyRec parent;                 // that post's record (titles and tags unsealed)
    bool parentExported = false;   // whether that post is downloaded and exported too
};

struct ForumPosts {
    std::vector<ExportedPost> posts; // downloaded posts, oldest first; posts without a date last
    int notDownloaded = 0;           // listed posts (with a usable content id) not on this disk
};

// The moment of a post: the timestamp (a decimal integer) plus the index's offset.
std::optional<int64_t> postMoment(const std::string& timestamp, int32_t timeOffset);

// The downloaded posts the index text lists, each content id once (its first listing), each
// reply with the post it answers.
ForumPosts downloadedPosts(const std::string& programFolder, const std::string& forumId,
                           const std::string& indexText, const std::string& passphrase);

}  // namespace corvada
