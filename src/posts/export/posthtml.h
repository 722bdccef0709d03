#pragma once
#include <QImage>
#include <QString>

#include <vector>

class QTextDocument;

namespace corvada {

// A picture of a post body, to be written beside the page as fileName.
struct BodyPicture {
    QString fileName;
    QImage image;
};

struct PostBody {
    QString html;                       // paragraphs only, no page around them
    std::vector<BodyPicture> pictures;  // each picture once, in order of first use
};

// The HTML of a document as the RTF reader built it: paragraphs with their direction, alignment
// and indents, runs with their formatting, pictures as <img> of files named pictureStem-N.png, and
// links. Only addresses the client itself would open (http, https, mailto) stay links; the text
// of any other link is kept as plain text. Everything is escaped; the result is well formed.
PostBody postBodyHtml(const QTextDocument& doc, const QString& pictureStem);

}  // namespace corvada
