#pragma once
// Small helpers shared by the RTF tests: building documents and looking at their runs.
#include <QByteArray>
#include <QImage>
#include <QString>
#include <QTextCharFormat>
#include <QTextDocument>

#include <string>
#include <vector>

namespace corvada::test {

// The text and format of each fragment of a document, paragraph by paragraph.
struct Run {
    QString text;
    QTextCharFormat format;
};
std::vector<Run> runsOf(const QTextDocument& doc);

// The format of the character at a document position (its own, not the one before it).
QTextCharFormat formatAt(const QTextDocument& doc, int position);

// The runs whose text contains needle; the first one, or an invalid format when none does.
QTextCharFormat formatOf(const QTextDocument& doc, const QString& needle);

// Reads RTF (given as bytes) into a fresh document.
std::unique_ptr<QTextDocument> readDoc(const QByteArray& rtf);

// A small PNG image and its bytes in hex, as RTF writes them.
QImage sampleImage(int width, int height, QColor color);
QByteArray encoded(const QImage& image, const char* format);

}  // namespace corvada::test
