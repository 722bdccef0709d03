/*
 * Gives LinkLabel an accessibility interface through a factory registered with Qt. Qt asks the
 * factory for each object by class name. The factory answers only for LinkLabel and returns null
 * for anything else, so other factories and the defaults still apply. The interface reports a link
 * or static-text role from linkLook. It names the label by its caption unless an accessible name
 * is set, and adds a press action that emits clicked() later from the event loop.
 */
#include "app/linklabelaccessible.h"

#include <QAccessibleWidget>
#include <QPointer>

#include "app/linklabel.h"

namespace corvada {

namespace {

class AccessibleLinkLabel : public QAccessibleWidget {
public:
    explicit AccessibleLinkLabel(LinkLabel* label) : QAccessibleWidget(label) {}

    QAccessible::Role role() const override {
        return label()->linkLook() ? QAccessible::Link : QAccessible::StaticText;
    }

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name && label()->accessibleName().isEmpty()) return label()->text();
        return QAccessibleWidget::text(t);
    }

    QStringList actionNames() const override {
        return QAccessibleWidget::actionNames() << pressAction();
    }

    // The click comes from the event loop, as a button's does: what it opens (a modal window)
    // must not hold up the answer to the screen reader that asked.
    void doAction(const QString& action) override {
        if (action != pressAction()) return QAccessibleWidget::doAction(action);
        QMetaObject::invokeMethod(
            label(), [label = QPointer<LinkLabel>(label())] {
                if (label) emit label->clicked();
            },
            Qt::QueuedConnection);
    }

private:
    LinkLabel* label() const { return static_cast<LinkLabel*>(object()); }
};

QAccessibleInterface* linkLabelInterface(const QString& className, QObject* object) {
    // The class name is compared exactly, so a subclass declaring its own Q_OBJECT gets no
    // interface from here.
    if (className != QLatin1String(LinkLabel::staticMetaObject.className())) return nullptr;
    auto* label = qobject_cast<LinkLabel*>(object);
    return label ? new AccessibleLinkLabel(label) : nullptr;
}

}  // namespace

void installLinkLabelAccessibility() {
    // A function-local static is initialised only once, so the factory is installed once however
    // many labels are made.
    static const bool installed = [] {
        QAccessible::installFactory(linkLabelInterface);
        return true;
    }();
    (void)installed;
}

}  // namespace corvada
