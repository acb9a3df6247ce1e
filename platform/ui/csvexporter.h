#pragma once

#include <QString>

class QTableView;

namespace kovar::ui {

// Writes a table view as the user sees it: a line of the visible column captions in their shown
// order, then one line per row with the shown texts, and a last column "Cor" with the row's text
// colour as #RRGGBB. UTF-8, comma-separated, lines ended by CR LF, a field quoted when it holds a
// comma, a quote, a line break or leading or trailing blanks.
class CsvExporter
{
public:
    static QString toCsv(const QTableView *view);
    // Throws std::runtime_error with the file's error when it cannot be written.
    static void write(const QTableView *view, const QString &path);
    static QString quote(const QString &field);
};

} // namespace kovar::ui
