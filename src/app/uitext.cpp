/*
 * Prepares caption and hint text for display and sets widget tool tips from it.
 */
#include "app/uitext.h"

#include <QWidget>

namespace corvada {

QString uiText(const std::string& utf8) { return uiText(QString::fromStdString(utf8)); }

QString uiText(QString text) {
    // Only CR LF pairs change; a lone CR or a lone LF is kept as it is.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return text;
}

void setHint(QWidget* w, const std::string& utf8) { w->setToolTip(uiText(utf8)); }

void setHint(QWidget* w, const QString& text) { w->setToolTip(uiText(text)); }

}  // namespace corvada
