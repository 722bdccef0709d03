#include "accessibilitywalk.h"

#include <QAccessible>
#include <QWidget>

namespace corvada::test {

namespace {

// Roles a screen reader can announce as something to read or use.
bool sensibleRole(QAccessible::Role role) {
    switch (role) {
        case QAccessible::PushButton:
        case QAccessible::CheckBox:
        case QAccessible::RadioButton:
        case QAccessible::ButtonMenu:
        case QAccessible::ButtonDropDown:
        case QAccessible::ComboBox:
        case QAccessible::EditableText:
        case QAccessible::SpinBox:
        case QAccessible::Slider:
        case QAccessible::ProgressBar:
        case QAccessible::List:
        case QAccessible::ListItem:
        case QAccessible::Table:
        case QAccessible::Cell:
        case QAccessible::Tree:
        case QAccessible::TreeItem:
        case QAccessible::PageTabList:
        case QAccessible::PageTab:
        case QAccessible::Link:
        case QAccessible::StaticText:
            return true;
        default:
            return false;
    }
}

// Roles of controls whether or not they take the keyboard focus: used, or read for progress.
bool controlRole(QAccessible::Role role) {
    return role == QAccessible::PushButton || role == QAccessible::CheckBox ||
           role == QAccessible::RadioButton || role == QAccessible::Link ||
           role == QAccessible::ComboBox || role == QAccessible::SpinBox ||
           role == QAccessible::ProgressBar;
}

QString where(QAccessibleInterface* iface, const QString& parent, int index) {
    if (QObject* o = iface->object())
        return QString::fromUtf8(o->metaObject()->className()) + QLatin1Char(' ') + o->objectName();
    return parent + QStringLiteral(" / item %1").arg(index);
}

void walk(QAccessibleInterface* iface, const QString& place, std::vector<std::string>& faults) {
    // A widget that hands its focus on (a tab widget to its tab bar) is still announced as
    // focusable, so it needs a name too; as a container it may have a container's role.
    const QAccessible::Role role = iface->role();
    const auto* widget = qobject_cast<const QWidget*>(iface->object());
    const bool container = widget && widget->focusProxy() &&
                           (role == QAccessible::Client || role == QAccessible::Grouping);
    if (iface->state().focusable || controlRole(role)) {
        if (iface->text(QAccessible::Name).trimmed().isEmpty())
            faults.push_back((place + QStringLiteral(": no name")).toStdString());
        if (!sensibleRole(role) && !container)
            faults.push_back((place + QStringLiteral(": role %1").arg(int(role))).toStdString());
    }
    for (int i = 0; i < iface->childCount(); ++i)
        if (QAccessibleInterface* child = iface->child(i)) walk(child, where(child, place, i), faults);
}

}  // namespace

std::vector<std::string> accessibilityFaults(QWidget* window) {
    std::vector<std::string> faults;
    if (QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(window))
        walk(iface, where(iface, QString(), 0), faults);
    else
        faults.push_back("no accessible interface for the window");
    return faults;
}

}  // namespace corvada::test
