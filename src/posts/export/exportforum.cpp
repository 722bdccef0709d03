/*
 * Writes a forum export. It checks the forum id, unseals the passphrase, reads the index and gets
 * the downloaded posts from downloadedPosts. Then it writes each post's RTF, HTML page and
 * pictures under posts/, then index.html, and, when a PDF path is given, one PDF built from the
 * kept bodies. Each file goes through QSaveFile, and the first error ends the export with
 * ExportFailed, while files written before it stay. exportDisclosureText gives the words shown
 * about what an export puts in the clear.
 */
#include "posts/export/exportforum.h"

#include <QDir>
#include <QSaveFile>
#include <QTextDocument>

#include <optional>
#include <vector>

#include "posts/export/exportedposts.h"
#include "posts/export/exportpages.h"
#include "posts/export/forumpdf.h"
#include "posts/export/posthtml.h"
#include "platform/rtf/rtf.h"
#include "posts/postfiles.h"
#include "storage/forumsecrets.h"
#include "storage/privatefile.h"
#include "storage/textfile.h"
#include "platform/translation.h"

namespace corvada {
namespace {

// "" when written; the old file stays until the new one is complete.
std::string writeWhole(const QString& path, const QByteArray& bytes) {
    // Fails when the open fails, when fewer bytes were written than given, or when the commit
    // fails. Only the commit replaces the target file.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        return "cannot write " + path.toStdString() + ": " + file.errorString().toStdString();
    return "";
}

std::string writeImage(const QString& path, const QImage& image) {
    QSaveFile file(path);
    // The PNG is encoded straight into the save file, so the target is replaced only when both the
    // encoding and the commit succeed.
    if (!file.open(QIODevice::WriteOnly) || !image.save(&file, "PNG") || !file.commit())
        return "cannot write " + path.toStdString() + ": " + file.errorString().toStdString();
    return "";
}

// The forum passphrase opens sealed titles and tags; without it nothing can be shown unsealed,
// so the export stops rather than write sealed text.
std::optional<std::string> forumPassphrase(const std::string& programFolder, const std::string& forumId) {
    // The error text of the sealed read is dropped: the caller reports only that the forum cannot
    // be opened.
    auto passphrase = readSealedText(passphraseFilePath(programFolder, forumId));
    if (!passphrase.ok()) return std::nullopt;
    return passphrase.value();
}

// Writes one post's files and returns its body for the PDF; "" in *error when all went well.
PostBody exportPost(const std::string& forumId, const ExportedPost& post, const QDir& postsDir, int* pictures,
                    std::string* error) {
    bool readable = false;
    const std::string bytes = readPrivateFile(post.documentPath, &readable);
    // On a failed read the empty body is returned with *error set, and exportForum then stops.
    if (!readable) {
        *error = "cannot read the downloaded post " + post.documentPath;
        return {};
    }
    const QString cid = QString::fromStdString(post.rec.cid);
    const QByteArray rtf = QByteArray::fromStdString(bytes);
    QTextDocument doc;
    (void)readRtf(rtf, &doc);  // what cannot be read is left out, as in the window
    PostBody body = postBodyHtml(doc, cid);
    *error = writeWhole(postsDir.filePath(cid + QLatin1String(".rtf")), rtf);
    if (error->empty())
        *error = writeWhole(postsDir.filePath(cid + QLatin1String(".html")), postPage(forumId, post, body.html).toUtf8());
    for (const BodyPicture& picture : body.pictures) {
        if (!error->empty()) break;
        *error = writeImage(postsDir.filePath(picture.fileName), picture.image);
        ++*pictures;
    }
    return body;
}

}  // namespace

ExportOutcome exportForum(const ExportRequest& request) {
    // The id names a folder: the letters-and-digits rule of content ids keeps it inside the workspace.
    if (!isSafeCid(request.forumId)) return ExportFailed{"a forum id has only letters and digits"};
    const std::string indexPath = indexFilePath(request.programFolder, request.forumId);
    const auto passphrase = forumPassphrase(request.programFolder, request.forumId);
    if (!passphrase) return ExportFailed{"the forum " + request.forumId + " cannot be opened on this computer"};
    bool readable = false;
    // Read as raw bytes. downloadedPosts unseals what it needs with the passphrase.
    const std::string indexText = readFileBytes(indexPath, &readable);
    if (!readable) return ExportFailed{"the forum " + request.forumId + " has no index on this computer yet"};

    const ForumPosts forum = downloadedPosts(request.programFolder, request.forumId, indexText, *passphrase);
    const QDir target(QString::fromStdString(request.targetFolder));
    // mkpath creates the target folder and posts/ inside it, whichever of them is missing.
    if (!target.mkpath(QStringLiteral("posts"))) return ExportFailed{"cannot create " + request.targetFolder + "/posts"};
    const QDir postsDir(target.filePath(QStringLiteral("posts")));

    ExportDone done;
    done.notDownloaded = forum.notDownloaded;
    std::vector<PostBody> bodies;
    for (const ExportedPost& post : forum.posts) {
        std::string error;
        PostBody body = exportPost(request.forumId, post, postsDir, &done.pictures, &error);
        if (!error.empty()) return ExportFailed{error};
        // Bodies (with their pictures) are kept only for the PDF, which needs them all at once.
        if (!request.pdfPath.empty()) bodies.push_back(std::move(body));
        ++done.posts;
    }
    // index.html is written only after every post succeeded, so a failed export leaves no new
    // index page.
    const std::string indexError =
        writeWhole(target.filePath(QStringLiteral("index.html")), indexPage(request.forumId, forum).toUtf8());
    if (!indexError.empty()) return ExportFailed{indexError};
    if (!request.pdfPath.empty()) {
        // writeForumPdf pairs posts and bodies by position. Here bodies hold one entry per post,
        // in forum.posts order.
        const std::string pdfError = writeForumPdf(request.pdfPath, request.forumId, forum, bodies);
        if (!pdfError.empty()) return ExportFailed{pdfError};
    }
    return done;
}

// The two texts differ only in naming the PDF of the whole forum.
std::string exportDisclosureText(bool withPdf) {
    if (withPdf)
        return translated("ExportForum",
                          "The export writes this forum's downloaded posts unsealed: each post as its RTF document "
                          "and as an HTML page with its pictures, an index page and one PDF of the whole forum, with "
                          "every post's title, author, date and tags in plain text. Anyone who can read the chosen "
                          "folder can read them. The exported files are not protected by your local key, as the "
                          "files Corvada keeps are: they stay readable until you delete them. Posts not downloaded "
                          "on this computer are left out; the forum passphrase, your credentials and the sealed "
                          "files are never written.");
    return translated("ExportForum",
                      "The export writes this forum's downloaded posts unsealed: each post as its RTF document and "
                      "as an HTML page with its pictures, an index page, with every post's title, author, date and "
                      "tags in plain text. Anyone who can read the chosen folder can read them. "
                      "The exported files are not protected by your local key, as the files Corvada keeps are: "
                      "they stay readable until you delete them. Posts not downloaded "
                      "on this computer are left out; the forum passphrase, your credentials and the sealed files are "
                      "never written.");
}

}  // namespace corvada
