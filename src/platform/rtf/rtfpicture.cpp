/*
 * Turns a picture's bytes into a size or an image through QImageReader, with formatOf deciding
 * what may be read: only data whose kind is PNG or JPEG and whose first bytes carry that format's
 * signature, and never truncated data. pictureHeaderSize reads just the header, decodePicture the
 * whole image, and picturePlaceholder gives the text shown instead of a picture.
 */
#include "platform/rtf/rtfsink.h"

#include <QBuffer>
#include <QImageReader>

namespace corvada::rtf {
namespace {

// Only what the picture claims to be is read.
const char* formatOf(const Picture& picture)
{
    if (picture.truncated) return nullptr;
    if (picture.kind == Picture::Kind::Png && picture.data.startsWith("\x89PNG\r\n\x1a\n")) return "PNG";
    if (picture.kind == Picture::Kind::Jpeg && picture.data.startsWith("\xff\xd8\xff")) return "JPEG";
    return nullptr;
}

}  // namespace

QString picturePlaceholder(QSize size)
{
    if (!size.isValid()) return QStringLiteral("[picture]");
    return QStringLiteral("[picture %1\u00D7%2]").arg(size.width()).arg(size.height());
}

QSize pictureHeaderSize(const Picture& picture)
{
    const char* format = formatOf(picture);
    if (format == nullptr) return {};
    QByteArray data = picture.data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    const QSize size = reader.size();
    // A header that parses to zero width or height counts as no size, so such a picture is not
    // shown.
    return size.isValid() && !size.isEmpty() ? size : QSize();
}

QImage decodePicture(const Picture& picture)
{
    QImage image;
    if (const char* format = formatOf(picture)) {
        QByteArray data = picture.data;
        QBuffer buffer(&data);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer, format);
        image = reader.read();
    }
    // A failed or partial read leaves an image whose size differs from the header size, so a
    // light-gray image of that size stands in; with no valid header size, the image read is
    // returned as it is, possibly null.
    if (image.size() != picture.size && picture.size.isValid()) {
        image = QImage(picture.size, QImage::Format_RGB32);
        image.fill(Qt::lightGray);
    }
    return image;
}

}  // namespace corvada::rtf
