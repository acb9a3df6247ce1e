/*
 * Builds and edits search statements as lists of lines. wrapped and wrappedForReport put the
 * caller's statement inside an inline view, followed by the WHERE and ORDER BY marker lines;
 * withCondition and withSort then find the last copy of each marker and swap in a new condition or
 * sort, leaving the other part as it was. toggledSort instead works on plain text that has no
 * markers. Every function is static and returns a new list or string.
 */
#include "searchstatement.h"

#include <platform/db/sqlstatement.h>

namespace kovar::framework {

QString SearchStatement::whereMarker()
{
    return QStringLiteral("/* Clausula WHERE */");
}

QString SearchStatement::orderByMarker()
{
    return QStringLiteral("/* Clausula ORDER BY */");
}

QString SearchStatement::quoted(const QString &name)
{
    return db::quoteIdentifier(name);
}

QStringList SearchStatement::wrapped(const QString &callerSql, const QString &orderField)
{
    // PostgreSQL 15 wants every subquery in FROM named; the alias changes nothing else.
    QStringList lines{QStringLiteral("SELECT * FROM ("), callerSql, QStringLiteral(") T"),
                      whereMarker(), orderByMarker()};
    // A field of only spaces counts as blank, so then no ORDER BY line follows the markers.
    if (!orderField.trimmed().isEmpty())
        lines << QStringLiteral("ORDER BY ") + quoted(orderField.trimmed());
    return lines;
}

QStringList SearchStatement::wrappedForReport(const QString &callerSql)
{
    return {QStringLiteral("SELECT T.*  FROM ("), callerSql, QStringLiteral(") T "), whereMarker(),
            orderByMarker()};
}

qsizetype SearchStatement::lastLineContaining(const QStringList &lines, const QString &text)
{
    // Scans from the end so that the outer markers win over any copy of the marker text inside the
    // caller's own statement.
    for (qsizetype i = lines.size() - 1; i >= 0; --i) {
        if (lines.at(i).contains(text))
            return i;
    }
    return -1;
}

QStringList SearchStatement::withCondition(const QStringList &lines, const QStringList &conditionLines)
{
    QStringList result = lines;
    const qsizetype where = lastLineContaining(result, whereMarker());
    const qsizetype orderBy = lastLineContaining(result, orderByMarker());
    qsizetype at = where;
    // Example: in [SELECT * FROM (, sql, ) T, W, O] where is 3 and orderBy is 4, so one line is
    // removed and the W marker plus the condition lines go in at 3, still ahead of O.
    if (where >= 0 && orderBy > where)
        result.remove(where, orderBy - where);
    else if (where >= 0)
        result.remove(where, result.size() - where); // no sort after the condition: drop it all
    else
        at = orderBy >= 0 ? orderBy : result.size();
    const QStringList inserted = QStringList{whereMarker()} + conditionLines;
    for (qsizetype i = 0; i < inserted.size(); ++i)
        result.insert(at + i, inserted.at(i));
    return result;
}

QStringList SearchStatement::withSort(const QStringList &lines, const QString &field)
{
    QStringList result = lines;
    const qsizetype orderBy = lastLineContaining(result, orderByMarker());
    if (orderBy >= 0)
        result.resize(orderBy);
    // No direction is written, so the server's default ascending order applies.
    result << orderByMarker() << QStringLiteral("ORDER BY ") + quoted(field);
    return result;
}

QString SearchStatement::toggledSort(const QString &text, const QString &field)
{
    const QString lower = text.toLower();
    const qsizetype where = lower.indexOf(QLatin1String("where"));
    const qsizetype orderBy = lower.indexOf(QLatin1String("order by"));
    // The text ends in a line break; the condition and the sort that run to the end leave it out.
    const qsizetype end = text.endsWith(QLatin1Char('\n')) ? text.size() - 1 : text.size();

    QString head = text;
    if (where >= 0)
        head = text.left(where);
    else if (orderBy >= 0)
        head = text.left(orderBy);

    QString condition;
    if (where >= 0) {
        // 6 skips the five letters of where and the one character after them; 9 below likewise
        // skips order by and the character after it.
        const qsizetype from = where + 6;
        const qsizetype to = orderBy > where ? orderBy : end;
        condition = text.mid(from, qMax<qsizetype>(0, to - from));
    }
    const QString oldSort = orderBy >= 0 ? text.mid(orderBy + 9, qMax<qsizetype>(0, end - orderBy - 9))
                                         : QString();

    QString rebuilt = head;
    if (!condition.trimmed().isEmpty())
        rebuilt += QStringLiteral(" where ") + condition.trimmed();

    const QString q = quoted(field);
    const QString ascending = QStringLiteral(" ASC /* ORDER ASC */");
    // On a first click the text holds no ASC sort for this field, so ASC is written. On the next
    // click that ASC text is found, oldSort is the field plus the ASC suffix, and DESC is written.
    // The click after that finds no ASC text and writes ASC again.
    const QString direction = text.contains(QStringLiteral(" order by ") + q + ascending)
        ? QStringLiteral(" DESC /* ORDER DESC */")
        : ascending;
    // oldSort equals the bare quoted field only when the earlier sort had no direction suffix, as
    // the ORDER BY line from wrapped has; in that case the rebuilt text has no sort.
    if (oldSort != q)
        rebuilt += QStringLiteral(" order by ") + q + direction;
    return rebuilt;
}

} // namespace kovar::framework
