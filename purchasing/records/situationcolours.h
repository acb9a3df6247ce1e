#pragma once

#include "requestsituation.h"

#include <QColor>
#include <QString>

namespace kovar::purchasing {

// The colours of the request situations: text colours of the grids and of the situation check
// boxes of the lot browser.
class SituationColours
{
public:
    static QColor purple() { return QColor(0x80, 0x00, 0x80); }
    static QColor green() { return QColor(0x00, 0x80, 0x00); }
    static QColor red() { return QColor(0xFF, 0x00, 0x00); }
    static QColor blue() { return QColor(0x00, 0x00, 0xFF); }
    static QColor black() { return QColor(0x00, 0x00, 0x00); }
    static QColor gray() { return QColor(0x80, 0x80, 0x80); }

    // A selected row is drawn white on dark blue whatever its situation.
    static QColor selectedText() { return QColor(0xFF, 0xFF, 0xFF); }
    static QColor selectedBackground() { return QColor(0x0A, 0x24, 0x6A); }

    // Awaiting approval purple, approved green, rejected red, in purchasing blue, bought black,
    // written off gray.
    static QColor of(Situation situation);

    // The text colour of a row of the lot browser, from the texts and numbers the row shows:
    // `aprovado` as displayed ("P", "S", "N" or "I"), the process and order numbers (0 when
    // empty), the write-off date as text (empty when null) and the write-off switch. The first
    // rule that applies wins; the order is part of the rule.
    static QColor browserTextColour(const QString &aprovado, double numeroProcesso, double ordemCompra,
                                    const QString &dataBaixa, int utilizaBaixa);
};

} // namespace kovar::purchasing
