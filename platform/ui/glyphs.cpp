/*
 * Draws every tool-bar glyph in code with QPainter on a 16-unit square. draw picks the shapes for
 * a Glyph value, small helpers paint the pieces that several glyphs share, and icon renders the
 * picture into pixmaps at scales 1 and 2 and bundles them into one QIcon. Coordinates ending in .5
 * put one-unit pens on pixel centres, so thin strokes stay sharp at scale 1.
 */
#include "glyphs.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace kovar::ui {

namespace {

// The glyphs' shared colours; Navy has the same value as FlatButton::captionColor.
const QColor Navy(0x00, 0x00, 0x80);
const QColor Ink(0x30, 0x30, 0x30);
const QColor Paper(0xFF, 0xFF, 0xFF);
const QColor Green(0x10, 0x90, 0x30);
const QColor Red(0xC8, 0x20, 0x20);
const QColor Gold(0xE8, 0xB0, 0x30);

// Draws a sheet with its top-right corner folded: an outline polygon plus the two fold lines. It
// leaves the pen and brush set, so each caller sets its own before drawing more.
void page(QPainter &p)
{
    p.setPen(QPen(Ink, 1));
    p.setBrush(Paper);
    QPolygonF sheet;
    sheet << QPointF(3.5, 1.5) << QPointF(10.5, 1.5) << QPointF(13.5, 4.5) << QPointF(13.5, 14.5)
          << QPointF(3.5, 14.5);
    p.drawPolygon(sheet);
    p.drawLine(QPointF(10.5, 1.5), QPointF(10.5, 4.5));
    p.drawLine(QPointF(10.5, 4.5), QPointF(13.5, 4.5));
}

// Draws a plus sign six units across, centred on centre. Flat caps keep each arm exactly that
// long, with no cap past the end points.
void plus(QPainter &p, QPointF centre, QColor colour)
{
    p.setPen(QPen(colour, 2.2, Qt::SolidLine, Qt::FlatCap));
    p.drawLine(centre + QPointF(-3, 0), centre + QPointF(3, 0));
    p.drawLine(centre + QPointF(0, -3), centre + QPointF(0, 3));
}

// Draws a magnifier: a tinted circle of radius 4.2 at (6.5, 6.5) and a round-capped handle. The
// handle starts at (9.8, 9.8), about 4.7 units from the centre and so just outside the rim.
void lens(QPainter &p)
{
    p.setPen(QPen(Ink, 1.6));
    p.setBrush(QColor(0xD8, 0xE8, 0xF8));
    p.drawEllipse(QPointF(6.5, 6.5), 4.2, 4.2);
    p.setPen(QPen(Navy, 2.6, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(9.8, 9.8), QPointF(14, 14));
}

void draw(QPainter &p, Glyphs::Glyph glyph)
{
    // The switch has no default, so a Glyph value that is not handled here draws nothing and
    // yields a fully transparent icon.
    switch (glyph) {
    case Glyphs::New:
        page(p);
        // On New, the plus sits at the lower right, over the page.
        plus(p, QPointF(11.5, 11.5), Green);
        break;
    case Glyphs::Add:
        plus(p, QPointF(8, 8), Green);
        break;
    case Glyphs::Edit: {
        page(p);
        p.setPen(QPen(Navy, 2.4, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(6, 12), QPointF(13.5, 4.5));
        p.setPen(QPen(Gold, 1));
        p.drawLine(QPointF(5, 13), QPointF(6, 12));
        break;
    }
    case Glyphs::Delete:
    // Delete and Close share one red cross, as Find and Search share the lens.
    case Glyphs::Close:
        p.setPen(QPen(Red, 2.6, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(3.5, 3.5), QPointF(12.5, 12.5));
        p.drawLine(QPointF(12.5, 3.5), QPointF(3.5, 12.5));
        break;
    case Glyphs::Find:
    case Glyphs::Search:
        lens(p);
        break;
    case Glyphs::Filter: {
        p.setPen(QPen(Ink, 1));
        p.setBrush(Gold);
        QPolygonF funnel;
        funnel << QPointF(1.5, 2.5) << QPointF(14.5, 2.5) << QPointF(9.5, 8.5) << QPointF(9.5, 14.5)
               << QPointF(6.5, 12.5) << QPointF(6.5, 8.5);
        p.drawPolygon(funnel);
        break;
    }
    case Glyphs::Print:
        p.setPen(QPen(Ink, 1));
        p.setBrush(Paper);
        p.drawRect(QRectF(4.5, 1.5, 7, 5));
        p.setBrush(QColor(0xB0, 0xB0, 0xB0));
        p.drawRoundedRect(QRectF(1.5, 6.5, 13, 6), 1.5, 1.5);
        p.setBrush(Paper);
        p.drawRect(QRectF(4.5, 10.5, 7, 4));
        p.setPen(Green);
        p.drawPoint(QPointF(12.5, 8.5));
        break;
    case Glyphs::Save:
        p.setPen(QPen(Ink, 1));
        p.setBrush(Navy);
        p.drawRect(QRectF(1.5, 1.5, 13, 13));
        p.setBrush(Paper);
        p.drawRect(QRectF(4.5, 1.5, 7, 5));
        p.setBrush(QColor(0xC0, 0xC0, 0xC0));
        p.drawRect(QRectF(3.5, 9.5, 9, 5));
        break;
    case Glyphs::Exit: {
        p.setPen(QPen(Ink, 1));
        p.setBrush(QColor(0xA0, 0x70, 0x40));
        p.drawRect(QRectF(2.5, 1.5, 7, 13));
        p.setPen(QPen(Red, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawLine(QPointF(7, 8), QPointF(14, 8));
        p.drawLine(QPointF(11, 5), QPointF(14, 8));
        p.drawLine(QPointF(11, 11), QPointF(14, 8));
        break;
    }
    case Glyphs::View:
        p.setPen(QPen(Ink, 1.2));
        p.setBrush(Paper);
        p.drawEllipse(QPointF(8, 8), 6.5, 4);
        p.setBrush(Navy);
        p.drawEllipse(QPointF(8, 8), 2.2, 2.2);
        break;
    case Glyphs::Reopen: {
        p.setPen(QPen(Green, 2, Qt::SolidLine, Qt::RoundCap));
        p.setBrush(Qt::NoBrush);
        // QPainter arcs are given in sixteenths of a degree. The arc starts at 30 degrees and runs
        // 280 degrees counter-clockwise, which leaves a gap on the right. The two lines then draw
        // an arrow head near the arc's start at the upper right.
        p.drawArc(QRectF(2.5, 2.5, 11, 11), 30 * 16, 280 * 16);
        p.drawLine(QPointF(12.5, 2.5), QPointF(12.8, 6.2));
        p.drawLine(QPointF(12.8, 6.2), QPointF(9.2, 6.0));
        break;
    }
    }
}

} // namespace

QIcon Glyphs::icon(Glyph glyph)
{
    QIcon icon;
    // Draws two pixmaps, 16x16 and 32x32. The painter is scaled so draw always works in 16 units.
    // setDevicePixelRatio lets QIcon choose the 32-pixel one on high-density screens.
    for (const int scale : {1, 2}) {
        QPixmap pixmap(16 * scale, 16 * scale);
        // The pixmap starts transparent so only the drawn shapes show around the glyph.
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.scale(scale, scale);
        draw(painter, glyph);
        // Painting must end before the pixmap is given its ratio and handed to the icon.
        painter.end();
        pixmap.setDevicePixelRatio(scale);
        icon.addPixmap(pixmap);
    }
    return icon;
}

} // namespace kovar::ui
