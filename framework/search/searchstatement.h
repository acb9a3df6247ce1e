#pragma once

#include <QString>
#include <QStringList>

namespace kovar::framework {

// Statement text of the search dialogs and of the filter dialog, as a list of lines. The caller's
// statement becomes an inline view followed by the two marker lines; the current condition lives
// after "/* Clausula WHERE */" and the current sort after "/* Clausula ORDER BY */", so a new
// search replaces only the condition and a new sort only the sort.
class SearchStatement
{
public:
    static QString whereMarker();
    static QString orderByMarker();

    // A column name as a quoted identifier, an inner double quotation mark doubled, so that the
    // caller's aliases ("Código") are matched exactly and no name can end the identifier early.
    static QString quoted(const QString &name);

    // "SELECT * FROM (", the caller's statement, ") T", the two markers and, when `orderField` is
    // not blank, the line ORDER BY with the trimmed field quoted.
    static QStringList wrapped(const QString &callerSql, const QString &orderField = QString());
    // The report variant's inline view, aliased T.
    static QStringList wrappedForReport(const QString &callerSql);

    // Index of the last line that contains `text`, or -1.
    static qsizetype lastLineContaining(const QStringList &lines, const QString &text);

    // Replaces whatever stands between the WHERE marker and the ORDER BY marker by the WHERE
    // marker and `conditionLines`; the sort lines stay as they are. Without a WHERE marker the
    // condition goes in front of the ORDER BY marker, without either at the end.
    static QStringList withCondition(const QStringList &lines, const QStringList &conditionLines);

    // Drops the last ORDER BY marker and every line after it and appends the marker and an
    // ascending sort by `field`; the condition stays. Without a marker the sort is appended.
    static QStringList withSort(const QStringList &lines, const QString &field);

    // The title-click sort of the first search dialog, which works on statements that carry no
    // markers: the text S (lines joined, each followed by a line break) is split at the first
    // "where" and the first "order by" and rebuilt with a sort by `field`. Clicking the same
    // field again alternates ascending and descending; when the old sort is exactly that quoted
    // field the rebuilt statement has no sort at all.
    static QString toggledSort(const QString &text, const QString &field);
};

} // namespace kovar::framework
