#pragma once
#include <string>
#include <vector>

#include "posts/export/exportedposts.h"
#include "posts/export/posthtml.h"

namespace corvada {

// Writes one PDF of the whole forum: a first page naming the forum, then every post (bodies[i]
// belongs to forum.posts[i]) on a new page under its title, author, date and tags. The file is
// replaced only once it is complete. Returns "" on success, else the reason.
[[nodiscard]] std::string writeForumPdf(const std::string& path, const std::string& forumId,
                                        const ForumPosts& forum, const std::vector<PostBody>& bodies);

}  // namespace corvada
