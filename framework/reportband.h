#pragma once

#include "reportitem.h"

#include <QColor>
#include <QList>
#include <QObject>

namespace kovar::framework {

// A horizontal band of a report page: the page header and footer print on every page, the column
// header under the page header of every page, the detail band once per record of the dataset.
// Items are the band's children, in the order they were added.
class ReportBand : public QObject
{
    Q_OBJECT
public:
    enum class Kind { PageHeader, ColumnHeader, Detail, PageFooter };

    ReportBand(Kind kind, const QString &name, int height, QObject *parent = nullptr);

    Kind kind() const { return m_kind; }
    int height() const { return m_height; }
    void setHeight(int height) { m_height = height; }
    QColor background() const { return m_background; }
    void setBackground(const QColor &colour) { m_background = colour; }
    // A frame drawn around the band as it prints (its stretched height included).
    bool bordered() const { return m_bordered; }
    void setBordered(bool bordered) { m_bordered = bordered; }

    QList<ReportItem *> items() const;

    // Adds an item of `width` units placed where the band puts new items: 10 units to the right
    // of the rightmost item already on it, or at 1 on an empty band.
    ReportItem *addItem(ReportItem::Kind kind, const QString &name, int width);
    // Adds an item at a fixed place.
    ReportItem *addItemAt(ReportItem::Kind kind, const QString &name, const QRect &geometry);
    void removeItem(ReportItem *item);

    // Where the band puts its next item.
    int nextItemLeft() const;

private:
    Kind m_kind;
    int m_height;
    QColor m_background = Qt::white;
    bool m_bordered = false;
};

} // namespace kovar::framework
