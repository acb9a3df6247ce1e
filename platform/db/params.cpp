/*
 * Keeps a statement's parameters in order and finds them by a linear scan that ignores case, so of
 * two names that differ only in case, the first wins. The by-name accessors throw for an unknown
 * name; findParam returns null instead.
 */
#include "params.h"

#include "dberror.h"

namespace kovar::db {

Params::Params(const QStringList &names)
{
    // Each name starts as an untyped null parameter.
    m_items.reserve(names.size());
    for (const QString &name : names)
        m_items.append(Param(name));
}

int Params::indexOf(const QString &name) const
{
    for (qsizetype i = 0; i < m_items.size(); ++i) {
        if (m_items.at(i).name().compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    }
    return -1;
}

Param &Params::paramByName(const QString &name)
{
    if (Param *param = findParam(name))
        return *param;
    throw DbError(QStringLiteral("Parameter '%1' not found").arg(name));
}

const Param &Params::paramByName(const QString &name) const
{
    if (const Param *param = findParam(name))
        return *param;
    throw DbError(QStringLiteral("Parameter '%1' not found").arg(name));
}

Param *Params::findParam(const QString &name)
{
    const int index = indexOf(name);
    return index < 0 ? nullptr : &m_items[index];
}

const Param *Params::findParam(const QString &name) const
{
    const int index = indexOf(name);
    return index < 0 ? nullptr : &m_items.at(index);
}

QStringList Params::names() const
{
    QStringList list;
    list.reserve(m_items.size());
    for (const Param &param : m_items)
        list.append(param.name());
    return list;
}

void Params::assignValues(const Params &other)
{
    for (Param &param : m_items) {
        // The whole Param is copied, including its type and the spelling of its name; parameters
        // that other lacks keep their current values.
        if (const Param *source = other.findParam(param.name()))
            param = *source;
    }
}

void Params::clearValues()
{
    for (Param &param : m_items)
        param.clear();
}

} // namespace kovar::db
