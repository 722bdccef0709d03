/*
 * Decides which document links may be opened: the address is parsed strictly, and the lower-cased
 * scheme then decides; every other scheme is refused.
 */
#include "platform/linksafety.h"

#include <QUrl>

namespace corvada {

bool isOpenableLink(const QString& address) {
    const QUrl url(address, QUrl::StrictMode);
    if (!url.isValid()) return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        return !url.host().isEmpty();
    if (scheme == QLatin1String("mailto")) return !url.path().isEmpty();
    return false;
}

}  // namespace corvada
