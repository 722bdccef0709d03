#include "posts/export/forumpdf.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QSaveFile>
#include <QTextDocument>
#include <QUrl>

#include "posts/export/exportpages.h"
#include "posts/export/htmltext.h"

namespace corvada {

std::string writeForumPdf(const std::string& path, const std::string& forumId, const ForumPosts& forum,
                          const std::vector<PostBody>& bodies) {
    const QString forumName = htmlEscaped(QString::fromStdString(forumId));
    QString html = QLatin1String("<h1>Forum ") + forumName + QLatin1String("</h1><p>") +
                   QString::number(forum.posts.size()) + QLatin1String(" posts, oldest first.</p>");
    for (size_t i = 0; i < forum.posts.size() && i < bodies.size(); ++i) {
        const ExportedPost& post = forum.posts[i];
        html += QLatin1String("<h2 style=\"page-break-before:always\">") + htmlEscaped(shownTitle(post.rec)) +
                QLatin1String("</h2><p>By ") + htmlEscaped(shownAuthor(post.rec)) + QLatin1String(", ") +
                htmlEscaped(post.dateText.isEmpty() ? QStringLiteral("no date") : post.dateText) +
                QLatin1String(". Tags: ") + htmlEscaped(shownTags(post.rec)) + QLatin1String("</p><hr/>") +
                bodies[i].html;
    }
    QTextDocument doc;
    doc.setHtml(html);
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
