#include "reportitem.h"

namespace kovar::framework {

ReportItem::ReportItem(Kind kind, const QString &name, QObject *parent)
    : QObject(parent)
    , m_kind(kind)
{
    setObjectName(name);
}

} // namespace kovar::framework
