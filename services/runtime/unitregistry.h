#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

namespace kovar::soap {

// What the process-wide registries of the SOAP runtime share: one instance created on first use
// and gone with its last unit, and per unit one entry, kept in registration order. `Registry` is
// the registry class itself (a QObject child of the application object while it holds anything).
template <typename Registry, typename Entry>
class UnitRegistry
{
public:
    // The registry; created on first use.
    static Registry &instance()
    {
        if (!s_instance)
            s_instance = new Registry;
        return *s_instance;
    }
    // The registry if it holds anything, nullptr otherwise.
    static Registry *existing() { return s_instance; }

    // Removes a unit; the registry goes away with its last unit.
    static void unregisterUnit(const QString &unit)
    {
        if (!s_instance)
            return;
        s_instance->m_units.remove(unit);
        s_instance->m_order.removeAll(unit);
        if (s_instance->m_units.isEmpty())
            delete s_instance;
    }

    bool contains(const QString &unit) const { return m_units.contains(unit); }
    QStringList units() const { return m_order; }

protected:
    UnitRegistry() = default;
    ~UnitRegistry()
    {
        if (s_instance == static_cast<Registry *>(this))
            s_instance = nullptr;
    }

    // Registers a unit's entry; a unit already registered is left as it is (a second
    // initialisation of a unit does nothing). Returns whether it registered.
    bool addUnit(const QString &unit, Entry entry)
    {
        if (m_units.contains(unit))
            return false;
        m_units.insert(unit, std::move(entry));
        m_order.append(unit);
        return true;
    }

    QMap<QString, Entry> m_units;
    QStringList m_order;

private:
    // A plain pointer: it must stay readable while the library's static objects are destroyed.
    static inline Registry *s_instance = nullptr;
};

} // namespace kovar::soap
