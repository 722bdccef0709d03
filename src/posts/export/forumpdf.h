#pragma once
#include <string>
#include <vector>

#include "posts/export/exportedposts.h"
#include "posts/export/posthtml.h"

namespace corvada {

// Writes one PDF of the whole forum in one font family: a contents page naming the forum and
// listing its posts (number, title, author, date), then every post (bodies[i] belongs to
// forum.posts[i]) under its title, author, date and tags, one after another with a rule between
// them. The file is replaced only once it is complete. Returns "" on success, else the reason.
[[nodiscard]] std::string writeForumPdf(const std::string& path, const std::string& forumId,
                                        const ForumPosts& forum, const std::vector<PostBody>& bodies);

}  // namespace corvada
