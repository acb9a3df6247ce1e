/*
 * Builds and queries the checked types of one unit. create() stores the descriptions and runs
 * resolve(), which indexes them by name, checks every name they refer to, refuses looping base
 * chains, records each class's derived classes and finds once the incomplete class reachable from
 * each type. Queries walk base chains by name through get(). checkValue() recurses through arrays
 * to match a value's kind, range, enumeration value or class against the declared type.
 */
#include "typecatalog.h"

#include "remotableobject.h"
#include "soaperror.h"
#include "soapvalue.h"

#include <QSet>

#include <limits>

namespace kovar::soap {

std::shared_ptr<const TypeCatalog> TypeCatalog::create(const QString &unit,
                                                       const QList<std::shared_ptr<const TypeDescription>> &types)
{
    // The constructor is private, so make_shared cannot reach it; owning the catalog through a
    // shared_ptr from the start is what lets newObject() call shared_from_this().
    std::shared_ptr<TypeCatalog> catalog(new TypeCatalog);
    catalog->m_unit = unit;
    catalog->m_types = types;
    catalog->resolve();
    return catalog;
}

void TypeCatalog::checkName(const QString &type, const QString &where) const
{
    // Built-in schema types need no declaration; any other name must be a class of this unit.
    if (!xsd::isBuiltIn(type) && !m_byName.contains(type))
        throw SoapError(QStringLiteral("%1 of unit %2 names the unknown type \"%3\"").arg(where, m_unit, type));
}

void TypeCatalog::resolve()
{
    for (const auto &type : m_types) {
        if (m_byName.contains(type->name))
            throw SoapError(QStringLiteral("Unit %1 declares the class %2 twice").arg(m_unit, type->name));
        m_byName.insert(type->name, type);
    }
    // Runs only after every name is indexed, so a member or base may name a class declared later
    // in the list.
    for (const auto &type : m_types) {
        const QString where = QStringLiteral("Class %1").arg(type->name);
        if (!type->base.isEmpty()) {
            checkName(type->base, where);
            // A base must be a complex or element class; an array or enumeration base is refused.
            if (!isComplex(type->base))
                throw SoapError(QStringLiteral("%1 of unit %2 derives from %3, which is not a class").arg(where, m_unit, type->base));
        }
        if (type->kind == TypeKind::Array)
            checkName(type->itemType, where);
        for (const MemberDescription &member : type->members)
            checkName(member.type, QStringLiteral("Member %1 of %2").arg(member.name, type->name));
    }
    // A base chain that loops would never end when members are flattened.
    for (const auto &type : m_types) {
        QString base = type->base;
        for (int depth = 0; !base.isEmpty(); ++depth) {
            // A chain without a loop has fewer links than there are types. With A based on B and B
            // on A, two types in all, the depth reaches 3 and exceeds 2, so the loop is reported.
            if (depth > m_types.size())
                throw SoapError(QStringLiteral("The base classes of %1 in unit %2 form a loop").arg(type->name, m_unit));
            // The lookup finds a class, since every base was checked above to name one.
            base = m_byName.value(base)->base;
        }
    }
    for (const auto &type : m_types) {
        // Lets findIncompleteClassIn() follow a declared class down to the classes derived from
        // it.
        if (!type->base.isEmpty())
            m_derived[type->base].append(type->name);
    }
    for (const auto &type : m_types)
        m_incompleteIn.insert(type->name, findIncompleteClassIn(type->name));
}

std::shared_ptr<const TypeDescription> TypeCatalog::find(const QString &name) const
{
    return m_byName.value(name);
}

const TypeDescription &TypeCatalog::get(const QString &name) const
{
    const auto type = m_byName.value(name);
    if (!type)
        throw SoapError(QStringLiteral("Unit %1 has no class %2").arg(m_unit, name));
    return *type;
}

std::shared_ptr<const TypeDescription> TypeCatalog::findXml(const QString &xmlNamespace, const QString &xmlName) const
{
    for (const auto &type : m_types) {
        if (type->xmlName == xmlName && type->xmlNamespace == xmlNamespace)
            return type;
    }
    return nullptr;
}

QList<MemberDescription> TypeCatalog::members(const QString &name) const
{
    const TypeDescription &type = get(name);
    QList<MemberDescription> result;
    // Recurses up the base chain first, so inherited members come first: for B based on A, A's
    // members, tagged with A's namespace, precede B's own.
    if (!type.base.isEmpty())
        result = members(type.base);
    for (MemberDescription member : type.members) {
        // Each member is a copy, tagged with the namespace of the class that declares it rather
        // than of the class asked about.
        member.declaringNamespace = type.xmlNamespace;
        result.append(member);
    }
    return result;
}

bool TypeCatalog::derivesFrom(const QString &name, const QString &base) const
{
    // A class counts as deriving from itself; get() throws if a name on the chain is unknown.
    for (QString current = name; !current.isEmpty(); current = get(current).base) {
        if (current == base)
            return true;
    }
    return false;
}

bool TypeCatalog::isComplex(const QString &name) const
{
    const auto type = find(name);
    return type && (type->kind == TypeKind::Complex || type->kind == TypeKind::Element);
}

bool TypeCatalog::isEnumeration(const QString &name) const
{
    const auto type = find(name);
    return type && type->kind == TypeKind::Enumeration;
}

bool TypeCatalog::isArray(const QString &name) const
{
    const auto type = find(name);
    return type && type->kind == TypeKind::Array;
}

bool TypeCatalog::isOpen(const QString &name) const
{
    // Openness is inherited: one open class anywhere up the chain is enough.
    for (QString current = name; !current.isEmpty(); current = get(current).base) {
        if (get(current).open)
            return true;
    }
    return false;
}

std::unique_ptr<RemotableObject> TypeCatalog::newObject(const QString &name) const
{
    if (!isComplex(name))
        throw SoapError(QStringLiteral("Unit %1 has no class %2").arg(m_unit, name));
    // The new object is given a shared pointer to this catalog and the class's description.
    return std::make_unique<RemotableObject>(shared_from_this(), find(name));
}

QString TypeCatalog::incompleteClassIn(const QString &type) const
{
    return m_incompleteIn.value(type); // built-in types hold no class
}

QString TypeCatalog::findIncompleteClassIn(const QString &type) const
{
    // A class reached as a declared type may arrive as any class derived from it; one reached as
    // the base of another contributes its members only (its other derived classes cannot stand
    // where the derived one is declared).
    struct Step
    {
        QString name;
        bool declared;
    };
    QSet<QString> seenDeclared;
    QSet<QString> seenAsBase;
    // Breadth-first search. A name is visited at most once as a declared type and once as a base,
    // since only a declared visit also queues its derived classes.
    QList<Step> pending{{type, true}};
    while (!pending.isEmpty()) {
        const Step step = pending.takeFirst();
        QSet<QString> &seen = step.declared ? seenDeclared : seenAsBase;
        // Empty names come from classes without a base, item type or member array type.
        if (step.name.isEmpty() || seen.contains(step.name))
            continue;
        seen.insert(step.name);
        const auto description = find(step.name);
        if (!description)
            continue; // a built-in type
        if (!description->complete)
            return description->name;
        pending.append({description->base, false});
        pending.append({description->itemType, true});
        if (step.declared) {
            for (const QString &derived : m_derived.value(step.name))
                pending.append({derived, true});
        }
        for (const MemberDescription &member : description->members) {
            pending.append({member.type, true});
            pending.append({member.arrayType, true});
        }
    }
    return QString();
}

namespace {

// Only int and short are narrower than the 64-bit storage; long and every other type pass.
bool fitsInteger(const QString &type, qint64 value)
{
    if (type == xsd::Int)
        return value >= std::numeric_limits<qint32>::min() && value <= std::numeric_limits<qint32>::max();
    if (type == xsd::Short)
        return value >= std::numeric_limits<qint16>::min() && value <= std::numeric_limits<qint16>::max();
    return true;
}

} // namespace

void TypeCatalog::checkValue(const QString &type, bool repeated, const SoapValue &value, const QString &where) const
{
    using Kind = SoapValue::Kind;
    auto refuse = [&](const QString &why) {
        throw SoapError(QStringLiteral("%1 (type %2): %3").arg(where, type, why));
    };
    // A null value passes for any type, array or not.
    if (value.isNull())
        return;
    if (repeated || isArray(type)) {
        if (value.kind() != Kind::Array)
            refuse(QStringLiteral("an array is expected, not a %1").arg(value.kindName()));
        // The items of a repeated parameter have the declared type itself; the items of an array
        // class have its item type.
        const QString itemType = repeated ? type : get(type).itemType;
        for (const SoapValue &item : value.toArray())
            checkValue(itemType, false, item, where + QStringLiteral(" item"));
        return;
    }
    // Enumerations, strings and any type not listed below are expected as text.
    Kind expected = Kind::Text;
    if (type == xsd::Int || type == xsd::Long || type == xsd::Short)
        expected = Kind::Integer;
    else if (type == xsd::Boolean)
        expected = Kind::Boolean;
    else if (type == xsd::Decimal)
        expected = Kind::Decimal;
    else if (type == xsd::Double || type == xsd::Float)
        expected = Kind::Double;
    else if (type == xsd::DateTime)
        expected = Kind::DateTime;
    else if (type == xsd::Base64Binary)
        expected = Kind::Bytes;
    else if (type == xsd::AnyType)
        expected = value.kind(); // a variant takes any scalar
    else if (isComplex(type))
        expected = Kind::Object;
    // anyType takes scalars only: a value that is an array or an object is refused, even though
    // expected was copied from the value.
    if (value.kind() != expected || expected == Kind::Array || (type == xsd::AnyType && expected == Kind::Object))
        refuse(QStringLiteral("a %1 cannot stand for it").arg(value.kindName()));
    if (expected == Kind::Integer && !fitsInteger(type, value.toInteger()))
        refuse(QStringLiteral("%1 is out of range").arg(value.toInteger()));
    // At this point an enumeration's value is known to be text, so toText() does not throw.
    if (isEnumeration(type) && !get(type).values.contains(value.toText()))
        refuse(QStringLiteral("\"%1\" is not one of its values").arg(value.toText().left(60)));
    // An object fits when its class derives from the declared class. For an element class, an
    // object of a class the element derives from, such as its type class, fits too.
    if (expected == Kind::Object && !derivesFrom(value.toObject()->typeName(), type)
        && !(get(type).kind == TypeKind::Element && derivesFrom(type, value.toObject()->typeName())))
        refuse(QStringLiteral("an object of class %1 cannot stand for it").arg(value.toObject()->typeName()));
}

} // namespace kovar::soap
