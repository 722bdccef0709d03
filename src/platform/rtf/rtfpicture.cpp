#include "platform/rtf/rtfsink.h"

namespace corvada::rtf {

QImage decodePicture(const Picture& picture)
{
    if (picture.truncated) return {};
    // Only what the picture claims to be is decoded; Qt's own limits guard against huge images.
    const char* format = nullptr;
    if (picture.kind == Picture::Kind::Png && picture.data.startsWith("\x89PNG\r\n\x1a\n")) format = "PNG";
    if (picture.kind == Picture::Kind::Jpeg && picture.data.startsWith("\xff\xd8\xff")) format = "JPEG";
    if (format == nullptr) return {};
    return QImage::fromData(picture.data, format);
}

}  // namespace corvada::rtf
