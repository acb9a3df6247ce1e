/*
 * Turns a table view's model into CSV text in the view's visual column order, leaving hidden
 * columns out, and writes it to a file. toCsv builds the header line from headerData, then each
 * row from cellText, and appends the row's foreground colour, taken from its first exported
 * column. write encodes the text as UTF-8 through QSaveFile.
 */
#include "csvexporter.h"

#include <QAbstractItemModel>
#include <QColor>
#include <QHeaderView>
#include <QSaveFile>
#include <QStringList>
#include <QTableView>

#include <stdexcept>

namespace kovar::ui {

namespace {

const QString LineEnd = QStringLiteral("\r\n");

// Visual positions are walked and mapped to logical indexes, so a column the user dragged appears
// where it is shown.
QList<int> visibleColumns(const QTableView *view)
{
    QList<int> columns;
    const QHeaderView *header = view->horizontalHeader();
    for (int visual = 0; visual < header->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        if (!view->isColumnHidden(logical))
            columns << logical;
    }
    return columns;
}

QString cellText(const QModelIndex &index)
{
    const QVariant display = index.data(Qt::DisplayRole);
    const QVariant check = index.data(Qt::CheckStateRole);
    // A cell with only a check state exports "1" when checked and "0" otherwise, a partial check
    // included.
    if (display.isNull() && check.isValid())
        return check.toInt() == Qt::Checked ? QStringLiteral("1") : QStringLiteral("0");
    return display.toString();
}

QString rowColour(const QTableView *view, int row, const QList<int> &columns)
{
    const QAbstractItemModel *model = view->model();
    // The colour is read from the first visible column's cell. With no visible column, logical
    // column 0 is used.
    const int column = columns.isEmpty() ? 0 : columns.first();
    const QVariant foreground = model->index(row, column).data(Qt::ForegroundRole);
    QColor colour = foreground.value<QColor>();
    // ForegroundRole may hold a QColor or a QBrush. With neither, the view palette's text colour
    // is used.
    if (!colour.isValid() && foreground.canConvert<QBrush>())
        colour = foreground.value<QBrush>().color();
    if (!colour.isValid())
        colour = view->palette().color(QPalette::Text);
    // HexRgb drops alpha, and upper case gives e.g. "#FF0000".
    return colour.name(QColor::HexRgb).toUpper();
}

} // namespace

QString CsvExporter::quote(const QString &field)
{
    // Leading or trailing whitespace also forces quotes, so " a" is written as "\" a\"".
    const bool needsQuotes = field.contains(QLatin1Char(',')) || field.contains(QLatin1Char('"'))
        || field.contains(QLatin1Char('\n')) || field.contains(QLatin1Char('\r'))
        || (!field.isEmpty() && (field.front().isSpace() || field.back().isSpace()));
    if (!needsQuotes)
        return field;
    QString quoted = field;
    // Embedded quotes are doubled inside the surrounding quotes: say "hi" becomes "say ""hi""".
    quoted.replace(QLatin1String("\""), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QString CsvExporter::toCsv(const QTableView *view)
{
    const QAbstractItemModel *model = view ? view->model() : nullptr;
    if (!model)
        return QString();
    const QList<int> columns = visibleColumns(view);
    QStringList header;
    for (const int column : columns)
        header << quote(model->headerData(column, Qt::Horizontal).toString());
    // The header ends with the fixed caption "Cor" for the colour column.
    header << QStringLiteral("Cor");
    QString csv = header.join(QLatin1Char(',')) + LineEnd;
    for (int row = 0; row < model->rowCount(); ++row) {
        QStringList fields;
        for (const int column : columns)
            fields << quote(cellText(model->index(row, column)));
        fields << rowColour(view, row, columns);
        csv += fields.join(QLatin1Char(',')) + LineEnd;
    }
    return csv;
}

void CsvExporter::write(const QTableView *view, const QString &path)
{
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failure
    // leaves any existing file as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw std::runtime_error(QStringLiteral("%1: %2").arg(path, file.errorString()).toStdString());
    file.write(toCsv(view).toUtf8());
    // commit also reports an error from the earlier write, and throws it here with the path.
    if (!file.commit())
        throw std::runtime_error(QStringLiteral("%1: %2").arg(path, file.errorString()).toStdString());
}

} // namespace kovar::ui
