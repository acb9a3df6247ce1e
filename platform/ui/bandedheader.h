#pragma once

#include "gridstyle.h"

#include <QHeaderView>
#include <QList>
#include <QPointer>

#include <functional>

namespace kovar::ui {

class GridBand;

// A horizontal header that paints band captions in a row above the column captions. Each band
// spans the visible columns that belong to it; without bands it is a plain one-row header.
// Column captions are centred; the sort indicator is drawn at the right of a caption.
class BandedHeader : public QHeaderView
{
    Q_OBJECT

public:
    explicit BandedHeader(QWidget *parent = nullptr);

    void setBands(const QList<GridBand *> &bands);
    QList<GridBand *> bands() const;
    // Which band a column (logical index) belongs to; -1 for none.
    void setBandOfSection(std::function<int(int logicalIndex)> bandOf);
    int bandOfSection(int logicalIndex) const;
    // The viewport rectangle of a band, spanning its visible columns (empty when none is visible).
    QRect bandRect(int band) const;
    int bandRowHeight() const;

    void setGridStyle(const GridStyle &style);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    int captionRowHeight() const;
    void paintCell(QPainter *painter, const QRect &rect, const QColor &background, const QFont &font,
                   const QString &text) const;
    bool inBandRow(const QPoint &pos) const;

    QList<QPointer<GridBand>> m_bands;
    std::function<int(int)> m_bandOf;
    GridStyle m_style = GridStyle::standard();
    bool m_pressInBandRow = false;
};

} // namespace kovar::ui
