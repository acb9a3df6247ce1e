/*
 * Draws a horizontal header with an optional band row above the column captions. The base class
 * paints each column caption through paintSection, in the part below the band row. paintEvent then
 * paints the top strip: an empty cell for each visible column outside every band, then one cell
 * per band, spanning the columns that the caller's mapping assigns to it. The mapping and the band
 * list are set separately, so an index the mapping returns is a position in the list given to
 * setBands. Mouse handlers swallow presses, releases and double-clicks in the band row, so only
 * column captions sort and resize.
 */
#include "bandedheader.h"

#include "gridband.h"

#include <QMouseEvent>
#include <QPainter>

namespace kovar::ui {

BandedHeader::BandedHeader(QWidget *parent)
    : QHeaderView(Qt::Horizontal, parent)
{
    setSectionsClickable(true);
    setHighlightSections(false);
    setDefaultAlignment(Qt::AlignCenter);
    setSectionResizeMode(QHeaderView::Interactive);
    // Band captions are centred over a span that moves as a whole: repaint all of it.
    const auto repaint = [this] { viewport()->update(); };
    connect(this, &QHeaderView::sectionResized, this, repaint);
    connect(this, &QHeaderView::sectionMoved, this, repaint);
    connect(this, &QHeaderView::geometriesChanged, this, repaint);
    connect(this, &QHeaderView::sectionCountChanged, this, repaint);
}

void BandedHeader::setBands(const QList<GridBand *> &bands)
{
    // Connections to the previous bands are dropped first, so a band left out of the new list no
    // longer repaints this header. A QPointer entry is null once its band was deleted.
    for (const auto &band : std::as_const(m_bands)) {
        if (band)
            disconnect(band, nullptr, this, nullptr);
    }
    m_bands.clear();
    for (GridBand *band : bands) {
        m_bands << band;
        // Any change a band signals repaints the viewport.
        connect(band, &GridBand::changed, viewport(), qOverload<>(&QWidget::update));
    }
    // The band row's height depends on whether any band is set, so the size hint can change here.
    updateGeometry();
    viewport()->update();
}

QList<GridBand *> BandedHeader::bands() const
{
    QList<GridBand *> bands;
    // A deleted band comes back as nullptr, which keeps positions aligned with the indexes the
    // mapping returns.
    for (const auto &band : m_bands)
        bands << band.data();
    return bands;
}

void BandedHeader::setBandOfSection(std::function<int(int)> bandOf)
{
    m_bandOf = std::move(bandOf);
    viewport()->update();
}

int BandedHeader::bandOfSection(int logicalIndex) const
{
    // Without a mapping, every column is outside all bands.
    return m_bandOf ? m_bandOf(logicalIndex) : -1;
}

void BandedHeader::setGridStyle(const GridStyle &style)
{
    m_style = style;
    // The header font sets the caption row height through the size hint.
    setFont(style.headerFont);
    updateGeometry();
    viewport()->update();
}

int BandedHeader::captionRowHeight() const
{
    // Text height plus 8 pixels of margin.
    return QFontMetrics(m_style.headerFont).height() + 8;
}

int BandedHeader::bandRowHeight() const
{
    return m_bands.isEmpty() ? 0 : QFontMetrics(m_style.bandFont).height() + 8;
}

QSize BandedHeader::sizeHint() const
{
    QSize size = QHeaderView::sizeHint();
    // The band row uses the band font the same way and is 0 without bands, e.g. two 15-pixel fonts
    // give 23 + 23 = 46 pixels, or 23 pixels without bands.
    size.setHeight(captionRowHeight() + bandRowHeight());
    return size;
}

QRect BandedHeader::bandRect(int band) const
{
    // Starts inverted, so a band with no visible column keeps left > right and returns an empty
    // rectangle.
    int left = INT_MAX;
    int right = INT_MIN;
    for (int logical = 0; logical < count(); ++logical) {
        if (isSectionHidden(logical) || bandOfSection(logical) != band)
            continue;
        // Viewport positions account for scrolling and moved sections. The span runs from the
        // leftmost visible member to the right edge of the rightmost, covering whatever lies
        // between.
        const int x = sectionViewportPosition(logical);
        left = qMin(left, x);
        right = qMax(right, x + sectionSize(logical));
    }
    if (left > right)
        return QRect();
    return QRect(left, 0, right - left, bandRowHeight());
}

void BandedHeader::paintCell(QPainter *painter, const QRect &rect, const QColor &background, const QFont &font,
                             const QString &text) const
{
    painter->save();
    // A darker right and bottom edge and a white top and left edge give a raised look. The text is
    // inset 3 pixels and elided at the right when it does not fit.
    painter->fillRect(rect, background);
    painter->setPen(background.darker(135));
    painter->drawLine(rect.topRight(), rect.bottomRight());
    painter->drawLine(rect.bottomLeft(), rect.bottomRight());
    painter->setPen(Qt::white);
    painter->drawLine(rect.topLeft(), rect.topRight() - QPoint(1, 0));
    painter->drawLine(rect.topLeft(), rect.bottomLeft() - QPoint(0, 1));
    painter->setFont(font);
    painter->setPen(m_style.text);
    const QRect textRect = rect.adjusted(3, 0, -3, 0);
    painter->drawText(textRect, Qt::AlignCenter,
                      painter->fontMetrics().elidedText(text, Qt::ElideRight, textRect.width()));
    painter->restore();
}

void BandedHeader::paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const
{
    // The section rectangle spans the full header height, and the caption takes the part below the
    // band row, which paintEvent paints afterwards.
    const QRect captionRect = rect.adjusted(0, bandRowHeight(), 0, 0);
    const QString caption = model() ? model()->headerData(logicalIndex, orientation()).toString() : QString();
    paintCell(painter, captionRect, m_style.header, m_style.headerFont, caption);
    if (!isSortIndicatorShown() || sortIndicatorSection() != logicalIndex)
        return;
    // A small triangle at the right: pointing up for ascending, down for descending.
    const int size = 4;
    // The triangle's centre sits 8 pixels in from the caption's right edge. With size 4, the
    // triangle is 8 pixels wide and 4 tall.
    const QPoint centre(captionRect.right() - 8, captionRect.center().y());
    QPolygon arrow;
    if (sortIndicatorOrder() == Qt::AscendingOrder)
        arrow << centre + QPoint(-size, size / 2) << centre + QPoint(size, size / 2) << centre + QPoint(0, -size / 2);
    else
        arrow << centre + QPoint(-size, -size / 2) << centre + QPoint(size, -size / 2) << centre + QPoint(0, size / 2);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(m_style.text);
    painter->drawPolygon(arrow);
    painter->restore();
}

void BandedHeader::paintEvent(QPaintEvent *event)
{
    // The base class paints every section first, through paintSection, and the band row is drawn
    // over their top strip afterwards.
    QHeaderView::paintEvent(event);
    if (m_bands.isEmpty())
        return;
    QPainter painter(viewport());
    // Columns outside every band still get an empty band cell above them.
    painter.fillRect(QRect(0, 0, viewport()->width(), bandRowHeight()), m_style.band);
    for (int logical = 0; logical < count(); ++logical) {
        if (isSectionHidden(logical) || bandOfSection(logical) >= 0)
            continue;
        paintCell(&painter, QRect(sectionViewportPosition(logical), 0, sectionSize(logical), bandRowHeight()),
                  m_style.band, m_style.bandFont, QString());
    }
    // Bands are painted after the unbanded cells. A band whose pointer was cleared, or which has
    // no visible column, is skipped.
    for (int band = 0; band < m_bands.size(); ++band) {
        const QRect rect = bandRect(band);
        if (!rect.isEmpty() && m_bands.at(band))
            paintCell(&painter, rect, m_style.band, m_style.bandFont, m_bands.at(band)->caption());
    }
}

bool BandedHeader::inBandRow(const QPoint &pos) const
{
    // With no bands, the band row height is 0, so no point lies in it.
    return pos.y() < bandRowHeight();
}

// Clicks on a band caption neither sort nor resize: only the column captions do.
void BandedHeader::mousePressEvent(QMouseEvent *event)
{
    m_pressInBandRow = inBandRow(event->position().toPoint());
    if (m_pressInBandRow) {
        event->accept();
        return;
    }
    QHeaderView::mousePressEvent(event);
}

void BandedHeader::mouseReleaseEvent(QMouseEvent *event)
{
    // The press's outcome is remembered, so the matching release is swallowed as well, even when
    // the mouse has left the band row.
    if (m_pressInBandRow) {
        m_pressInBandRow = false;
        event->accept();
        return;
    }
    QHeaderView::mouseReleaseEvent(event);
}

void BandedHeader::mouseDoubleClickEvent(QMouseEvent *event)
{
    // A double-click tests its own position. In the caption row it reaches QHeaderView's own
    // handling.
    if (inBandRow(event->position().toPoint())) {
        event->accept();
        return;
    }
    QHeaderView::mouseDoubleClickEvent(event);
}

} // namespace kovar::ui
