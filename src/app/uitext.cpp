#include "app/uitext.h"

#include <QWidget>

namespace corvada {

QString uiText(const std::string& utf8) {
    QString s = QString::fromStdString(utf8);
    s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return s;
}

void setHint(QWidget* w, const std::string& utf8) { w->setToolTip(uiText(utf8)); }

}  // namespace corvada
