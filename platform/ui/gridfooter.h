#pragma once

#include "gridstyle.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>

class QTableView;

namespace kovar::ui {

class DataSetModel;

// The footer row of a grid: under each column with a summary, the sum of its values or the count
// of rows, in the column's format. It follows the view's column positions and scrolling, and
// recomputes whenever the rows change.
class GridFooter : public QWidget
{
    Q_OBJECT

public:
    GridFooter(QTableView *view, DataSetModel *model, QWidget *parent = nullptr);

    // The text shown under a column (empty for a column without summary).
    QString text(int column) const;
    // The value summed or counted under a column.
    double value(int column) const;

    void setGridStyle(const GridStyle &style);
    QSize sizeHint() const override;

public slots:
    void recompute();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPointer<QTableView> m_view;
    QPointer<DataSetModel> m_model;
    QStringList m_texts;
    QList<double> m_values;
    GridStyle m_style = GridStyle::standard();
};

} // namespace kovar::ui
