#pragma once

#include <QColor>
#include <QFont>

namespace kovar::ui {

// The colours and fonts of a grid. standard() is the suite's "Windows Standard" style sheet that
// the list and detail screens give their grids.
struct GridStyle
{
    QColor content = QColor(0xFF, 0xFF, 0xFF);
    QColor alternate = QColor(0xF1, 0xF0, 0xED);
    QColor selection = QColor(0x0A, 0x24, 0x6A);
    QColor selectionText = QColor(0xFF, 0xFF, 0xFF);
    QColor text = QColor(0x00, 0x00, 0x00);
    QColor header = QColor(0xDE, 0xDE, 0xBC);
    QColor band = QColor(0xD4, 0xD0, 0xC8);
    QColor footer = QColor(0xEC, 0xE9, 0xD8);
    QColor gridLine = QColor(0xC0, 0xC0, 0xC0);
    QFont contentFont;
    QFont headerFont;
    QFont bandFont;

    static GridStyle standard()
    {
        GridStyle style;
        style.contentFont = QFont(QStringLiteral("Verdana"));
        style.contentFont.setPixelSize(11);
        style.headerFont = style.contentFont;
        style.bandFont = QFont(QStringLiteral("Tahoma"));
        style.bandFont.setPixelSize(13);
        return style;
    }
};

} // namespace kovar::ui
