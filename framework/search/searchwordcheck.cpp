/*
 * Checks a typed search word before the search runs. check refuses any word that holds NUL and
 * lets LIKE and case-folding comparisons through unchanged. For an identical-mode comparison it
 * dispatches on the column's type OID to an integer, decimal or date check. Each check returns a
 * Verdict that holds either a refusal message or the word rewritten in one fixed form: plain
 * digits, a point as decimal separator, or a yyyy-MM-dd date with an optional time.
 */
#include "searchwordcheck.h"

#include <platform/db/datatype.h>

#include <QDateTime>
#include <QRegularExpression>

#include <cmath>
#include <limits>

namespace kovar::framework {

QString SearchWordCheck::invalidNumberMessage()
{
    return QStringLiteral("Número Inválido!");
}

QString SearchWordCheck::invalidDateMessage()
{
    return QStringLiteral("Data Inválida!") + QLatin1Char('\n') + QLatin1Char('\r')
        + QStringLiteral("Formato válido : DD/MM/AAAA");
}

QString SearchWordCheck::nulCharacterMessage()
{
    return QStringLiteral("O texto contém o caractere nulo, que não pode ser pesquisado nem gravado!");
}

SearchWordCheck::Verdict SearchWordCheck::check(const QString &operador, const QString &word,
                                                WordSearch::CaseMode mode, unsigned int typeOid)
{
    // Tested before the mode, so a NUL is refused even for LIKE and case-folding searches.
    if (word.contains(QChar(u'\0')))
        return {nulCharacterMessage(), QString()};
    const QString trimmed = word.trimmed();
    if (WordSearch::isLikeOperator(operador) || mode != WordSearch::CaseMode::Identical)
        return {QString(), word};
    switch (typeOid) {
    case db::TypeOid::Int2:
    case db::TypeOid::Int4:
    case db::TypeOid::Int8:
    case db::TypeOid::Oid:
        return checkInteger(trimmed, typeOid);
    case db::TypeOid::Numeric:
    case db::TypeOid::Float4:
    case db::TypeOid::Float8:
        return checkDecimal(trimmed);
    case db::TypeOid::Date:
        return checkDate(trimmed, false);
    case db::TypeOid::Timestamp:
    case db::TypeOid::TimestampTz:
        return checkDate(trimmed, true);
    default:
        // Any other type, including 0 for an unknown one, keeps the word exactly as typed.
        return {QString(), word};
    }
}

SearchWordCheck::Verdict SearchWordCheck::checkInteger(const QString &word, unsigned int typeOid)
{
    static const QRegularExpression digits(QStringLiteral("^[+-]?[0-9]+$"));
    bool ok = false;
    // toLongLong fails beyond the 64-bit range, so ok stays false for such a digit string, just as
    // it does for a word that fails the pattern. Int4 keeps the 32-bit bounds set below.
    const qlonglong value = digits.match(word).hasMatch() ? word.toLongLong(&ok) : 0;
    qlonglong low = std::numeric_limits<qint32>::min(), high = std::numeric_limits<qint32>::max();
    if (typeOid == db::TypeOid::Int2) {
        low = std::numeric_limits<qint16>::min();
        high = std::numeric_limits<qint16>::max();
    } else if (typeOid == db::TypeOid::Int8) {
        low = std::numeric_limits<qint64>::min();
        high = std::numeric_limits<qint64>::max();
    } else if (typeOid == db::TypeOid::Oid) {
        low = 0;
        high = std::numeric_limits<quint32>::max();
    }
    if (!ok || value < low || value > high)
        return {invalidNumberMessage(), QString()};
    // Re-rendering drops a plus sign and leading zeros: +007 becomes 7.
    return {QString(), QString::number(value)};
}

SearchWordCheck::Verdict SearchWordCheck::checkDecimal(const QString &word)
{
    // As the grid shows numbers: a decimal comma (a point is taken too), no exponent, no NaN.
    static const QRegularExpression decimal(QStringLiteral("^[+-]?[0-9]+([.,][0-9]+)?$"));
    if (!decimal.match(word).hasMatch())
        return {invalidNumberMessage(), QString()};
    QString normalised = word;
    // 1,5 becomes 1.5. The normalised text is returned rather than the double, so no digits are
    // lost to rounding.
    normalised.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double value = normalised.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return {invalidNumberMessage(), QString()};
    return {QString(), normalised};
}

SearchWordCheck::Verdict SearchWordCheck::checkDate(const QString &word, bool withTime)
{
    // dd and MM each need two digits, so the first ten characters must hold the whole date; the
    // trimmed rest may hold only a time.
    const QDate date = QDate::fromString(word.left(10), QStringLiteral("dd/MM/yyyy"));
    const QString rest = word.mid(10).trimmed();
    if (!date.isValid() || (!withTime && !rest.isEmpty()))
        return {invalidDateMessage(), QString()};
    QTime time(0, 0);
    if (!rest.isEmpty()) {
        // Seconds are tried first, then hours and minutes alone. A timestamp word with no time is
        // read as midnight, and every time is sent with its seconds filled in.
        time = QTime::fromString(rest, QStringLiteral("HH:mm:ss"));
        if (!time.isValid())
            time = QTime::fromString(rest, QStringLiteral("HH:mm"));
        if (!time.isValid())
            return {invalidDateMessage(), QString()};
    }
    const QString iso = date.toString(QStringLiteral("yyyy-MM-dd"));
    return {QString(), withTime ? iso + QLatin1Char(' ') + time.toString(QStringLiteral("HH:mm:ss")) : iso};
}

} // namespace kovar::framework
