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
//
// Doubles and floats are kept as doubles, infinities and NaN included (XML Schema's INF, -INF and
// NaN). A date-time keeps its fraction of a second to the nanosecond, beyond QDateTime's
// milliseconds: .NET writes seven digits, and its DateTime.MaxValue (9999-12-31T23:59:59.9999999)
// must come back as it went, not rounded into the year 10000.
class SoapValue
{
public:
    enum class Kind { Null, Text, Integer, Boolean, Decimal, DateTime, Object, Array, Bytes, Double };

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
    // `value` to the second (its milliseconds are replaced), `nanosecond` the fraction of that
    // second, 0 to 999,999,999. Throws SoapError outside that range.
    static SoapValue dateTime(const QDateTime &value, int nanosecond);
    // A date-time read without a zone designator ("9999-12-31T23:59:59.9999999"): it stands for
    // no instant in particular, and is written back as it came, without a zone. `value` is its
    // local reading.
    static SoapValue unzonedDateTime(const QDateTime &value, int nanosecond);
    static SoapValue floatingPoint(double value);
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
    QDateTime toDateTime() const;  // to the millisecond, the rest of the fraction cut off (never rounded)
    int toNanosecond() const;      // a date-time's fraction of its second, in nanoseconds
    bool isUnzoned() const;        // a date-time read without a zone
    double toDouble() const;
    const RemotableObject *toObject() const;
    RemotableObject *toObject();
    const SoapArray &toArray() const;
    SoapArray &toArray();
    QByteArray toBytes() const;

    static bool isDecimalText(const QString &value);

private:
    struct Moment
    {
        QDateTime at;       // its milliseconds are nanosecond / 1,000,000
        int nanosecond = 0;
        bool unzoned = false;
    };
    using Storage = std::variant<std::monostate, QString, qint64, bool, std::unique_ptr<QString>,
                                 std::unique_ptr<Moment>, std::unique_ptr<RemotableObject>,
                                 std::unique_ptr<SoapArray>, QByteArray, double>;
    explicit SoapValue(Storage storage);
    void expect(Kind kind) const;

    Storage m_storage;
};

} // namespace kovar::soap
