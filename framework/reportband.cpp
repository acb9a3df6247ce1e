/*
 * Keeps a band's items as its direct QObject children, so the band owns and deletes them. addItem
 * lays new items out left to right using nextItemLeft, while addItemAt skips that placement.
 */
#include "reportband.h"

#include <algorithm>

namespace kovar::framework {

namespace {
constexpr int FirstItemLeft = 1;
constexpr int ItemGap = 10;
} // namespace

ReportBand::ReportBand(Kind kind, const QString &name, int height, QObject *parent)
    : QObject(parent)
    , m_kind(kind)
    , m_height(height)
{
    setObjectName(name);
}

QList<ReportItem *> ReportBand::items() const
{
    // Direct children only, so objects parented to an item are not counted as items of the band.
    return findChildren<ReportItem *>(QString(), Qt::FindDirectChildrenOnly);
}

int ReportBand::nextItemLeft() const
{
    const QList<ReportItem *> current = items();
    if (current.isEmpty())
        return FirstItemLeft;
    int rightmost = 0;
    for (const ReportItem *item : current)
        rightmost = std::max(rightmost, item->rightEdge());
    // Example: items whose right edges are 51 and 120 give 130 for the next item's left.
    return rightmost + ItemGap;
}

ReportItem *ReportBand::addItem(ReportItem::Kind kind, const QString &name, int width)
{
    const int left = nextItemLeft();
    // The item sits 2 units below the band's top and is 4 units shorter than the band: a 20-unit
    // band gives y 2 and height 16.
    return addItemAt(kind, name, QRect(left, 2, width, m_height - 4));
}

ReportItem *ReportBand::addItemAt(ReportItem::Kind kind, const QString &name, const QRect &geometry)
{
    auto *item = new ReportItem(kind, name, this);
    item->setGeometry(geometry);
    return item;
}

void ReportBand::removeItem(ReportItem *item)
{
    // A null item, or one belonging to another band, is left untouched.
    if (!item || item->parent() != this)
        return;
    item->setParent(nullptr);
    delete item;
}

} // namespace kovar::framework
