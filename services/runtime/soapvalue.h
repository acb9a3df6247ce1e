#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <memory>
#include <variant>
#include <vector>

namespace kovar::soap {

class RemotableObject;
class SoapValue;
using SoapArray = std::vector<SoapValue>;

// One value of a member, parameter or result. Decimals, date-times, nested objects and arrays
// are owned through std::unique_ptr, so a data object owns its whole tree and frees every part
// of it exactly once. Move-only.
class SoapValue
{
public:
    enum class Kind { Null, Text, Integer, Boolean, Decimal, DateTime, Object, Array, Bytes };

    SoapValue() = default;
    SoapValue(SoapValue &&) noexcept = default;
    SoapValue &operator=(SoapValue &&) noexcept = default;
    ~SoapValue();

    static SoapValue text(const QString &value);
    static SoapValue integer(qint64 value);
    static SoapValue boolean(bool value);
    // Throws SoapError unless `value` is a decimal number in XML schema form ("-12.50").
    static SoapValue decimal(const QString &value);
    static SoapValue dateTime(const QDateTime &value);
    static SoapValue object(std::unique_ptr<RemotableObject> value);
    static SoapValue array(SoapArray items);
    static SoapValue bytes(const QByteArray &value);

    Kind kind() const;
    bool isNull() const { return kind() == Kind::Null; }
    QString kindName() const;

    QString toText() const;        // text, enumeration value
    qint64 toInteger() const;
    bool toBoolean() const;
    QString toDecimal() const;     // the decimal's text
    QDateTime toDateTime() const;
    const RemotableObject *toObject() const;
    RemotableObject *toObject();
    const SoapArray &toArray() const;
    SoapArray &toArray();
    QByteArray toBytes() const;

    static bool isDecimalText(const QString &value);

private:
    using Storage = std::variant<std::monostate, QString, qint64, bool, std::unique_ptr<QString>,
                                 std::unique_ptr<QDateTime>, std::unique_ptr<RemotableObject>,
                                 std::unique_ptr<SoapArray>, QByteArray>;
    explicit SoapValue(Storage storage);
    void expect(Kind kind) const;

    Storage m_storage;
};

} // namespace kovar::soap
