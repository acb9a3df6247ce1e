/*
 * Builds a WHERE clause from the filter dialog's rows. compose() walks the rows, maps each
 * connector to AND or OR, and asks kindOf for the kind of the row's column. conditionLine then
 * turns the row into "column operator placeholders", appending every value to the shared parameter
 * list. sqlOperator maps the dialog's words to SQL, and boundValue turns date-time text into a
 * QDate. Either can throw, which abandons the whole composition.
 */
#include "filtercriterion.h"

#include "searchstatement.h"
#include "wordsearch.h"

#include <session/dateformat.h>

#include <QHash>

namespace kovar::framework {

FilterCriterion::InvalidDate::InvalidDate(const QString &value)
    : std::runtime_error("invalid date: " + value.toStdString())
    , text(value)
{
}

FilterCriterion::UnknownOperator::UnknownOperator(const QString &op)
    : std::runtime_error("unknown filter operator: " + op.toStdString())
{
}

QStringList FilterCriterion::operators()
{
    return {QStringLiteral("CONTENDO"), QStringLiteral("DENTRO"), QStringLiteral("DIFERENTE"),
            QStringLiteral("ENTRE"), QStringLiteral("FINALIZADO"), QStringLiteral("IGUAL"),
            QStringLiteral("INICIADO"), QStringLiteral("MAIOR"), QStringLiteral("MAIOR IGUAL"),
            QStringLiteral("MENOR"), QStringLiteral("MENOR IGUAL"), QStringLiteral("NULO")};
}

QStringList FilterCriterion::connectors()
{
    return {QStringLiteral("E"), QStringLiteral("OU")};
}

QString FilterCriterion::parameterPrefix()
{
    return QStringLiteral("FILTRO_");
}

QString FilterCriterion::sqlOperator(const QString &operador)
{
    static const QHash<QString, QString> sql{
        {QStringLiteral("IGUAL"), QStringLiteral("=")},
        {QStringLiteral("DIFERENTE"), QStringLiteral("<>")},
        {QStringLiteral("MAIOR"), QStringLiteral(">")},
        {QStringLiteral("MAIOR IGUAL"), QStringLiteral(">=")},
        {QStringLiteral("MENOR"), QStringLiteral("<")},
        {QStringLiteral("MENOR IGUAL"), QStringLiteral("<=")},
        {QStringLiteral("CONTENDO"), QStringLiteral("LIKE")},
        {QStringLiteral("INICIADO"), QStringLiteral("LIKE")},
        {QStringLiteral("FINALIZADO"), QStringLiteral("LIKE")},
        {QStringLiteral("ENTRE"), QStringLiteral("BETWEEN")},
        {QStringLiteral("DENTRO"), QStringLiteral("IN")},
        {QStringLiteral("NULO"), QStringLiteral("IS NULL")},
    };
    // Words match exactly, case included, after the caller trims them; anything else throws
    // UnknownOperator.
    const auto found = sql.constFind(operador);
    if (found == sql.constEnd())
        throw UnknownOperator(operador);
    return found.value();
}

QVariant FilterCriterion::boundValue(const QString &text, FieldKind kind)
{
    // Text and Other columns bind the raw text; only date-time columns are converted.
    if (kind != FieldKind::DateTime)
        return text;
    const QDate date = session::DateFormat::toDate(text);
    // Text that the module's date format cannot read throws InvalidDate, which carries the text
    // for the message.
    if (!date.isValid())
        throw InvalidDate(text);
    return date;
}

QString FilterCriterion::conditionLine(const Row &row, int number, FieldKind kind,
                                       QList<Parameter> &parameters)
{
    const QString operador = row.operador.trimmed();
    // Runs before anything is bound, so an unknown operator throws before any parameter of this
    // row is appended.
    const QString op = sqlOperator(operador);
    const QString first = row.valor1.trimmed();
    int item = 0;
    auto bind = [&](const QString &text) {
        // A name is made of the prefix, the row number and the item number: row 2's second value
        // becomes FILTRO_2_2, so names never collide across rows.
        const QString name = QStringLiteral("%1%2_%3").arg(parameterPrefix()).arg(number).arg(++item);
        parameters.append({name, boundValue(text, kind)});
        return QLatin1Char(':') + name;
    };

    QString column = SearchStatement::quoted(row.campo.trimmed());
    QString valuePart;
    // IS NULL takes no value, so valor1 and valor2 are ignored and the line ends in a trailing
    // space.
    if (operador == QLatin1String("NULO")) {
        // nothing to bind
    } else if (operador == QLatin1String("ENTRE")) {
        valuePart = bind(first);
        // ENTRE always binds two values, items 1 and 2 of the row, with valor2 trimmed like
        // valor1.
        valuePart += QStringLiteral(" AND ") + bind(row.valor2.trimmed());
    } else if (operador == QLatin1String("DENTRO")) {
        QStringList items;
        // "a, b,c" binds three parameters, giving (:FILTRO_1_1, :FILTRO_1_2, :FILTRO_1_3). An
        // empty valor1 still splits into one empty item and binds one empty value.
        for (const QString &item : first.split(QLatin1Char(',')))
            items << bind(item.trimmed());
        valuePart = QLatin1Char('(') + items.join(QStringLiteral(", ")) + QLatin1Char(')');
    } else if (op == QLatin1String("LIKE")) {
        const QString escaped = WordSearch::escapedForLike(first);
        const QString percent = QStringLiteral("%");
        // CONTENDO wraps the escaped text in %, INICIADO appends one and FINALIZADO prepends one.
        // For "ab", which needs no escaping, they bind "%ab%", "ab%" and "%ab".
        if (operador == QLatin1String("CONTENDO"))
            valuePart = bind(percent + escaped + percent);
        else if (operador == QLatin1String("INICIADO"))
            valuePart = bind(escaped + percent);
        else
            valuePart = bind(percent + escaped);
        // Numbers are searched in their text form, as the server shows them.
        if (kind == FieldKind::Other)
            column = QStringLiteral("CAST(%1 AS text)").arg(column);
    } else {
        valuePart = bind(first);
    }
    return column + QLatin1Char(' ') + op + QLatin1Char(' ') + valuePart;
}

FilterCriterion::Composition FilterCriterion::compose(const QList<Row> &rows, const KindOf &kindOf)
{
    Composition result;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const Row &row = rows.at(i);
        QString connector;
        if (i > 0)
            connector = row.conector.trimmed() == QLatin1String("OU") ? QStringLiteral("OR") : QStringLiteral("AND");
        // The marker and "WHERE " come only with the first row, so an empty row list gives an
        // empty Composition.
        if (i == 0)
            result.lines << SearchStatement::whereMarker() << QStringLiteral("WHERE ");
        const FieldKind kind = kindOf(row.campo.trimmed());
        // The first row's connector is empty, so its line starts with the two spaces alone. A
        // later line reads, for example, "AND  column = :FILTRO_2_1".
        result.lines << connector + QStringLiteral("  ")
                + conditionLine(row, int(i) + 1, kind, result.parameters);
    }
    return result;
}

} // namespace kovar::framework
