#pragma once
#include <QString>

namespace corvada::rtf {

// The address a field instruction links to: `HYPERLINK "url"`, `HYPERLINK url` or
// `HYPERLINK \l "bookmark"` (as "#bookmark"). Empty for any other field.
QString hyperlinkTarget(const QString& instruction);

}  // namespace corvada::rtf
