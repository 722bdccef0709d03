#include "posts/export/htmltext.h"

namespace corvada {

QString htmlEscaped(QStringView text) {
    QString out;
    out.reserve(text.size() + text.size() / 8);
    for (const QChar c : text) {
        switch (c.unicode()) {
        case u'&': out += QLatin1String("&amp;"); break;
        case u'<': out += QLatin1String("&lt;"); break;
        case u'>': out += QLatin1String("&gt;"); break;
        case u'"': out += QLatin1String("&quot;"); break;
        case u'\'': out += QLatin1String("&#39;"); break;
        default:
            // XML (and so any checker of the output) refuses the other C0 controls and the two
            // non-characters; nothing visible is lost.
            if ((c.unicode() < 0x20 && c != u'\t' && c != u'\n') || c.unicode() == 0xFFFE ||
                c.unicode() == 0xFFFF)
                break;
            out += c;
        }
    }
    return out;
}

QString cssFontFamily(QStringView family) {
    QString out;
    for (const QChar c : family)
        if (c.isLetterOrNumber() || c == u' ' || c == u'-' || c == u'_') out += c;
    return out.trimmed();
}

}  // namespace corvada
