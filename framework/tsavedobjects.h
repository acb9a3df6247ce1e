#pragma once

#include "tsavedobject.h"

#include <QStringList>

#include <array>

class QWidget;

namespace kovar::framework {

// The table in which a detail screen parks the controls it locks for a read-only view: entry 0
// keeps the form's own show handler, entries 1 to 512 one locked control each. Controls are
// recognised by their class, exactly (a subclass is not one of them):
//   "TSpeedButton"  a tool-bar button (kovar::ui::FlatButton)      — disabled
//   "TMenuItem"     a menu entry (QAction)                          — disabled
//   "TDBGrid"       a classic data grid (kovar::ui::Grid, unmarked) — made read-only
class TSavedObjects
{
public:
    static constexpr int Capacity = 513;

    // The class name a control is locked and restored by; the Qt class name for any other.
    static QString savedClassOf(const QObject *object);

    const TSavedObject &operator[](int index) const;
    TSavedObject &operator[](int index);

    // Entries in use, entry 0 included; 0 when nothing is locked.
    int count() const { return m_count; }

    // Locks `form`: keeps its show handler in entry 0 and detaches it, then records and locks,
    // in the form's component order, every control of the three classes except those named in
    // `exempt`. Controls still locked from an earlier lock are put back first, so the states
    // recorded are always those from before any lock.
    // Throws std::length_error, before touching anything, when more than 512 controls qualify.
    void lock(QWidget *form, NotifyHandler &formShowHandler, const QStringList &exempt);

    // Puts every locked control back and gives the form its show handler again; then nothing is
    // locked.
    void restore(NotifyHandler &formShowHandler);
    // Gives the form the show handler of entry 0 when it has none; controls stay locked.
    void restoreShowHandler(NotifyHandler &formShowHandler) const;

private:
    static bool enabledFlag(const QObject *object);
    static void setEnabledFlag(QObject *object, bool enabled);
    void restoreControls();

    std::array<TSavedObject, Capacity> m_entries;
    int m_count = 0;
};

} // namespace kovar::framework
