/*
 * Implements the value type as a variant whose index is its Kind: each factory puts its payload at
 * the matching alternative, and each accessor checks that index through expect() before reading
 * it. Decimals, date-times, objects and arrays sit behind unique_ptr, so moving a value moves its
 * whole tree. A date-time keeps its full nanosecond fraction beside a QDateTime cut to
 * milliseconds.
 */
#include "soapvalue.h"

#include "remotableobject.h"
#include "soaperror.h"

#include <QRegularExpression>

namespace kovar::soap {

SoapValue::SoapValue(Storage storage)
    : m_storage(std::move(storage))
{
}

SoapValue::~SoapValue() = default;

SoapValue SoapValue::text(const QString &value)
{
    // The alternative indexes follow the order of Kind, so kind() can cast index() directly; index
    // 1 is Text.
    return SoapValue(Storage(std::in_place_index<1>, value));
}

SoapValue SoapValue::integer(qint64 value)
{
    return SoapValue(Storage(std::in_place_index<2>, value));
}

SoapValue SoapValue::boolean(bool value)
{
    return SoapValue(Storage(std::in_place_index<3>, value));
}

bool SoapValue::isDecimalText(const QString &value)
{
    // Accepts an optional sign, then digits with an optional fraction or a bare fraction: "12",
    // "-12.50", "3." and ".5" pass, while "", "1e5" and "1,5" do not.
    static const QRegularExpression pattern(QStringLiteral("^[+-]?([0-9]+(\\.[0-9]*)?|\\.[0-9]+)$"));
    return pattern.match(value).hasMatch();
}

SoapValue SoapValue::decimal(const QString &value)
{
    // The message shows at most 40 characters of the text, so a long input cannot flood it.
    if (!isDecimalText(value))
        throw SoapError(QStringLiteral("\"%1\" is not a decimal number").arg(value.left(40)));
    return SoapValue(Storage(std::in_place_index<4>, std::make_unique<QString>(value)));
}

SoapValue SoapValue::dateTime(const QDateTime &value)
{
    // Takes the fraction from QDateTime's milliseconds: 250 ms becomes 250,000,000 ns.
    return dateTime(value, value.time().msec() * 1000000);
}

SoapValue SoapValue::dateTime(const QDateTime &value, int nanosecond)
{
    if (!value.isValid())
        throw SoapError(QStringLiteral("An invalid date-time cannot be sent"));
    if (nanosecond < 0 || nanosecond > 999999999)
        throw SoapError(QStringLiteral("%1 is not a fraction of a second in nanoseconds").arg(nanosecond));
    auto moment = std::make_unique<Moment>();
    const QTime time = value.time();
    moment->at = value;
    // The QDateTime keeps only the whole milliseconds of the fraction: 999,999,900 ns gives 999
    // ms, truncated, so the value never rolls into the next second.
    moment->at.setTime(QTime(time.hour(), time.minute(), time.second(), nanosecond / 1000000));
    moment->nanosecond = nanosecond;
    return SoapValue(Storage(std::in_place_index<5>, std::move(moment)));
}

SoapValue SoapValue::unzonedDateTime(const QDateTime &value, int nanosecond)
{
    SoapValue result = dateTime(value, nanosecond);
    // dateTime() has already checked the input and put a Moment at index 5, so this get finds it.
    std::get<5>(result.m_storage)->unzoned = true;
    return result;
}

SoapValue SoapValue::floatingPoint(double value)
{
    return SoapValue(Storage(std::in_place_index<9>, value));
}

SoapValue SoapValue::object(std::unique_ptr<RemotableObject> value)
{
    // A null pointer gives the Null value, not an Object that holds nothing.
    if (!value)
        return SoapValue();
    return SoapValue(Storage(std::in_place_index<6>, std::move(value)));
}

SoapValue SoapValue::array(SoapArray items)
{
    return SoapValue(Storage(std::in_place_index<7>, std::make_unique<SoapArray>(std::move(items))));
}

SoapValue SoapValue::bytes(const QByteArray &value)
{
    return SoapValue(Storage(std::in_place_index<8>, value));
}

SoapValue::Kind SoapValue::kind() const
{
    return Kind(m_storage.index());
}

QString SoapValue::kindName() const
{
    static const char *const names[] = {"nothing", "text", "integer", "Boolean", "decimal",
                                        "date-time", "object", "array", "bytes", "double"};
    // The names are listed in Kind order and indexed by the variant's index.
    return QString::fromLatin1(names[m_storage.index()]);
}

void SoapValue::expect(Kind kind) const
{
    // Every accessor goes through this check, so reading a value as the wrong kind throws
    // SoapError rather than std::bad_variant_access.
    if (this->kind() != kind)
        throw SoapError(QStringLiteral("A value of kind %1 was read as another kind").arg(kindName()));
}

QString SoapValue::toText() const
{
    expect(Kind::Text);
    return std::get<1>(m_storage);
}

qint64 SoapValue::toInteger() const
{
    expect(Kind::Integer);
    return std::get<2>(m_storage);
}

bool SoapValue::toBoolean() const
{
    expect(Kind::Boolean);
    return std::get<3>(m_storage);
}

QString SoapValue::toDecimal() const
{
    expect(Kind::Decimal);
    return *std::get<4>(m_storage);
}

QDateTime SoapValue::toDateTime() const
{
    expect(Kind::DateTime);
    return std::get<5>(m_storage)->at;
}

int SoapValue::toNanosecond() const
{
    expect(Kind::DateTime);
    return std::get<5>(m_storage)->nanosecond;
}

bool SoapValue::isUnzoned() const
{
    expect(Kind::DateTime);
    return std::get<5>(m_storage)->unzoned;
}

double SoapValue::toDouble() const
{
    expect(Kind::Double);
    return std::get<9>(m_storage);
}

const RemotableObject *SoapValue::toObject() const
{
    expect(Kind::Object);
    return std::get<6>(m_storage).get();
}

RemotableObject *SoapValue::toObject()
{
    expect(Kind::Object);
    return std::get<6>(m_storage).get();
}

const SoapArray &SoapValue::toArray() const
{
    expect(Kind::Array);
    return *std::get<7>(m_storage);
}

SoapArray &SoapValue::toArray()
{
    expect(Kind::Array);
    return *std::get<7>(m_storage);
}

QByteArray SoapValue::toBytes() const
{
    expect(Kind::Bytes);
    return std::get<8>(m_storage);
}

} // namespace kovar::soap
