/*
 * Helpers for the RTF tests: they read RTF into a QTextDocument through readRtf and look at
 * character formats fragment by fragment. They also make a small solid image and its encoded bytes
 * for building picture groups.
 */
#include "rtf_test_util.h"

#include "platform/rtf/rtf.h"

#include <QBuffer>
#include <QTextBlock>
#include <QTextFragment>

namespace corvada::test {

std::vector<Run> runsOf(const QTextDocument& doc)
{
    std::vector<Run> runs;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it) runs.push_back({it.fragment().text(), it.fragment().charFormat()});
    return runs;
}

QTextCharFormat formatAt(const QTextDocument& doc, int position)
{
    const QTextBlock b = doc.findBlock(position);
    for (auto it = b.begin(); !it.atEnd(); ++it) {
        const QTextFragment f = it.fragment();
        // A fragment covers a half-open range, so a position equal to a fragment's end belongs to
        // the next one. With fragments [0,3) and [3,5), position 3 gives the second fragment's
        // format. A position outside every fragment of its block gives an empty format.
        if (position >= f.position() && position < f.position() + f.length()) return f.charFormat();
    }
    return {};
}

QTextCharFormat formatOf(const QTextDocument& doc, const QString& needle)
{
    const int at = static_cast<int>(doc.toRawText().indexOf(needle));
    return at < 0 ? QTextCharFormat() : formatAt(doc, at);
}

std::unique_ptr<QTextDocument> readDoc(const QByteArray& rtf)
{
    auto doc = std::make_unique<QTextDocument>();
    readRtf(rtf, doc.get());
    return doc;
}

QImage sampleImage(int width, int height, QColor color)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(color);
    image.setPixelColor(0, 0, Qt::black);  // so that orientation mistakes show
    return image;
}

QByteArray encoded(const QImage& image, const char* format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

}  // namespace corvada::test
