/*
 * Draws a summary row under a table view and keeps its numbers current. Model signals that alter
 * rows, values or headers call recompute, which rebuilds one text and one value per model column.
 * Header resizes, moves and horizontal scrolling only repaint, because positions are read from the
 * header at paint time. text and value read the cached lists, so they reflect the last recompute.
 */
#include "gridfooter.h"

#include "datasetmodel.h"
#include "displayformat.h"
#include "gridcolumn.h"

#include <QHeaderView>
#include <QPainter>
#include <QScrollBar>
#include <QTableView>

namespace kovar::ui {

GridFooter::GridFooter(QTableView *view, DataSetModel *model, QWidget *parent)
    : QWidget(parent)
    , m_view(view)
    , m_model(model)
{
    // QWidget::update is overloaded, so a lambda picks the no-argument form for connect.
    const auto update = [this] { QWidget::update(); };
    connect(model, &QAbstractItemModel::modelReset, this, &GridFooter::recompute);
    connect(model, &QAbstractItemModel::rowsInserted, this, &GridFooter::recompute);
    connect(model, &QAbstractItemModel::rowsRemoved, this, &GridFooter::recompute);
    connect(model, &QAbstractItemModel::dataChanged, this, &GridFooter::recompute);
    connect(model, &QAbstractItemModel::headerDataChanged, this, &GridFooter::recompute);
    connect(view->horizontalHeader(), &QHeaderView::sectionResized, this, update);
    connect(view->horizontalHeader(), &QHeaderView::sectionMoved, this, update);
    connect(view->horizontalScrollBar(), &QScrollBar::valueChanged, this, update);
    recompute();
}

QString GridFooter::text(int column) const
{
    // A negative or too-large column gives an empty text instead of failing.
    return column >= 0 && column < m_texts.size() ? m_texts.at(column) : QString();
}

double GridFooter::value(int column) const
{
    return column >= 0 && column < m_values.size() ? m_values.at(column) : 0.0;
}

void GridFooter::setGridStyle(const GridStyle &style)
{
    m_style = style;
    setFont(style.contentFont);
    updateGeometry();
    update();
}

QSize GridFooter::sizeHint() const
{
    // The 8 pixels leave room for the 2-pixel top and bottom insets of each cell rectangle drawn
    // in paintEvent.
    return QSize(100, QFontMetrics(m_style.contentFont).height() + 8);
}

void GridFooter::recompute()
{
    m_texts.clear();
    m_values.clear();
    // With the model gone the lists stay empty, so text gives an empty string and value gives 0
    // for every column.
    if (!m_model)
        return;
    const int rows = m_model->rowCount();
    for (int column = 0; column < m_model->columnCount(); ++column) {
        const GridColumn *definition = m_model->column(column);
        double total = 0;
        QString text;
        if (definition && definition->summary() == GridColumn::Summary::Sum) {
            for (int row = 0; row < rows; ++row)
                total += m_model->rawValue(row, column).toDouble();  // null counts as 0
            text = DisplayFormat::formatNumber(total, definition->summaryFormat());
        } else if (definition && definition->summary() == GridColumn::Summary::Count) {
            // A count ignores the values: with 12 rows the footer shows 12 in the column's format.
            total = rows;
            text = DisplayFormat::formatNumber(total, definition->summaryFormat());
        }
        m_values << total;
        m_texts << text;
    }
    update();
}

void GridFooter::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), m_style.footer);
    painter.setPen(m_style.footer.darker(130));
    painter.drawLine(rect().topLeft(), rect().topRight());
    if (!m_view || !m_model)
        return;
    const QHeaderView *header = m_view->horizontalHeader();
    painter.setFont(m_style.contentFont);
    for (int column = 0; column < m_texts.size(); ++column) {
        if (m_texts.at(column).isEmpty() || header->isSectionHidden(column))
            continue;
        // sectionViewportPosition already accounts for horizontal scrolling and moved sections, so
        // the cell sits under its column wherever that column is shown.
        const QRect cell(header->sectionViewportPosition(column), 2, header->sectionSize(column), height() - 4);
        painter.setPen(m_style.footer.darker(150));
        painter.drawRect(cell.adjusted(1, 0, -2, -1));
        painter.setPen(m_style.text);
        // Eliding on the left keeps the right end of a right-aligned number visible. The width
        // minus 9 matches the 4 and 5 pixel insets of the text rectangle.
        painter.drawText(cell.adjusted(4, 0, -5, 0), Qt::AlignRight | Qt::AlignVCenter,
                         painter.fontMetrics().elidedText(m_texts.at(column), Qt::ElideLeft, cell.width() - 9));
    }
}

} // namespace kovar::ui
