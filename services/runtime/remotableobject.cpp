/*
 * Holds one data object's member values in a slot vector that runs in step with the member list
 * the catalog gives for its type. The constructor gives each required, non-repeated member a
 * default and marks it specified. Every typed setter goes through set, which has the catalog check
 * the value before storing it and marking it specified. isWritten combines the specified flag, the
 * value and nillability to decide whether a member is emitted. Lookups by name go through require,
 * which throws SoapError for an unknown member.
 */
#include "remotableobject.h"

#include "soaperror.h"
#include "typecatalog.h"

namespace kovar::soap {

RemotableObject::RemotableObject(std::shared_ptr<const TypeCatalog> catalog, std::shared_ptr<const TypeDescription> type)
    : m_catalog(std::move(catalog))
    , m_type(std::move(type))
{
    // Slot i always belongs to m_members[i], so the indexes given to isWritten and valueAt are
    // positions in this list.
    m_members = m_catalog->members(m_type->name);
    m_slots.resize(m_members.size());
    for (int i = 0; i < m_members.size(); ++i) {
        const MemberDescription &member = m_members.at(i);
        // Optional and repeated members start unspecified and empty. For example, a required
        // xsd::Int member starts as 0, specified, and is written even if never set.
        if (member.optional || member.repeated)
            continue;
        m_slots[i].value = defaultValue(member);
        m_slots[i].specified = true;
    }
}

RemotableObject::~RemotableObject() = default;

SoapValue RemotableObject::defaultValue(const MemberDescription &member)
{
    // Required scalars start as the schema's defaults; decimals, date-times, objects and arrays
    // start as nothing until the caller hands one over.
    if (member.type == xsd::String)
        return SoapValue::text(QString());
    if (member.type == xsd::Int || member.type == xsd::Long || member.type == xsd::Short)
        return SoapValue::integer(0);
    if (member.type == xsd::Boolean)
        return SoapValue::boolean(false);
    // A required member of any other type is specified but null, so isWritten leaves it out unless
    // it is nillable.
    return SoapValue();
}

QString RemotableObject::typeName() const
{
    return m_type->name;
}

int RemotableObject::indexOf(const QString &member) const
{
    for (int i = 0; i < m_members.size(); ++i) {
        // The match is exact and the first one wins.
        if (m_members.at(i).name == member)
            return i;
    }
    return -1;
}

int RemotableObject::require(const QString &member) const
{
    const int index = indexOf(member);
    if (index < 0)
        throw SoapError(QStringLiteral("Class %1 has no member %2").arg(m_type->name, member));
    return index;
}

void RemotableObject::set(const QString &member, SoapValue value)
{
    const int index = require(member);
    const MemberDescription &description = m_members.at(index);
    // The check runs before anything is stored, so a rejected value leaves both the slot and its
    // specified flag unchanged. The "Class.member" label names the member in the error.
    m_catalog->checkValue(description.type, description.repeated, value,
                          QStringLiteral("%1.%2").arg(m_type->name, member));
    // The value is moved in, so an object or array passed here becomes owned by this slot.
    m_slots[index].value = std::move(value);
    m_slots[index].specified = true;
}

void RemotableObject::setString(const QString &member, const QString &value)
{
    set(member, SoapValue::text(value));
}

void RemotableObject::setInteger(const QString &member, qint64 value)
{
    set(member, SoapValue::integer(value));
}

void RemotableObject::setBoolean(const QString &member, bool value)
{
    set(member, SoapValue::boolean(value));
}

void RemotableObject::setDecimal(const QString &member, const QString &value)
{
    set(member, SoapValue::decimal(value));
}

void RemotableObject::setDateTime(const QString &member, const QDateTime &value)
{
    set(member, SoapValue::dateTime(value));
}

void RemotableObject::setObject(const QString &member, std::unique_ptr<RemotableObject> value)
{
    set(member, SoapValue::object(std::move(value)));
}

void RemotableObject::setArray(const QString &member, SoapArray items)
{
    set(member, SoapValue::array(std::move(items)));
}

std::unique_ptr<RemotableObject> RemotableObject::newObject(const QString &className) const
{
    return m_catalog->newObject(className);
}

const SoapValue &RemotableObject::value(const QString &member) const
{
    return m_slots.at(require(member)).value;
}

SoapValue &RemotableObject::value(const QString &member)
{
    return m_slots.at(require(member)).value;
}

bool RemotableObject::isSpecified(const QString &member) const
{
    return m_slots.at(require(member)).specified;
}

void RemotableObject::setSpecified(const QString &member, bool specified)
{
    const int index = require(member);
    const MemberDescription &description = m_members.at(index);
    // Only optional or repeated members may be unspecified. Clearing a required member throws,
    // while setting any member's flag to true is allowed.
    if (!description.optional && !description.repeated && !specified)
        throw SoapError(QStringLiteral("%1.%2 is required and is always written").arg(m_type->name, member));
    m_slots[index].specified = specified;
    // For example, an optional boolean marked specified while empty becomes false. An optional
    // decimal stays null and is still not written unless nillable.
    if (specified && m_slots[index].value.isNull())
        m_slots[index].value = defaultValue(description);
}

bool RemotableObject::isWritten(int index) const
{
    // A nillable member set to nothing is written as nil; any other member holding nothing is left out.
    const Slot &slot = m_slots.at(index);
    // For example, a specified optional decimal left null gives false, or true if the member is
    // nillable.
    return slot.specified && (!slot.value.isNull() || m_members.at(index).nillable);
}

} // namespace kovar::soap
