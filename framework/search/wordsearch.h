#pragma once

#include <platform/db/datatype.h>

#include <QString>
#include <QStringList>

namespace kovar::framework {

// The word search of the search dialogs: one condition on one column of the dialog's inline view,
// the typed word always travelling as the bound parameter `parameterName()`.
class WordSearch
{
public:
    // The radio buttons "Maiúsculas", "Minúsculas" and "Idêntico".
    enum class CaseMode { Upper, Lower, Identical };
    // What the searched column holds, for reading it as the grid shows it.
    enum class ValueKind { Text, Date, DateTime, Decimal };
    static ValueKind kindOf(kovar::db::DataType type);

    // One predicate: the text that follows the column expression and the value to bind.
    struct Predicate
    {
        QString text;
        QString value;
    };

    // The condition line that goes after the WHERE marker, with its bound value.
    struct Condition
    {
        QString line;
        QString value;
    };

    // The operator lists of the dialogs, in the order their lists show them.
    static QStringList operatorsVariant2();
    static QStringList operatorsVariant5();

    static QString parameterName();

    // "Contendo", "Iniciado" and "Finalizado" compare with LIKE against the trimmed value
    // surrounded by percent signs as the operator says; the LIKE wildcards typed in the value are
    // escaped so they are looked for literally. Any other item is that comparison operator with
    // the trimmed value. In the case modes Upper and Lower the value goes through the same SQL
    // function as the column, so server and column agree on what upper case is.
    static Predicate Predicado(const QString &operador, const QString &valor,
                               CaseMode mode = CaseMode::Identical);

    // "WHERE <column expression> <predicate>". The column is quoted; in the case modes it is
    // read as text inside Upper or Lower (any column type can be searched that way), and with
    // the LIKE operators it is read as text too: as the session shows it, dates "dd/mm/yyyy"
    // (with the time of day when there is one) and decimals with a decimal comma.
    static Condition condition(const QString &column, const QString &operador, const QString &valor,
                               CaseMode mode, ValueKind kind = ValueKind::Text);
    // The column read as the text that the grid shows.
    static QString shownText(const QString &quotedColumn, ValueKind kind);

    static bool isLikeOperator(const QString &operador);
    // Escapes backslash, percent sign and underscore for a LIKE pattern with the default escape.
    static QString escapedForLike(const QString &text);

private:
    static QString caseFunction(CaseMode mode);
};

} // namespace kovar::framework
