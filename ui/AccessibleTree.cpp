/*
 * Gives screen readers and other accessibility clients a tree for the form that differs from its
 * widget tree: radio buttons sit under one named group, and result messages appear as
 * notifications. Once installAccessibleTree() has registered the factory, Qt calls it for an
 * object that needs an interface and gets one of four adapters, or null to look elsewhere. The
 * adapters hold no copied state; they read the live widgets on each call. Parent and child answers
 * must agree, so the form and the selectors both find a group through SelectorGroup::of().
 */
#include "AccessibleTree.h"

#include "ResultStatus.h"

#include <QAccessibleObject>
#include <QAccessibleWidget>
#include <QRadioButton>

namespace korvane {

// The window becomes the QObject parent and so owns the group. It must also be the direct parent
// of the selectors, because of() searches only among their siblings.
SelectorGroup::SelectorGroup(const QString& name, const QList<QRadioButton*>& selectors, QWidget* window)
    : QObject(window)
    , m_name(name)
{
    setObjectName(QStringLiteral("SelectorGroup"));
    for (QRadioButton* selector : selectors)
        m_selectors << selector;
}

// Selectors still alive, in the order given. A destroyed button leaves a null QPointer, which is
// skipped, so later indexes move down by one.
QList<QRadioButton*> SelectorGroup::selectors() const
{
    QList<QRadioButton*> selectors;
    for (const QPointer<QRadioButton>& selector : m_selectors)
        if (selector)
            selectors << selector;
    return selectors;
}

// A null object never matches, even when a destroyed selector has left a null entry.
bool SelectorGroup::contains(const QObject* object) const
{
    for (const QPointer<QRadioButton>& selector : m_selectors)
        if (selector && selector == object)
            return true;
    return false;
}

// Looks the group up afresh among the direct children of the selector's parent. Returns null for a
// null or parentless object, and for a control that belongs to no group.
SelectorGroup* SelectorGroup::of(const QObject* selector)
{
    if (!selector || !selector->parent())
        return nullptr;
    for (auto* group : selector->parent()->findChildren<SelectorGroup*>(Qt::FindDirectChildrenOnly))
        if (group->contains(selector))
            return group;
    return nullptr;
}

namespace {

// The window: its child controls in their order, the selectors replaced by their group where the
// first of them stands, and its notifications after them all.
class FormAccessible : public QAccessibleWidget {
public:
    explicit FormAccessible(QWidget* window)
        : QAccessibleWidget(window, QAccessible::Window)
    {
    }

    int childCount() const override { return int(children().size()); }
    // value() yields null for an index out of range.
    QAccessibleInterface* child(int index) const override { return children().value(index); }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        return int(children().indexOf(const_cast<QAccessibleInterface*>(child)));
    }

private:
    // Builds the list anew on each call, so count, child and index follow the same rule. For
    // example, a label, two radio buttons of one group and a push button come out as label, group,
    // push button, followed by any statuses.
    QList<QAccessibleInterface*> children() const
    {
        QList<QAccessibleInterface*> children;
        // Groups already placed; a group's second and later selectors add nothing to the list.
        QList<const SelectorGroup*> groups;
        for (int i = 0; i < QAccessibleWidget::childCount(); ++i) {
            QAccessibleInterface* control = QAccessibleWidget::child(i);
            SelectorGroup* group = control ? SelectorGroup::of(control->object()) : nullptr;
            if (!group) {
                children << control;
            } else if (!groups.contains(group)) {
                groups << group;
                children << QAccessible::queryAccessibleInterface(group);
            }
        }
        for (auto* status : object()->findChildren<ResultStatus*>(Qt::FindDirectChildrenOnly))
            children << QAccessible::queryAccessibleInterface(status);
        return children;
    }
};

class GroupAccessible : public QAccessibleObject {
public:
    explicit GroupAccessible(SelectorGroup* group)
        : QAccessibleObject(group)
    {
    }

    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(group()->parent()); }
    int childCount() const override { return int(group()->selectors().size()); }
    QAccessibleInterface* child(int index) const override
    {
        const QList<QRadioButton*> selectors = group()->selectors();
        return index >= 0 && index < selectors.size() ? QAccessible::queryAccessibleInterface(selectors[index])
                                                      : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        // An object that is not a radio button casts to null, and selectors() holds no nulls, so
        // the answer is -1.
        return child ? int(group()->selectors().indexOf(qobject_cast<QRadioButton*>(child->object()))) : -1;
    }
    QAccessibleInterface* focusChild() const override
    {
        for (QRadioButton* selector : group()->selectors())
            if (selector->hasFocus())
                return QAccessible::queryAccessibleInterface(selector);
        return nullptr;
    }
    QString text(QAccessible::Text t) const override { return t == QAccessible::Name ? group()->name() : QString(); }
    QAccessible::Role role() const override { return QAccessible::Grouping; }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        state.invisible = rect().isEmpty();
        return state;
    }
    // The union of the visible selectors in screen coordinates, since the group has no geometry of
    // its own. Two 20 x 20 buttons at (100, 50) and (140, 50) give a 60 x 20 area at (100, 50).
    // With none visible it stays empty, which state() reports as invisible.
    QRect rect() const override
    {
        QRect area;
        for (QRadioButton* selector : group()->selectors())
            if (selector->isVisible())
                area |= QRect(selector->mapToGlobal(QPoint(0, 0)), selector->size());
        return area;
    }

private:
    SelectorGroup* group() const { return static_cast<SelectorGroup*>(object()); }
};

// A selector as a radio button, its parent its group. (Qt's own radio button interface, which
// this stands in for, is not public.)
class SelectorAccessible : public QAccessibleWidget {
public:
    explicit SelectorAccessible(QRadioButton* selector)
        : QAccessibleWidget(selector, QAccessible::RadioButton)
    {
    }

    // Looked up on each call because Qt caches interfaces: one created before the group exists
    // must still find it later. Until then the window is the parent.
    QAccessibleInterface* parent() const override
    {
        if (SelectorGroup* group = SelectorGroup::of(object()))
            return QAccessible::queryAccessibleInterface(group);
        return QAccessibleWidget::parent();
    }
    QString text(QAccessible::Text t) const override
    {
        // An accessible name set on the widget wins over the button's own text.
        if (t == QAccessible::Name && widget()->accessibleName().isEmpty())
            return selector()->text();
        return QAccessibleWidget::text(t);
    }
    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.checkable = true;
        state.checked = selector()->isChecked();
        state.pressed = selector()->isDown();
        return state;
    }
    QStringList actionNames() const override
    {
        if (!widget()->isEnabled())
            return QAccessibleWidget::actionNames();
        return QStringList{toggleAction()} + QAccessibleWidget::actionNames();
    }
    // A toggle request on a disabled selector is ignored, matching actionNames(), which does not
    // offer it then. toggle() emits toggled but not clicked.
    void doAction(const QString& action) override
    {
        if (action != toggleAction())
            QAccessibleWidget::doAction(action);
        else if (widget()->isEnabled())
            selector()->toggle();
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    QRadioButton* selector() const { return static_cast<QRadioButton*>(object()); }
};

// A leaf of the tree whose name is the status's current text, so an empty text also makes it
// invisible.
class StatusAccessible : public QAccessibleObject {
public:
    explicit StatusAccessible(ResultStatus* status)
        : QAccessibleObject(status)
    {
    }

    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(object()->parent()); }
    int childCount() const override { return 0; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QString text(QAccessible::Text t) const override
    {
        return t == QAccessible::Name ? static_cast<ResultStatus*>(object())->text() : QString();
    }
    QAccessible::Role role() const override { return QAccessible::Notification; }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        // Nothing to say before the first Generate.
        state.invisible = text(QAccessible::Name).isEmpty();
        state.readOnly = true;
        return state;
    }
};

// The selectors are asked for while the window reads its form, before their group exists: they
// are known as the radio buttons of the window, and find their group when asked for their parent.
bool isSelector(const QObject* object)
{
    // Compares the exact class name of the direct parent; a radio button nested in another
    // container does not count.
    return object->parent() && qstrcmp(object->parent()->metaObject()->className(), "TForm1") == 0;
}

// Qt tries an object's own class name first and then those of its base classes, so a class derived
// from QRadioButton gets here too. Null lets the search go on. Qt takes ownership of the interface
// returned.
QAccessibleInterface* accessibleTreeFactory(const QString& className, QObject* object)
{
    // The cast below is valid only for a widget, hence the check beside the name.
    if (className == QLatin1String("TForm1") && object->isWidgetType())
        return new FormAccessible(static_cast<QWidget*>(object));
    if (className == QLatin1String("korvane::SelectorGroup"))
        return new GroupAccessible(static_cast<SelectorGroup*>(object));
    if (className == QLatin1String("korvane::ResultStatus"))
        return new StatusAccessible(static_cast<ResultStatus*>(object));
    if (className == QLatin1String("QRadioButton") && isSelector(object))
        return new SelectorAccessible(static_cast<QRadioButton*>(object));
    return nullptr;
}

} // namespace

void installAccessibleTree()
{
    // The static's initialiser runs once, so repeated calls are harmless. Interfaces Qt has
    // already cached are not replaced, so the call belongs before the form is first queried.
    static const bool installed = [] {
        QAccessible::installFactory(accessibleTreeFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

} // namespace korvane
