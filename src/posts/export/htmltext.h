#pragma once
#include <QString>
#include <QStringView>

namespace corvada {

// Text made safe for HTML element content and quoted attribute values, and well formed as XML
// too: & < > " ' become references, control characters other than tab and line end are
// dropped (no markup may carry them).
QString htmlEscaped(QStringView text);

// A font family name fit for a CSS declaration inside a quoted style attribute: only letters,
// digits, blanks, '-' and '_' are kept, so a name from a document cannot end the declaration.
QString cssFontFamily(QStringView family);

}  // namespace corvada
