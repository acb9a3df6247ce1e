/*
 * Turns a stored list into its shown text, counts its lines and converts that count into a row
 * height capped at MaxLines.
 */
#include "multilinecell.h"

#include <QRegularExpression>

#include <algorithm>

namespace kovar::ui {

QString MultiLineCell::shown(const QString &stored)
{
    // A text with no carriage return and no closing line end already shows as stored, so it is
    // returned without a copy.
    if (!stored.contains(QLatin1Char('\r')) && !stored.endsWith(QLatin1Char('\n')))
        return stored;
    static const QRegularExpression lineEnd(QStringLiteral("\\r\\n?"));
    QString text = stored;
    text.replace(lineEnd, QStringLiteral("\n"));
    // Example: "a\rb\r" becomes "a\nb\n", then "a\nb", which lines() counts as 2.
    while (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    return text;
}

int MultiLineCell::lines(const QString &shown)
{
    return int(shown.count(QLatin1Char('\n'))) + 1;
}

int MultiLineCell::rowHeight(int lines, const QFontMetrics &cells)
{
    // A count of zero or less gives a one-line row; 8 lines give the height of 5.
    const int shownLines = std::clamp(lines, 1, MaxLines);
    return cells.height() + (shownLines - 1) * cells.lineSpacing() + Padding;
}

} // namespace kovar::ui
