#pragma once
#include <QByteArray>
#include <QColor>
#include <QString>

class QTextDocument;

namespace corvada {

struct RtfReadResult {
    bool wasRtf = false;   // false: the bytes were not RTF and were shown as plain text
    QString warning;       // empty, or what was skipped or cut short (for diagnostics)
};

// Reads an RTF document into doc (replacing its content). Never throws, never hangs: depth and
// sizes are bounded; anything that is not RTF becomes plain text. Links are drawn underlined in
// linkColour, whatever colour the document gives them (a view passes its palette's).
RtfReadResult readRtf(const QByteArray& bytes, QTextDocument* doc, QColor linkColour = QColor(0, 0, 255));

// Writes doc as RTF that readRtf (and WordPad-class editors) read back with the same text,
// formatting, links and images.
QByteArray writeRtf(const QTextDocument& doc);

// The visible text of an RTF document as the reader decodes it (used by search).
QString rtfVisibleText(const QByteArray& bytes);

}  // namespace corvada
