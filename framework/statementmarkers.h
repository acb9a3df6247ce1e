#pragma once

#include <QString>
#include <QStringList>

namespace kovar::framework {

// The marker lines that a re-filtered or re-sorted statement carries after its FROM part: the
// current condition goes after "/* Clausula WHERE */", the current sort after
// "/* Clausula ORDER BY */". The filter dialog and the title-click sorts of the templates both
// edit statements through these markers, so a new sort keeps the filter and vice versa.
class StatementMarkers
{
public:
    static QString whereMarker();
    static QString orderByMarker();

    // The field name as a quoted identifier, an inner double quotation mark doubled.
    static QString quotedField(const QString &field);

    // Sort rule of the list screen: drops the last ORDER BY marker line and everything after it
    // (a marker on the very first line is not taken as one), adds the WHERE marker only when the
    // text has none, then the ORDER BY marker and the sort line. `direction` ("ASC"/"DESC")
    // follows the field after a blank; empty gives no direction.
    static QStringList sortedForList(const QStringList &lines, const QString &field,
                                     const QString &direction = QString());

    // Sort rule of the detail and consultation screens: drops the last ORDER BY marker line and
    // everything after it; when there is none, appends the WHERE marker. Then the ORDER BY marker
    // and an ascending sort line.
    static QStringList sortedForDetail(const QStringList &lines, const QString &field);

    // Index of the last line containing the ORDER BY marker, or -1.
    static qsizetype lastOrderByLine(const QStringList &lines);

private:
    static QString sortLine(const QString &field, const QString &direction);
};

} // namespace kovar::framework
