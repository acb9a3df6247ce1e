/*
 * Builds the single condition of the word search, with the typed word always bound as a parameter
 * rather than pasted into the SQL. condition() quotes the column through SearchStatement. It reads
 * the column as its shown text when a case function or a LIKE operator needs text, and wraps it in
 * Upper or Lower. It then appends the predicate that Predicado builds from the operator, the
 * trimmed word and the same case function. The two operator lists hold the same nine items and
 * differ only in where the three LIKE items sit.
 */
#include "wordsearch.h"

#include "searchstatement.h"

namespace kovar::framework {

QStringList WordSearch::operatorsVariant2()
{
    return {QStringLiteral("Contendo"), QStringLiteral("Iniciado"), QStringLiteral("Finalizado"),
            QStringLiteral("="), QStringLiteral("<"), QStringLiteral("<="), QStringLiteral(">"),
            QStringLiteral(">="), QStringLiteral("<>")};
}

// The same items as variant 2 with the LIKE items reordered, so a position means a different
// operator in each list. DefaultOperator 3 selects index 2, which is "Contendo" here but
// "Finalizado" in variant 2.
QStringList WordSearch::operatorsVariant5()
{
    return {QStringLiteral("Iniciado"), QStringLiteral("Finalizado"), QStringLiteral("Contendo"),
            QStringLiteral("="), QStringLiteral("<"), QStringLiteral("<="), QStringLiteral(">"),
            QStringLiteral(">="), QStringLiteral("<>")};
}

QString WordSearch::parameterName()
{
    return QStringLiteral("PALAVRA_PESQUISA");
}

bool WordSearch::isLikeOperator(const QString &operador)
{
    return operador == QLatin1String("Contendo") || operador == QLatin1String("Iniciado")
        || operador == QLatin1String("Finalizado");
}

// Each special character gets its own backslash, so "50%_a" becomes "50\%\_a". A typed backslash
// is doubled; otherwise it would escape the character after it.
QString WordSearch::escapedForLike(const QString &text)
{
    QString escaped;
    escaped.reserve(text.size());
    for (const QChar c : text) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('%') || c == QLatin1Char('_'))
            escaped += QLatin1Char('\\');
        escaped += c;
    }
    return escaped;
}

// Identical gives an empty name, which callers test with isEmpty() to leave the column and
// parameter unwrapped.
QString WordSearch::caseFunction(CaseMode mode)
{
    switch (mode) {
    case CaseMode::Upper:
        return QStringLiteral("Upper");
    case CaseMode::Lower:
        return QStringLiteral("Lower");
    case CaseMode::Identical:
        break;
    }
    return QString();
}

// Example: "Iniciado", "  ab%c " and Upper give the text "LIKE Upper(:PALAVRA_PESQUISA)" and the
// value "ab\%c%".
WordSearch::Predicate WordSearch::Predicado(const QString &operador, const QString &valor, CaseMode mode)
{
    const QString value = valor.trimmed();
    const QString function = caseFunction(mode);
    const QString parameter = QLatin1Char(':') + parameterName();
    const QString bound = function.isEmpty() ? parameter : function + QLatin1Char('(') + parameter + QLatin1Char(')');
    const QString percent = QStringLiteral("%");

    if (operador == QLatin1String("Contendo"))
        return {QStringLiteral("LIKE ") + bound, percent + escapedForLike(value) + percent};
    if (operador == QLatin1String("Iniciado"))
        return {QStringLiteral("LIKE ") + bound, escapedForLike(value) + percent};
    if (operador == QLatin1String("Finalizado"))
        return {QStringLiteral("LIKE ") + bound, percent + escapedForLike(value)};
    // Only the items of the dialog's own list reach this point; anything else would be text
    // pasted into the statement, so it is refused.
    static const QStringList comparisons{QStringLiteral("="), QStringLiteral("<"), QStringLiteral("<="),
                                         QStringLiteral(">"), QStringLiteral(">="), QStringLiteral("<>")};
    const QString op = comparisons.contains(operador) ? operador : QStringLiteral("=");
    // A comparison binds the trimmed word unescaped, since no wildcard applies to it.
    return {op + QLatin1Char(' ') + bound, value};
}

// Float and Numeric both read as Decimal; every other type, integers included, falls to Text and
// its plain cast.
WordSearch::ValueKind WordSearch::kindOf(db::DataType type)
{
    switch (type) {
    case db::DataType::Date:
        return ValueKind::Date;
    case db::DataType::DateTime:
        return ValueKind::DateTime;
    case db::DataType::Float:
    case db::DataType::Numeric:
        return ValueKind::Decimal;
    default:
        return ValueKind::Text;
    }
}

QString WordSearch::shownText(const QString &quotedColumn, ValueKind kind)
{
    const QString &c = quotedColumn;
    switch (kind) {
    case ValueKind::Date:
        return QStringLiteral("to_char(%1, 'DD/MM/YYYY')").arg(c);
    case ValueKind::DateTime:
        // A moment at midnight shows its date only.
        return QStringLiteral("CASE WHEN %1 = date_trunc('day', %1) THEN to_char(%1, 'DD/MM/YYYY')"
                              " ELSE to_char(%1, 'DD/MM/YYYY HH24:MI:SS') END").arg(c);
    case ValueKind::Decimal:
        // The general form of a number as typed: decimal comma, no grouping, no trailing zeros.
        return QStringLiteral("replace(CAST(trim_scale(CAST(%1 AS numeric)) AS text), '.', ',')").arg(c);
    case ValueKind::Text:
        break;
    }
    return QStringLiteral("CAST(%1 AS text)").arg(c);
}

// Example: "NOME", "Contendo", "jo", Upper, Text gives "WHERE Upper(CAST(<quoted NOME> AS text))
// LIKE Upper(:PALAVRA_PESQUISA)" bound to "%jo%".
WordSearch::Condition WordSearch::condition(const QString &column, const QString &operador,
                                            const QString &valor, CaseMode mode, ValueKind kind)
{
    const QString function = caseFunction(mode);
    QString expression = SearchStatement::quoted(column);
    // With no case function and a comparison operator, the column keeps its own type, so "=" on a
    // date column compares dates, not texts.
    if (!function.isEmpty() || isLikeOperator(operador))
        expression = shownText(expression, kind);
    if (!function.isEmpty())
        expression = function + QLatin1Char('(') + expression + QLatin1Char(')');
    const Predicate predicate = Predicado(operador, valor, mode);
    return {QStringLiteral("WHERE ") + expression + QLatin1Char(' ') + predicate.text, predicate.value};
}

} // namespace kovar::framework
