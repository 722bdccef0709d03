#pragma once
#include <QByteArray>
#include <QString>

#include <string_view>

namespace corvada {

// A lean pass over an RTF document that yields the same visible text as the full reader
// (rtfVisibleText) for the documents editors usually write: single-byte code pages, fonts,
// fields, Unicode escapes and skipped destinations. It builds no document, which makes searching
// thousands of files affordable. Returns false, leaving out alone, when the document holds
// something only the full reader handles (pictures, multi-byte code pages, limits reached).
bool scanVisibleText(std::string_view rtf, QString& out);

// The visible text used by search: the lean pass, or the full reader when the pass gives up.
QString searchableText(const QByteArray& bytes);

}  // namespace corvada
