#pragma once

#include <QColor>
#include <QProxyStyle>

namespace kovar::ui {

// The application's style with the grid's own line colour. A grid given a style sheet for its
// line colour alone paid for the style-sheet machinery on itself and on every child (its header,
// scroll bars and footer) each time one was built; the line colour is all the grid changes.
class GridLineStyle : public QProxyStyle
{
public:
    explicit GridLineStyle(const QColor &lineColor);

    void setLineColor(const QColor &lineColor) { m_lineColor = lineColor; }
    QColor lineColor() const { return m_lineColor; }

    int styleHint(StyleHint hint, const QStyleOption *option = nullptr, const QWidget *widget = nullptr,
                  QStyleHintReturn *returnData = nullptr) const override;

private:
    QColor m_lineColor;
};

} // namespace kovar::ui
