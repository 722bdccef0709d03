#include "posts/export/forumpdf.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QSaveFile>
#include <QTextDocument>
#include <QUrl>

#include <map>

#include "posts/counttext.h"
#include "posts/export/exportpages.h"
#include "posts/export/htmltext.h"

namespace corvada {

namespace {

// The family every part of the PDF is set in: bodies keep their bold, italics and sizes, but
// not the fonts their writers chose, so headings and text read as one document.
const QString kFamily = QStringLiteral("DejaVu Sans");

QString dateOf(const ExportedPost& post) {
    return htmlEscaped(post.dateText.isEmpty() ? QStringLiteral("no date") : post.dateText);
}

// The first page(s): the forum, its count and a table of the posts, as on index.html.
QString contentsHtml(const std::string& forumId, const ForumPosts& forum) {
    QString html = QLatin1String("<h1>Forum ") + htmlEscaped(QString::fromStdString(forumId)) +
                   QLatin1String("</h1><p>") + QString::fromStdString(postCountText(qsizetype(forum.posts.size()))) +
                   QLatin1String(", oldest first.</p><h2>Contents</h2>"
                                 "<table cellspacing=\"0\" cellpadding=\"3\" width=\"100%\">"
                                 "<tr><th align=\"left\">#</th><th align=\"left\">Title</th>"
                                 "<th align=\"left\">Author</th><th align=\"left\">Date</th></tr>");
    for (size_t i = 0; i < forum.posts.size(); ++i) {
        const ExportedPost& post = forum.posts[i];
        html += QLatin1String("<tr><td>") + QString::number(i + 1) + QLatin1String("</td><td>") +
                htmlEscaped(shownTitle(post.rec)) + QLatin1String("</td><td>") + htmlEscaped(shownAuthor(post.rec)) +
                QLatin1String("</td><td>") + dateOf(post) + QLatin1String("</td></tr>");
    }
    return html + QLatin1String("</table>");
}

// A reply names the post it answers by its number in this PDF, or by its title when that post
// is not in it.
QString replyLine(const ExportedPost& post, const std::map<std::string, size_t>& numbers) {
    if (post.parentCid.empty()) return {};
    const auto numbered = numbers.find(post.parentCid);
    const QString title = htmlEscaped(shownTitle(post.parent));
    if (numbered == numbers.end())
        return QLatin1String("<p><i>In reply to ") + title + QLatin1String(" (not downloaded on this computer)</i></p>");
    return QLatin1String("<p><i>In reply to ") + QString::number(numbered->second) + QLatin1String(". ") + title +
           QLatin1String("</i></p>");
}

// One post after another: its number and title, a by-line, the body, and a rule before the next.
QString postHtml(size_t number, const ExportedPost& post, const PostBody& body, bool first,
                 const std::map<std::string, size_t>& numbers) {
    QString html = first ? QStringLiteral("<h2 style=\"page-break-before:always\">")
                         : QStringLiteral("<hr/><h2 style=\"margin-top:18px\">");
    html += QString::number(number) + QLatin1String(". ") + htmlEscaped(shownTitle(post.rec)) +
            QLatin1String("</h2><p><i>By ") + htmlEscaped(shownAuthor(post.rec)) + QLatin1String(", ") +
            dateOf(post) + QLatin1String(". Tags: ") + htmlEscaped(shownTags(post.rec)) +
            QLatin1String("</i></p>") + replyLine(post, numbers);
    return html + body.html;
}

void setOneFamily(QTextDocument& doc) {
    QFont font = doc.defaultFont();
    font.setFamilies({kFamily});
    doc.setDefaultFont(font);
    QTextCursor all(&doc);
    all.select(QTextCursor::Document);
    QTextCharFormat family;
    family.setFontFamilies(QStringList{kFamily});
    all.mergeCharFormat(family);
}

}  // namespace

std::string writeForumPdf(const std::string& path, const std::string& forumId, const ForumPosts& forum,
                          const std::vector<PostBody>& bodies) {
    QString html = contentsHtml(forumId, forum);
    std::map<std::string, size_t> numbers;  // by content id
    for (size_t i = 0; i < forum.posts.size() && i < bodies.size(); ++i) numbers.emplace(forum.posts[i].rec.cid, i + 1);
    for (size_t i = 0; i < forum.posts.size() && i < bodies.size(); ++i)
        html += postHtml(i + 1, forum.posts[i], bodies[i], i == 0, numbers);
    QTextDocument doc;
    doc.setHtml(html);
    setOneFamily(doc);
    // Picture file names are unique across the forum (they start with the post's content id).
    for (const PostBody& body : bodies)
        for (const BodyPicture& picture : body.pictures)
            doc.addResource(QTextDocument::ImageResource, QUrl(picture.fileName), picture.image);

    QSaveFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::WriteOnly)) return "cannot write " + path + ": " + file.errorString().toStdString();
    {
        QPdfWriter writer(&file);
        writer.setTitle(QLatin1String("Forum ") + QString::fromStdString(forumId));
        writer.setCreator(QStringLiteral("Corvada"));
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setPageMargins(QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter);
        doc.print(&writer);
    }
    if (!file.commit()) return "cannot write " + path + ": " + file.errorString().toStdString();
    return "";
}

}  // namespace corvada
