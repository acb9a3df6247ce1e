/*
 * Builds and edits statement text held as a list of lines, using two fixed comment markers to find
 * where the current sort begins. lastOrderByLine scans from the end for the ORDER BY marker. Both
 * sorted… functions cut the list at that index, then append the markers and a fresh line from
 * sortLine. Each returns a new list and leaves the input untouched.
 */
#include "statementmarkers.h"

#include <platform/db/sqlstatement.h>

namespace kovar::framework {

QString StatementMarkers::whereMarker()
{
    return QStringLiteral("/* Clausula WHERE */");
}

QString StatementMarkers::orderByMarker()
{
    return QStringLiteral("/* Clausula ORDER BY */");
}

QString StatementMarkers::quotedField(const QString &field)
{
    return db::quoteIdentifier(field);
}

qsizetype StatementMarkers::lastOrderByLine(const QStringList &lines)
{
    for (qsizetype i = lines.size() - 1; i >= 0; --i) {
        if (lines.at(i).contains(orderByMarker()))
            return i;
    }
    return -1;
}

QString StatementMarkers::sortLine(const QString &field, const QString &direction)
{
    // For field name and direction "DESC" this gives `ORDER BY "name" DESC`; with an empty
    // direction the line ends after the quoted field.
    QString line = QStringLiteral("ORDER BY ") + quotedField(field);
    if (!direction.isEmpty())
        line += QLatin1Char(' ') + direction;
    return line;
}

QStringList StatementMarkers::sortedForList(const QStringList &lines, const QString &field,
                                            const QString &direction)
{
    // Checked on the full input, before any lines are cut away.
    const bool hasWhere = lines.join(QLatin1Char('\n')).contains(whereMarker());
    QStringList result = lines;
    // The list screen has always searched from the second line on, so a statement that opens
    // with the marker keeps that line.
    const qsizetype marker = lastOrderByLine(lines);
    if (marker > 0)
        result = lines.first(marker);
    if (!hasWhere)
        result << whereMarker();
    result << orderByMarker() << sortLine(field, direction);
    return result;
}

QStringList StatementMarkers::sortedForDetail(const QStringList &lines, const QString &field)
{
    QStringList result = lines;
    const qsizetype marker = lastOrderByLine(lines);
    // For [select, from t, WHERE marker, cond, ORDER BY marker, old sort] the marker is at 4, so
    // four lines stay. Without a marker the WHERE marker is appended even if the text already has
    // one.
    if (marker >= 0)
        result = lines.first(marker);
    else
        result << whereMarker();
    result << orderByMarker() << sortLine(field, QString());
    return result;
}

} // namespace kovar::framework
