/*
 * Locks a form's tool-bar buttons and menu actions by disabling them, and its classic data grids
 * by making them read-only. Each control's prior state is recorded in a fixed table so it can be
 * put back. Controls are classed by their exact runtime class name, mapped to legacy tags. Entry 0
 * holds the form's show handler while locked: lock fills the table, restore undoes and empties it,
 * and restoreShowHandler only hands the handler back.
 */
#include "tsavedobjects.h"

#include "gridkind.h"

#include <QMenu> // grid.h holds a QPointer<QMenu> on a forward declaration
#include <platform/ui/grid.h>

#include <QAction>
#include <QWidget>

#include <stdexcept>

namespace kovar::framework {

namespace {
const QString SpeedButton = QStringLiteral("TSpeedButton");
const QString MenuItem = QStringLiteral("TMenuItem");
const QString DataGrid = QStringLiteral("TDBGrid");

bool isLockable(const QString &savedClass)
{
    return savedClass == SpeedButton || savedClass == MenuItem || savedClass == DataGrid;
}
} // namespace

QString TSavedObjects::savedClassOf(const QObject *object)
{
    // metaObject()->className() names the most derived class, so a subclass of FlatButton or
    // QAction gets its own name and is not locked.
    const QString className = QString::fromLatin1(object->metaObject()->className());
    if (className == QLatin1String("kovar::ui::FlatButton"))
        return SpeedButton;
    if (className == QLatin1String("QAction"))
        return MenuItem;
    // A Grid counts only when GridKind marks it as a plain data grid; other grids fall through to
    // their class name.
    if (className == QLatin1String("kovar::ui::Grid")
        && GridKind::of(static_cast<const kovar::ui::Grid *>(object)) == GridKind::DataGrid)
        return DataGrid;
    return className;
}

const TSavedObject &TSavedObjects::operator[](int index) const
{
    // Checked against Capacity, not count(), so entries past count() can be read and hold whatever
    // an earlier lock left there.
    if (index < 0 || index >= Capacity)
        throw std::out_of_range("saved object index out of range");
    return m_entries[std::size_t(index)];
}

TSavedObject &TSavedObjects::operator[](int index)
{
    if (index < 0 || index >= Capacity)
        throw std::out_of_range("saved object index out of range");
    return m_entries[std::size_t(index)];
}

bool TSavedObjects::enabledFlag(const QObject *object)
{
    if (const auto *action = qobject_cast<const QAction *>(object))
        return action->isEnabled();
    // The control's own setting, not whether a disabled parent greys it.
    if (const auto *widget = qobject_cast<const QWidget *>(object))
        return !widget->testAttribute(Qt::WA_ForceDisabled);
    return true;
}

void TSavedObjects::setEnabledFlag(QObject *object, bool enabled)
{
    if (auto *action = qobject_cast<QAction *>(object))
        action->setEnabled(enabled);
    else if (auto *widget = qobject_cast<QWidget *>(object))
        widget->setEnabled(enabled);
}

void TSavedObjects::lock(QWidget *form, NotifyHandler &formShowHandler, const QStringList &exempt)
{
    QList<QObject *> targets;
    // findChildren searches recursively, so controls nested in panels, and actions owned by any
    // child, are found too.
    for (QObject *object : form->findChildren<QObject *>()) {
        if (isLockable(savedClassOf(object)) && !exempt.contains(object->objectName()))
            targets << object;
    }
    // With Capacity 513, up to 512 targets fit behind entry 0. The check comes before any change,
    // so the form and its handler stay as they were.
    if (targets.size() >= Capacity)
        throw std::length_error("a screen can lock at most 512 buttons, menu entries and grids");

    // A second read-only view before the next new record would otherwise record the locked
    // states as the ones to return to, and the controls would stay locked for good.
    if (m_count > 0) {
        restoreControls();
        // The caller's handler is empty once an earlier lock has detached it, so the one kept in
        // entry 0 is taken back and not lost.
        formShowHandler = formShowHandler ? formShowHandler : m_entries[0].OnShow;
    }

    m_entries[0] = TSavedObject{};
    m_entries[0].OnShow = std::move(formShowHandler);
    formShowHandler = nullptr;
    m_count = 1;
    for (QObject *object : targets) {
        // m_count starts at 1, so the first target lands in entry 1, and m_count ends at
        // targets.size() + 1.
        TSavedObject &entry = m_entries[std::size_t(m_count++)];
        entry = TSavedObject{};
        entry.SavedObject = object;
        entry.SavedClass = savedClassOf(object);
        if (entry.SavedClass == DataGrid) {
            auto *grid = static_cast<kovar::ui::Grid *>(object);
            entry.ReadOnly = grid->isReadOnly();
            grid->setReadOnly(true);
        } else {
            entry.Enabled = enabledFlag(object);
            setEnabledFlag(object, false);
        }
    }
}

void TSavedObjects::restoreControls()
{
    for (int i = 1; i < m_count; ++i) {
        const TSavedObject &entry = m_entries[std::size_t(i)];
        if (!entry.SavedObject)
            continue;
        if (entry.SavedClass == SpeedButton || entry.SavedClass == MenuItem)
            setEnabledFlag(entry.SavedObject, entry.Enabled);
        else if (entry.SavedClass == DataGrid)
            static_cast<kovar::ui::Grid *>(entry.SavedObject.data())->setReadOnly(entry.ReadOnly);
    }
}

void TSavedObjects::restore(NotifyHandler &formShowHandler)
{
    if (m_count > 0) {
        // Overwrites whatever handler the form has now, unlike restoreShowHandler.
        formShowHandler = m_entries[0].OnShow;
        restoreControls();
    }
    m_count = 0;
}

void TSavedObjects::restoreShowHandler(NotifyHandler &formShowHandler) const
{
    if (m_count > 0 && !formShowHandler)
        formShowHandler = m_entries[0].OnShow;
}

} // namespace kovar::framework
