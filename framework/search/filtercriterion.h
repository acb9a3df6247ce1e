#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <stdexcept>

namespace kovar::framework {

// Turns the criterion rows of the filter dialog into the lines of a WHERE clause. No value is
// ever written into the text: each one becomes a bound parameter of its own.
class FilterCriterion
{
public:
    struct Row
    {
        QString conector; // "E" or "OU"; ignored on the first row
        QString campo;
        QString operador;
        QString valor1;
        QString valor2;
    };

    // How a value is read for a column of the caller's query.
    enum class FieldKind { Text, DateTime, Other };

    struct Parameter
    {
        QString name;
        QVariant value;
    };

    struct Composition
    {
        QStringList lines; // empty, or the WHERE marker, "WHERE " and one line per row
        QList<Parameter> parameters;
    };

    // A value of a date-time column that is not a date in the module's format.
    struct InvalidDate : std::runtime_error
    {
        explicit InvalidDate(const QString &text);
        QString text;
    };

    // A criterion row whose operator is none of the twelve (rows copied in from elsewhere).
    struct UnknownOperator : std::runtime_error
    {
        explicit UnknownOperator(const QString &op);
    };

    // The operator words in the order of the dialog's list (alphabetical).
    static QStringList operators();
    static QStringList connectors();

    // `kindOf` names the kind of a caller's column and throws when there is no such column.
    using KindOf = std::function<FieldKind(const QString &campo)>;
    static Composition compose(const QList<Row> &rows, const KindOf &kindOf);

    // Prefix of the parameters the criterion binds, kept apart from the caller's own.
    static QString parameterPrefix();

private:
    static QString sqlOperator(const QString &operador);
    static QVariant boundValue(const QString &text, FieldKind kind);
    static QString conditionLine(const Row &row, int number, FieldKind kind, QList<Parameter> &parameters);
};

} // namespace kovar::framework
