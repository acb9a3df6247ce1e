#pragma once

#include "bindingdescription.h"
#include "soapvalue.h"

#include <QDateTime>
#include <QString>

#include <memory>
#include <vector>

namespace kovar::soap {

class TypeCatalog;

// A data object of a binding: an instance of one class of a unit's description. Its members
// are the class's elements in schema order (the base class's first). A required scalar always
// has a value and is always written; an optional member has a `_Specified` companion that every
// assignment sets, and is written only while it is true. Decimals, date-times, nested objects and
// arrays are owned by the object (see SoapValue), so freeing the object frees its whole tree.
class RemotableObject
{
public:
    RemotableObject(std::shared_ptr<const TypeCatalog> catalog, std::shared_ptr<const TypeDescription> type);
    ~RemotableObject();
    RemotableObject(const RemotableObject &) = delete;
    RemotableObject &operator=(const RemotableObject &) = delete;

    QString typeName() const;
    const TypeDescription &type() const { return *m_type; }
    const TypeCatalog &catalog() const { return *m_catalog; }
    const QList<MemberDescription> &members() const { return m_members; }
    bool hasMember(const QString &name) const { return indexOf(name) >= 0; }

    // Stores the value (checked against the member's type) and sets the _Specified companion.
    // Throws SoapError for an unknown member or a value that does not fit.
    void set(const QString &member, SoapValue value);
    void setString(const QString &member, const QString &value);
    void setInteger(const QString &member, qint64 value);
    void setBoolean(const QString &member, bool value);
    void setDecimal(const QString &member, const QString &value);
    void setDateTime(const QString &member, const QDateTime &value);
    void setObject(const QString &member, std::unique_ptr<RemotableObject> value);
    void setArray(const QString &member, SoapArray items);

    // A new object of a class of the same unit (for nested members).
    std::unique_ptr<RemotableObject> newObject(const QString &className) const;

    const SoapValue &value(const QString &member) const;
    SoapValue &value(const QString &member);
    // The _Specified companion; always true for a required member.
    bool isSpecified(const QString &member) const;
    void setSpecified(const QString &member, bool specified);
    // Whether the member goes into the XML: specified and holding a value, or nillable (then nil).
    bool isWritten(int index) const;
    const SoapValue &valueAt(int index) const { return m_slots.at(index).value; }

private:
    struct Slot
    {
        SoapValue value;
        bool specified = false;
    };

    int indexOf(const QString &member) const;
    int require(const QString &member) const;
    static SoapValue defaultValue(const MemberDescription &member);

    std::shared_ptr<const TypeCatalog> m_catalog;
    std::shared_ptr<const TypeDescription> m_type;
    QList<MemberDescription> m_members;
    std::vector<Slot> m_slots;
};

} // namespace kovar::soap
