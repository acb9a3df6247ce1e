#pragma once

#include <platform/db/param.h>

#include <QList>
#include <QStringList>

namespace kovar::db {

// The parameters of one statement, in order of first appearance; names are matched without
// regard to case.
class Params
{
public:
    Params() = default;
    explicit Params(const QStringList &names);

    int count() const { return int(m_items.size()); }
    bool isEmpty() const { return m_items.isEmpty(); }
    Param &operator[](int index) { return m_items[index]; }
    const Param &operator[](int index) const { return m_items[index]; }

    // Throws DbError "Parameter 'NAME' not found" for an unknown name.
    Param &paramByName(const QString &name);
    const Param &paramByName(const QString &name) const;
    Param *findParam(const QString &name);
    const Param *findParam(const QString &name) const;
    QStringList names() const;

    // Copies the values of same-named parameters of `other` (used when the statement changes).
    void assignValues(const Params &other);
    // Makes every parameter null.
    void clearValues();

    QList<Param>::iterator begin() { return m_items.begin(); }
    QList<Param>::iterator end() { return m_items.end(); }
    QList<Param>::const_iterator begin() const { return m_items.begin(); }
    QList<Param>::const_iterator end() const { return m_items.end(); }

private:
    int indexOf(const QString &name) const;

    QList<Param> m_items;
};

} // namespace kovar::db
