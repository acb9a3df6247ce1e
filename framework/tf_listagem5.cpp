/*
 * Turns a grid on the screen into a printed listing. The constructor reshapes the inherited page
 * header and footer and adds an empty grey column header band and an empty detail band.
 * CriaRelatorio then walks the grid's columns and calls CriaColuna for each one, which adds a
 * header label and a bound detail text, one column after another. The report overrides
 * pageTopBands and detailBand to return these two bands.
 */
#include "tf_listagem5.h"

#include <platform/db/datasource.h>
#include <platform/db/field.h>
#include <platform/db/query.h>
#include <QMenu> // grid.h holds a QPointer<QMenu> on a forward declaration
#include <platform/ui/grid.h>
#include <platform/ui/gridcolumn.h>

namespace kovar::framework {

namespace {
constexpr int ListingHeaderHeight = 76;
constexpr int ColumnHeaderHeight = 20;
constexpr int DetailHeight = 17;
constexpr int FooterDateShift = 20;
} // namespace

TF_Listagem5::TF_Listagem5(QObject *parent)
    : TF_Relatorio_Default5(parent)
{
    setObjectName(QStringLiteral("F_Listagem5"));

    QRBand2()->setHeight(ListingHeaderHeight);
    item(QStringLiteral("QRImage1"))->setGeometry(QRect(0, 0, 160, 68));
    ReportItem *title = item(QStringLiteral("QRLabel1"));
    // The title drops 30 units to sit lower in the taller 76-unit header.
    title->setGeometry(title->geometry().translated(0, 30));
    // The listing prints without the header's rule or the footer's rule.
    item(QStringLiteral("QRShape2"))->setEnabled(false);
    item(QStringLiteral("ShapeRodape"))->setEnabled(false);
    for (const QString &name : {QStringLiteral("QRLabel5"), QStringLiteral("QRSysData1")}) {
        ReportItem *footer = item(name);
        // The emission label and its date move 20 units to the right, in portrait as well.
        footer->setLeft(footer->left() + FooterDateShift);
    }

    m_columnHeader = new ReportBand(ReportBand::Kind::ColumnHeader, QStringLiteral("ColumnHeaderBand1"),
                                    ColumnHeaderHeight, this);
    m_columnHeader->setBackground(QColor(0xC0, 0xC0, 0xC0));
    m_detail = new ReportBand(ReportBand::Kind::Detail, QStringLiteral("DetailBand1"), DetailHeight, this);
}

Qt::Alignment TF_Listagem5::alignmentFor(kovar::db::DataType type, GridKind kind)
{
    using kovar::db::DataType;
    switch (type) {
    case DataType::Integer:
    case DataType::Float:
    case DataType::Numeric:
        return Qt::AlignRight;
    case DataType::String:
    case DataType::DateTime:
        // String and date-time values are left-aligned only in a plain grid, so a DateTime column
        // of a Table or Banded grid prints right-aligned.
        return kind == GridKind::Plain ? Qt::AlignLeft : Qt::AlignRight;
    default:
        // This includes Unknown, the type used when the column's field is missing from the
        // dataset.
        return Qt::AlignLeft;
    }
}

void TF_Listagem5::CriaRelatorio(kovar::ui::Grid *grid, GridKind kind)
{
    // A null grid, a grid without a data source, or a data source without a dataset returns before
    // the report's dataset is set.
    kovar::db::Query *data = grid && grid->dataSource() ? grid->dataSource()->dataSet() : nullptr;
    if (!data)
        return;
    setDataSet(data);
    const QList<kovar::ui::GridColumn *> columns = grid->gridColumns();
    for (int i = 0; i < columns.size(); ++i) {
        const kovar::ui::GridColumn *column = columns.at(i);
        // Only banded views drop hidden columns; plain grids and table views print all of them.
        if (kind == GridKind::Banded && !column->isVisible())
            continue;
        const kovar::db::Field *field = data->findField(column->fieldName());
        const kovar::db::DataType type = field ? field->dataType() : kovar::db::DataType::Unknown;
        // A column sized from its field has no width of its own: it prints as wide as it shows.
        const int width = column->isSizedFromField() ? grid->columnWidth(i) : column->width();
        CriaColuna(column->caption(), column->fieldName(), width, type, kind);
    }
}

void TF_Listagem5::CriaColuna(const QString &title, const QString &fieldName, int width,
                              kovar::db::DataType type, GridKind kind)
{
    const Qt::Alignment alignment = alignmentFor(type, kind);

    ReportItem *label = m_columnHeader->addItem(ReportItem::Kind::Label, QStringLiteral("Label_") + fieldName, width);
    label->setAutoSize(false);
    label->setCaption(title);
    label->setWidth(width);
    label->setBold(true);
    label->setAlignment(alignment);
    label->setTransparent(true);
    label->setCutsAtEnd(true);

    // The text starts at the label's left and is 15 units high, so it leaves 1 unit free above and
    // below inside the 17-unit detail band.
    ReportItem *text = m_detail->addItemAt(ReportItem::Kind::DbText, QStringLiteral("Text_") + fieldName,
                                           QRect(label->left(), 1, width, DetailHeight - 2));
    text->setAutoSize(false);
    text->setFieldName(fieldName);
    text->setAlignment(alignment);
    // A printed value keeps its beginning: one wider than its column is cut at its end.
    text->setCutsAtEnd(true);

    // The first column that runs past the portrait width of 718 turns the page. Example: columns
    // 300, 300 and 200 wide end at 800, so the page goes landscape, where 800 fits within 1047 and
    // the column stays. The page never turns back to portrait.
    if (text->rightEdge() > bandWidth() && orientation() == QPageLayout::Portrait)
        switchToLandscape();
    // This check runs again after the turn. A column that still ends past the landscape width is
    // removed from both bands, and the columns before it stay.
    if (text->rightEdge() > bandWidth()) {
        m_columnHeader->removeItem(label);
        m_detail->removeItem(text);
    }
}

void TF_Listagem5::switchToLandscape()
{
    setOrientation(QPageLayout::Landscape);
    // The shift of 328 is about the 329 units by which the landscape band is wider (1047 − 718),
    // so the date and page items stay at the right of the footer.
    for (const QString &name : {QStringLiteral("QRLabel5"), QStringLiteral("QRSysData1"),
                                QStringLiteral("QRLabel6"), QStringLiteral("QRSysData2")}) {
        ReportItem *footer = item(name);
        footer->setLeft(footer->left() + LandscapeFooterShift);
    }
}

} // namespace kovar::framework
