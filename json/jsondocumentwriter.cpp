/*
 * Turns one data row into a JSON object by walking mapping lists. render() pairs each mapping's
 * dataset column with its JSON field name, reads the value from the RowSource and converts it to
 * the mapping's type through convert(). Missing, unnamed or null columns are left out of the
 * object rather than written as null. Conversion failures throw JsonConversionError, which
 * render() rethrows with the column and field prepended; document() serialises the same object
 * compactly.
 */
#include "jsondocumentwriter.h"

#include <QDate>
#include <QDateTime>
#include <QJsonDocument>
#include <QRegularExpression>

#include <cmath>

namespace kovar::json {

namespace {

const char *typeName(TJSONTipoCampo type)
{
    // Indexed by the enum value, so the entries must follow the enum's order from tpString to
    // tpMoney.
    static const char *const names[] = {"tpString", "tpNumeric", "tpInteger", "tpBoolean", "tpDate", "tpDateTime", "tpMoney"};
    return names[type];
}

[[noreturn]] void refuse(const QVariant &value, TJSONTipoCampo type)
{
    // Only the first 40 characters of the value go into the message.
    throw JsonConversionError(QStringLiteral("\"%1\" cannot be written as %2")
                                  .arg(value.toString().left(40), QLatin1String(typeName(type)))
                                  .toStdString());
}

bool isNumber(const QVariant &value)
{
    // Only integer and double types count; a Bool, or a string holding digits, is not a number
    // here.
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
        return true;
    default:
        return false;
    }
}

} // namespace

QString JsonDocumentWriter::fieldName(const MappingList &list, int index)
{
    const QString field = list.mapping(index).NomeColunaAPI();
    return field.isEmpty() ? list.key(index) : field;
}

QString JsonDocumentWriter::columnName(const MappingList &list, int index)
{
    const TDeDadosParaJSON &mapping = list.mapping(index);
    // In the lists keyed by field name neither name is stored: the column is named like the field.
    if (mapping.NomeColunaAPI().isEmpty())
        return mapping.NomeColunaDataSet().isEmpty() ? list.key(index) : mapping.NomeColunaDataSet();
    return mapping.NomeColunaDataSet();
}

QJsonObject JsonDocumentWriter::render(const RowSource &row, const QList<const MappingList *> &lists)
{
    QJsonObject document;
    for (const MappingList *list : lists) {
        if (!list)
            continue;
        // Lists are walked in the given order, and a later mapping with the same field name
        // replaces the earlier value, as QJsonObject::insert does.
        for (int i = 0; i < list->count(); ++i) {
            const QString column = columnName(*list, i);
            if (column.isEmpty() || !row.hasColumn(column))
                continue;
            const QVariant value = row.value(column);
            if (value.isNull())
                continue;
            const QString field = fieldName(*list, i);
            // The row's decimalText(column) is passed along so that tpMoney can prefer the
            // column's own decimal text.
            try {
                document.insert(field, convert(value, list->mapping(i).TipoDoCampoJSON(), row.decimalText(column)));
            } catch (const JsonConversionError &error) {
                throw JsonConversionError(QStringLiteral("Column %1, field %2: %3")
                                              .arg(column, field, QString::fromUtf8(error.what()))
                                              .toStdString());
            }
        }
    }
    return document;
}

QByteArray JsonDocumentWriter::document(const RowSource &row, const QList<const MappingList *> &lists)
{
    return QJsonDocument(render(row, lists)).toJson(QJsonDocument::Compact);
}

QString JsonDocumentWriter::text(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::QDate:
        return value.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    case QMetaType::QDateTime:
        return value.toDateTime().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    case QMetaType::Double:
        // Fifteen significant digits: 0.1 gives "0.1", not the longer binary expansion.
        return QString::number(value.toDouble(), 'g', 15);
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    default:
        return value.toString();
    }
}

QString JsonDocumentWriter::decimalString(const QVariant &value)
{
    if (value.typeId() == QMetaType::Double)
        return QString::number(value.toDouble(), 'f', 6); // 15 significant digits survive the read
    // Text is trimmed and a decimal comma becomes a point: " 1,50 " gives "1.50".
    return value.toString().trimmed().replace(QLatin1Char(','), QLatin1Char('.'));
}

QJsonValue JsonDocumentWriter::money(const QString &decimal)
{
    // Accepts an optional sign, digits and an optional fraction after a point. "12." matches with
    // an empty fraction, while "1e3", "" and ".5" do not match and give Undefined.
    static const QRegularExpression pattern(QStringLiteral("^([+-]?)([0-9]+)(?:\\.([0-9]*))?$"));
    const QRegularExpressionMatch match = pattern.match(decimal);
    if (!match.hasMatch())
        return QJsonValue(QJsonValue::Undefined);
    // Rounded on the decimal digits, half away from zero, so 1.005 gives 1.01 and not the
    // binary neighbour's 1.00.
    const QString fraction = (match.captured(3) + QStringLiteral("000")).left(3);
    // Example: "-2.345" gives fraction "345" and cents 234, then 235 because the third digit is 5,
    // and the result is -2.35.
    qint64 cents = match.captured(2).toLongLong() * 100 + fraction.left(2).toLongLong();
    if (fraction.at(2) >= QLatin1Char('5'))
        ++cents;
    const double value = double(cents) / 100.0;
    return match.captured(1) == QLatin1String("-") ? -value : value;
}

QJsonValue JsonDocumentWriter::convert(const QVariant &value, TJSONTipoCampo type, const QString &decimalText)
{
    switch (type) {
    case tpString:
        return text(value);
    case tpNumeric: {
        bool ok = isNumber(value);
        // Values that are not numbers go through decimalString, so "1,5" gives 1.5; NaN and
        // infinity are refused as well.
        const double number = ok ? value.toDouble() : decimalString(value).toDouble(&ok);
        if (!ok || !std::isfinite(number))
            refuse(value, type);
        return number;
    }
    case tpInteger: {
        if (value.typeId() == QMetaType::Double) {
            const double number = value.toDouble();
            // Only whole doubles within 9e15 pass, inside the range a double holds exactly: 3.0
            // gives 3, and 3.5 is refused.
            if (number != std::floor(number) || std::fabs(number) > 9.0e15)
                refuse(value, type);
            return qint64(number);
        }
        bool ok = false;
        // A Bool is not a number here and its text does not parse, so it is refused; " 42 " gives
        // 42.
        const qint64 number = isNumber(value) ? value.toLongLong(&ok) : value.toString().trimmed().toLongLong(&ok);
        if (!ok)
            refuse(value, type);
        return number;
    }
    case tpBoolean: {
        if (value.typeId() == QMetaType::Bool)
            return value.toBool();
        const QString word = value.toString().trimmed().toLower();
        // Words are trimmed and lower-cased, so "S" and " True " are true; anything else is
        // refused.
        if (word == QLatin1String("1") || word == QLatin1String("s") || word == QLatin1String("t") || word == QLatin1String("true"))
            return true;
        if (word == QLatin1String("0") || word == QLatin1String("n") || word == QLatin1String("f") || word == QLatin1String("false"))
            return false;
        refuse(value, type);
    }
    case tpDate: {
        // A date-time keeps only its date part; a value that cannot convert gives an invalid date
        // and is refused.
        const QDate date = value.typeId() == QMetaType::QDateTime ? value.toDateTime().date() : value.toDate();
        if (!date.isValid())
            refuse(value, type);
        return date.toString(Qt::ISODate);
    }
    case tpDateTime: {
        // A date becomes the start of that day.
        const QDateTime dateTime = value.typeId() == QMetaType::QDate ? value.toDate().startOfDay() : value.toDateTime();
        if (!dateTime.isValid())
            refuse(value, type);
        return dateTime.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
    }
    case tpMoney: {
        // The row's decimal text is used when present, else the value's own decimal string.
        const QJsonValue result = money(decimalText.isEmpty() ? decimalString(value) : decimalText);
        if (result.isUndefined())
            refuse(value, type);
        return result;
    }
    }
    refuse(value, type);
}

} // namespace kovar::json
