/*
 * Builds the export's HTML pages as strings. pageStart gives the shared head and style, postPage
 * gives each post's page, and indexPage gives index.html; both pages end with kPageEnd. Every
 * title, author, tag, date, id and cid goes through esc before it enters the markup, while the
 * body HTML is inserted as given. shownTitle, shownAuthor and shownTags supply the fallbacks used
 * both here and by the PDF. Reply references come from parentReference, whose link prefix depends
 * on where the page lies relative to posts/.
 */
#include "posts/export/exportpages.h"

#include <QStringList>

#include "posts/counttext.h"
#include "posts/export/htmltext.h"
#include "posts/replytag.h"

namespace corvada {
namespace {

QString esc(const QString& text) { return htmlEscaped(text); }
// The std::string fields are read as UTF-8 by fromStdString before escaping.
QString esc(const std::string& text) { return htmlEscaped(QString::fromStdString(text)); }

QString pageStart(const QString& title) {
    return QLatin1String("<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\"/>\n<title>") +
           esc(title) +
           QLatin1String("</title>\n<style>body{font-family:sans-serif;max-width:60em;margin:auto;padding:1em}"
                         "table{border-collapse:collapse}td,th{border:1px solid #ccc;padding:.3em .6em;"
                         "text-align:left}.about{color:#555}</style>\n</head>\n<body>\n");
}

const QLatin1String kPageEnd("</body>\n</html>\n");

// A post without a valid date gets the words "no date" and no time element. Otherwise the
// machine-readable datetime is isoDate and the shown text is dateText.
QString dateElement(const ExportedPost& post) {
    if (post.isoDate.isEmpty()) return QStringLiteral("<span class=\"date\">no date</span>");
    return QLatin1String("<time datetime=\"") + esc(post.isoDate) + QLatin1String("\">") + esc(post.dateText) +
           QLatin1String("</time>");
}

}  // namespace

QString shownTitle(const TMyRec& rec) {
    const QString title = QString::fromStdString(rec.title).trimmed();
    return title.isEmpty() ? QStringLiteral("(untitled)") : title;
}

QString shownAuthor(const TMyRec& rec) {
    // An empty author, or any author containing "--" (for example "a--b"), is shown as "(not
    // named)".
    if (rec.author.empty() || rec.author.find("--") != std::string::npos) return QStringLiteral("(not named)");
    return QString::fromStdString(rec.author);
}

QString shownTags(const TMyRec& rec) {
    QStringList tags;
    // Each item is a view into rec.tags, and it is copied into a QString at once.
    for (std::string_view tag : shownTagItems(rec.tags, /*trimItems=*/true))
        tags.push_back(QString::fromUtf8(tag.data(), qsizetype(tag.size())));
    return tags.join(QLatin1String(", "));
}

namespace {

// "In reply to <title>": a link to the answered post's page when it is exported, else its
// title and why there is no page. pagePrefix leads from the page written to the posts' pages.
QString parentReference(const ExportedPost& post, const QString& pagePrefix) {
    // Gives "" for a post that answers nothing. postPage checks this itself, while indexPage puts
    // the empty text in the cell.
    if (post.parentCid.empty()) return {};
    const QString title = esc(shownTitle(post.parent));
    if (!post.parentExported)
        return QLatin1String("In reply to <span dir=\"auto\">") + title +
               QLatin1String("</span> (not downloaded on this computer)");
    // The link is pagePrefix + cid + ".html". The prefix is "" on a post page, whose neighbours
    // share posts/, and "posts/" on index.html.
    return QLatin1String("In reply to <a dir=\"auto\" class=\"parent\" href=\"") + pagePrefix + esc(post.parentCid) +
           QLatin1String(".html\">") + title + QLatin1String("</a>");
}

}  // namespace

QString postPage(const std::string& forumId, const ExportedPost& post, const QString& bodyHtml) {
    const QString cid = QString::fromStdString(post.rec.cid);
    QString page = pageStart(shownTitle(post.rec));
    // Post pages lie in posts/, so the index is one folder up.
    page += QLatin1String("<p><a href=\"../index.html\">Forum ") + esc(forumId) + QLatin1String("</a></p>\n");
    // Titles take the direction of their own text, as the post's paragraphs do.
    page += QLatin1String("<h1 dir=\"auto\">") + esc(shownTitle(post.rec)) + QLatin1String("</h1>\n");
    page += QLatin1String("<p class=\"about\">By <span class=\"author\">") + esc(shownAuthor(post.rec)) +
            QLatin1String("</span>, ") + dateElement(post) + QLatin1String(". Tags: <span class=\"tags\">") +
            esc(shownTags(post.rec)) + QLatin1String("</span></p>\n");
    if (!post.parentCid.empty())
        page += QLatin1String("<p class=\"reply\">") + parentReference(post, QString()) + QLatin1String("</p>\n");
    // The RTF document lies beside this page in posts/ under the same cid.
    page += QLatin1String("<p><a href=\"") + esc(cid) + QLatin1String(".rtf\">RTF document</a></p>\n<hr/>\n");
    // bodyHtml is inserted unescaped: it is already markup, the HTML made from the post's
    // document.
    page += QLatin1String("<div class=\"post\">\n") + bodyHtml + QLatin1String("</div>\n");
    return page + kPageEnd;
}

QString indexPage(const std::string& forumId, const ForumPosts& forum) {
    QString page = pageStart(QLatin1String("Forum ") + QString::fromStdString(forumId));
    page += QLatin1String("<h1>Forum ") + esc(forumId) + QLatin1String("</h1>\n");
    page += QLatin1String("<p>") + QString::fromStdString(countText(qsizetype(forum.posts.size()), "downloaded post", "downloaded posts")) +
            QLatin1String(", oldest first.");
    // The verb follows the count: exactly one missing post gives "is", any other count gives
    // "are".
    if (forum.notDownloaded > 0)
        page += QLatin1String(" ") + QString::fromStdString(countText(forum.notDownloaded, "more post", "more posts")) +
                QLatin1String(forum.notDownloaded == 1 ? " of the index is not downloaded on this computer and is not included."
                                                      : " of the index are not downloaded on this computer and are not included.");
    page += QLatin1String("</p>\n<table>\n<thead><tr><th>Title</th><th>Author</th><th>Date</th><th>Tags</th>"
                          "<th>Document</th><th>Conversation</th></tr></thead>\n<tbody>\n");
    // Rows follow forum.posts, which downloadedPosts sorts oldest first, with undated posts at the
    // end.
    for (const ExportedPost& post : forum.posts) {
        const QString cid = esc(post.rec.cid);
        page += QLatin1String("<tr><td dir=\"auto\"><a href=\"posts/") + cid + QLatin1String(".html\">") +
                esc(shownTitle(post.rec)) + QLatin1String("</a></td><td>") + esc(shownAuthor(post.rec)) +
                QLatin1String("</td><td>") + dateElement(post) + QLatin1String("</td><td>") +
                esc(shownTags(post.rec)) + QLatin1String("</td><td><a href=\"posts/") + cid +
                QLatin1String(".rtf\">RTF</a></td><td>") + parentReference(post, QStringLiteral("posts/")) +
                QLatin1String("</td></tr>\n");
    }
    page += QLatin1String("</tbody>\n</table>\n");
    return page + kPageEnd;
}

}  // namespace corvada
