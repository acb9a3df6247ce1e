/*
 * Converts between field values and the text users see and type: textOfValue and editText turn a
 * QVariant into text, and writeFieldText parses typed text according to the field's data type and
 * stores it through the field's typed setters. Every parse failure goes through refuse, which
 * throws std::runtime_error with a Portuguese message naming the text and the kind of value
 * expected. When a parse fails, nothing is written to the field. Date and DateTime fields share
 * one helper that tries several day-first formats in turn.
 */
#include "fieldvalue.h"

#include "displayformat.h"

#include <platform/db/field.h>

#include <QDateTime>

#include <cmath>
#include <stdexcept>

namespace kovar::ui {

namespace {

// Builds the message from the rejected text and the article-plus-noun passed in what, such as "um
// número inteiro". It never returns, so callers need no else branch after it.
[[noreturn]] void refuse(const QString &text, const char *what)
{
    throw std::runtime_error(QStringLiteral("'%1' não é %2 válido").arg(text, QString::fromUtf8(what)).toStdString());
}

QDateTime parseDateTime(const QString &text)
{
    // The longest format is tried first. A text with a time but no seconds fails the first format
    // and matches the second. A day or month written with one digit matches only the last format.
    static const char *const formats[] = {"dd/MM/yyyy hh:mm:ss", "dd/MM/yyyy hh:mm", "dd/MM/yyyy", "d/M/yyyy"};
    for (const char *format : formats) {
        const QDateTime value = QDateTime::fromString(text, QString::fromLatin1(format));
        if (value.isValid())
            return value;
    }
    // An invalid QDateTime is the failure signal; callers test isValid and refuse the text.
    return QDateTime();
}

} // namespace

QString nulCharacterMessage()
{
    return QStringLiteral("O texto contém o caractere nulo, que não pode ser gravado!");
}

bool isNumeric(db::DataType type)
{
    return type == db::DataType::Integer || type == db::DataType::Float || type == db::DataType::Numeric;
}

QString textOfValue(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return QString();
    // Integral doubles print without decimals, so 3.0 gives "3" and compares equal to a stored
    // code "3". The 1e15 bound keeps the value where qint64 and double hold it exactly. Anything
    // else prints with 15 significant digits, so 2.5 gives "2.5".
    if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float) {
        const double number = value.toDouble();
        if (std::floor(number) == number && std::fabs(number) < 1e15)
            return QString::number(qint64(number));
        return QString::number(number, 'g', 15);
    }
    // Booleans become "1" or "0", the form the stored codes are compared against.
    if (value.typeId() == QMetaType::Bool)
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    return value.toString();
}

QString editText(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return QString();
    // Doubles take the general number form instead of formatValue, so the user edits the bare
    // number and not its display format.
    if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float)
        return DisplayFormat::generalNumber(value.toDouble());
    return DisplayFormat::formatValue(value);
}

void writeFieldText(db::Field *field, const QString &text)
{
    if (!field)
        return;
    // No database text holds NUL (a pasted text may): refused in words the user can act on.
    if (text.contains(QChar(u'\0')))
        throw std::runtime_error(nulCharacterMessage().toStdString());
    // Blank input clears every type except String. A String field is tested below on the untrimmed
    // text, so a text of spaces only is stored as typed.
    const QString trimmed = text.trimmed();
    const db::DataType type = field->dataType();
    if (trimmed.isEmpty() && type != db::DataType::String) {
        field->clear();
        return;
    }
    switch (type) {
    case db::DataType::Integer: {
        bool ok = false;
        // toLongLong fails on a decimal separator, other non-digits or a value beyond the qint64
        // range, and any of these is refused.
        const qint64 number = trimmed.toLongLong(&ok);
        if (!ok)
            refuse(trimmed, "um número inteiro");
        field->setAsInteger(number);
        return;
    }
    case db::DataType::Float:
    case db::DataType::Numeric: {
        double number = 0;
        // NaN and infinity read as numbers but are no quantity or value of the suite.
        if (!DisplayFormat::parseNumber(trimmed, &number) || !std::isfinite(number))
            refuse(trimmed, "um número");
        field->setAsFloat(number);
        return;
    }
    case db::DataType::Date: {
        const QDateTime value = parseDateTime(trimmed);
        if (!value.isValid())
            refuse(trimmed, "uma data");
        // Only the date part is kept, so a time typed into a Date field is dropped.
        field->setAsDate(value.date());
        return;
    }
    case db::DataType::DateTime: {
        const QDateTime value = parseDateTime(trimmed);
        if (!value.isValid())
            refuse(trimmed, "uma data");
        field->setAsDateTime(value);
        return;
    }
    case db::DataType::String:
        if (text.isEmpty())
            field->clear();
        else
            field->setAsString(text);
        return;
    default:
        // Any other type gets the trimmed text and the field's own conversion, and whatever the
        // field refuses propagates unchanged.
        field->setValue(trimmed);
    }
}

} // namespace kovar::ui
