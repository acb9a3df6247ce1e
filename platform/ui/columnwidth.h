#pragma once

#include <platform/db/datatype.h>

#include <QFontMetrics>
#include <QString>
#include <QStringList>

#include <vector>

namespace kovar::ui {

// How wide a grid column created from a query's field starts: as wide as the field's display
// width, as the suite's data grid sizes such columns — a text from its declared length, a number
// or a date from its display format — and never narrower than its title or than the longest value
// read, so a name shows whole; bounded, so one long text leaves room for the other columns.
class ColumnWidth
{
public:
    // What the rule reads of one column.
    struct Column
    {
        db::DataType type = db::DataType::Unknown;
        // Declared length of a text (varchar(n), char(n)); 0 when unlimited or unknown.
        int declaredLength = 0;
        // Characters the field asks for itself; 0 for none.
        int displayWidth = 0;
        QString displayFormat;
        QString caption;
        // The values as the grid shows them, of the rows read so far (or a sample of them).
        QStringList values;
    };

    struct Verdict
    {
        int width = 0;
        // A text column: the last one takes the width the grid has left over.
        bool text = false;
    };

    // The widest a column starts, in characters of the cells' font.
    static constexpr int MaxCharacters = 45;
    static constexpr int MinCharacters = 4;
    // Room for the cell's margins and grid line beside the text.
    static constexpr int Padding = 10;

    static Verdict of(const Column &column, const QFontMetrics &cells, const QFontMetrics &titles);
    // The widest a column starts, in pixels.
    static int bound(const QFontMetrics &cells);
    // The field's display width in characters (0 when the field tells none, as an unlimited text).
    static int characters(const Column &column);
    static bool isText(db::DataType type);

private:
    // How many of a column's values, those with the most characters, are measured.
    static constexpr std::size_t MeasuredValues = 16;
    static std::vector<const QString *> longestValues(const QStringList &values);
};

} // namespace kovar::ui
