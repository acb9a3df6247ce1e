#include "gridlinestyle.h"

#include <QApplication>
#include <QStyleFactory>

namespace kovar::ui {

namespace {

// A style of the same kind as the application's: the proxy owns its base, so it cannot take the
// application's own instance.
QStyle *applicationStyleCopy()
{
    return QStyleFactory::create(QApplication::style()->name());
}

} // namespace

GridLineStyle::GridLineStyle(const QColor &lineColor)
    : QProxyStyle(applicationStyleCopy())
    , m_lineColor(lineColor)
{
}

int GridLineStyle::styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                             QStyleHintReturn *returnData) const
{
    if (hint == SH_Table_GridLineColor)
        return int(m_lineColor.rgba());
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}

} // namespace kovar::ui
