#pragma once

#include "bindingdescription.h"

#include <QHash>

#include <memory>

namespace kovar::soap {

class RemotableObject;
class SoapValue;

// The classes of one unit, checked and resolved: every name a member, a base or an array names
// exists, member lists are flattened with the base's members first, and values are checked
// against the type they are given for. Shared by the objects created from it, so a data object
// stays usable after its unit is unregistered.
class TypeCatalog : public std::enable_shared_from_this<TypeCatalog>
{
public:
    // Throws SoapError for a duplicate class or a name that resolves to nothing.
    static std::shared_ptr<const TypeCatalog> create(const QString &unit,
                                                      const QList<std::shared_ptr<const TypeDescription>> &types);

    QString unit() const { return m_unit; }
    const QList<std::shared_ptr<const TypeDescription>> &types() const { return m_types; }
    std::shared_ptr<const TypeDescription> find(const QString &name) const;
    // Throws SoapError for an unknown class.
    const TypeDescription &get(const QString &name) const;
    // The class registered under a schema name in a namespace.
    std::shared_ptr<const TypeDescription> findXml(const QString &xmlNamespace, const QString &xmlName) const;

    // Members in write order: the base class's first.
    QList<MemberDescription> members(const QString &name) const;
    bool derivesFrom(const QString &name, const QString &base) const;
    // The type whose members an object of `name` carries (an element class uses its type class).
    bool isComplex(const QString &name) const;
    bool isEnumeration(const QString &name) const;
    bool isArray(const QString &name) const;
    // Whether elements a class does not know are stepped over: the class or one of its bases is
    // marked open.
    bool isOpen(const QString &name) const;

    std::unique_ptr<RemotableObject> newObject(const QString &name) const;

    // A class marked incomplete (its members still await the provider's description) that a
    // value of `type` can hold anywhere: the type itself, its bases (an element class's type
    // class), its members' types and their array types, array items, every class derived from
    // any of these (an answer may send one in their place with xsi:type), and so on all the way
    // down. Empty when they are all complete. An operation whose parameters and result hold none
    // can send nothing whose answer would be refused for want of a description.
    QString incompleteClassIn(const QString &type) const;

    // Throws SoapError when `value` cannot stand for a `type` (an array of them if `repeated`).
    void checkValue(const QString &type, bool repeated, const SoapValue &value, const QString &where) const;

private:
    TypeCatalog() = default;
    void resolve();
    void checkName(const QString &type, const QString &where) const;
    QString findIncompleteClassIn(const QString &type) const;

    QString m_unit;
    QList<std::shared_ptr<const TypeDescription>> m_types;
    QHash<QString, std::shared_ptr<const TypeDescription>> m_byName;
    QHash<QString, QStringList> m_derived;     // a class -> the classes that name it as their base
    QHash<QString, QString> m_incompleteIn;    // a class -> incompleteClassIn(), found once
};

} // namespace kovar::soap
