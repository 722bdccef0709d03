#pragma once
#include <QString>

#include <string>
#include <vector>

#include "posts/export/exportedposts.h"

namespace corvada {

// Shown for a post without a title, and for an author who chose not to be named.
QString shownTitle(const TMyRec& rec);
QString shownAuthor(const TMyRec& rec);
// The tag line as a list: "a, b, c" (blank entries and reserved items dropped).
QString shownTags(const TMyRec& rec);

// The page of one post (posts/<cid>.html): title, author, date and tags above the body HTML,
// with links to the RTF document beside it, back to the index page and, for a reply, to the
// page of the post it answers.
QString postPage(const std::string& forumId, const ExportedPost& post, const QString& bodyHtml);

// index.html: one row per post in the given order, linking to its page and its RTF document,
// and a reply to the page of the post it answers.
QString indexPage(const std::string& forumId, const ForumPosts& forum);

}  // namespace corvada
