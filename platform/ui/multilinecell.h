#pragma once

#include <QFontMetrics>
#include <QString>

namespace kovar::ui {

// A cell of a multi-line grid column: a list held as one text, each item on a line of its own.
// Stored lists end their items with "\r" (the server's aggregate of the lot's materials), "\r\n"
// or "\n"; shown, every item ends its line and the list's closing line end goes. A row is as tall
// as the longest list of its multi-line columns, up to MaxLines lines: the rest of a longer list
// shows in the cell's tooltip, its last visible line cut with an ellipsis.
class MultiLineCell
{
public:
    static constexpr int MaxLines = 5;
    // Room above and below the text, as a one-line row has it.
    static constexpr int Padding = 6;

    // The text as the cell shows it.
    static QString shown(const QString &stored);
    // Lines of a shown text (1 for an empty one).
    static int lines(const QString &shown);
    // The height of a row whose longest list has `lines` lines, within the cap.
    static int rowHeight(int lines, const QFontMetrics &cells);
};

} // namespace kovar::ui
