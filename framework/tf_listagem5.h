#pragma once

#include "tf_relatorio_default5.h"

#include <platform/db/datatype.h>

namespace kovar::ui {
class Grid;
}

namespace kovar::framework {

// The listing of a grid, built at run time: one column header label and one detail text per grid
// column, each as wide as the column on the screen, side by side. A grid wider than a portrait
// page turns the page to landscape; a column that does not fit in landscape either is left out.
class TF_Listagem5 : public TF_Relatorio_Default5
{
    Q_OBJECT

public:
    // How the report decides a column's alignment: grids of the table and banded kinds also
    // right-justify text and date-time columns.
    enum class GridKind { Plain, Table, Banded };

    explicit TF_Listagem5(QObject *parent = nullptr);

    ReportBand *ColumnHeaderBand1() const { return m_columnHeader; }
    ReportBand *DetailBand1() const { return m_detail; }

    // Builds the listing from a grid: its dataset becomes the report's and its columns the
    // report's columns, in order — every column of a plain grid or table view, the visible ones
    // of a banded view. A grid without a dataset adds nothing.
    void CriaRelatorio(kovar::ui::Grid *grid, GridKind kind);

    // Adds one column: a bold header label and a text bound to `fieldName` of the report's
    // dataset, placed after the columns already there.
    void CriaColuna(const QString &title, const QString &fieldName, int width, kovar::db::DataType type,
                    GridKind kind);

    static Qt::Alignment alignmentFor(kovar::db::DataType type, GridKind kind);

    // The distance the footer's date and page items move when the page turns to landscape.
    static constexpr int LandscapeFooterShift = 328;

protected:
    QList<ReportBand *> pageTopBands() const override { return {m_columnHeader}; }
    ReportBand *detailBand() const override { return m_detail; }

private:
    void switchToLandscape();

    ReportBand *m_columnHeader = nullptr;
    ReportBand *m_detail = nullptr;
};

} // namespace kovar::framework
