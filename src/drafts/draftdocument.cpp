#include "drafts/draftdocument.h"

#include <QTextDocument>

#include "platform/rtf/rtf.h"
#include "storage/textfile.h"

namespace corvada {

std::string newDraftDocument() {
    QTextDocument empty;
    return writeRtf(empty).toStdString();
}

bool isEmptyDraft(const std::string& bytes) {
    if (trim(bytes).empty() || bytes == newDraftDocument()) return true;
    const QByteArray rtf = QByteArray::fromStdString(bytes);
    if (!rtf.startsWith("{\\rtf")) return false;
    QTextDocument doc;
    readRtf(rtf, &doc);
    // A picture is an object character in the raw text; blanks and paragraph ends are nothing.
    return doc.toRawText().trimmed().isEmpty();
}

}  // namespace corvada
