#include "reportitem.h"

namespace kovar::framework {

ReportItem::ReportItem(Kind kind, const QString &name, QObject *parent)
    : QObject(parent)
    , m_kind(kind)
{
    setObjectName(name);
}

QRect ReportItem::millimetres(double left, double top, double width, double height)
{
    const int x = fromMillimetres(left);
    const int y = fromMillimetres(top);
    // Right and bottom edges are rounded on their own, so items that meet in millimetres meet here.
    return QRect(x, y, fromMillimetres(left + width) - x, fromMillimetres(top + height) - y);
}

} // namespace kovar::framework
