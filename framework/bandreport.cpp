/*
 * Paints a banded report onto a paged device. `render` opens a painter and moves the dataset to
 * its first record with its controls off. `beginPage` then paints the page header and the repeated
 * top bands, `renderRecords` paints one detail band per record, and `endPage` paints the footer at
 * the page's bottom. Band heights come from `bandHeight`, which grows a band to fit its stretching
 * memos by measuring wrapped text with the item's font. A `PageState` carries the page number, the
 * printing moment and whether a record is current, and `itemText` reads it to fill page-number,
 * date and field items. `Print` and `writePdf` give the device the report's page layout before
 * calling `render`.
 */
#include "bandreport.h"

#include <platform/db/field.h>
#include <platform/db/query.h>
#include <platform/ui/displayformat.h>

#include <QFont>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>

#include <algorithm>
#include <stdexcept>

namespace kovar::framework {

namespace {

// Pen width, in report units, for band borders, shape frames and check box squares.
constexpr double OutlineWidth = 0.8;
// Side of a check box square in report units; `paintCheckBox` shrinks it to the item's height when
// that is smaller.
constexpr int CheckBoxSide = 11;
constexpr int CheckBoxGap = 4;
// Height offered to `boundingRect` when measuring a memo (1 << 20 = 1048576 units), so wrapped
// text is measured in full rather than cut to a room.
constexpr int Unbounded = 1 << 20;

} // namespace

// State of one `render` call, passed to every painting step.
struct BandReport::PageState
{
    int number = 0;
    QDateTime printedAt;
    // Set only once the dataset sits on its first record; until then `itemText` gives data items
    // no text, so a report without records prints no field values.
    bool onRecord = false;
};

BandReport::BandReport(QObject *parent)
    : QObject(parent)
{
}

BandReport::~BandReport() = default;

void BandReport::createPageBands(const QString &headerName, int headerHeight, const QString &footerName,
                                 int footerHeight)
{
    // Both bands must exist before any render: `beginPage`, `endPage` and `renderRecords` use them
    // without a null check.
    m_pageHeader = new ReportBand(ReportBand::Kind::PageHeader, headerName, headerHeight, this);
    m_pageFooter = new ReportBand(ReportBand::Kind::PageFooter, footerName, footerHeight, this);
}

void BandReport::setPage(const QPageSize &paper, QPageLayout::Orientation orientation, const QMarginsF &margins)
{
    m_paper = paper;
    m_orientation = orientation;
    m_margins = margins;
}

QPageLayout BandReport::pageLayout() const
{
    // The margins are taken in millimetres, the unit `setPage` documents.
    return QPageLayout(m_paper, m_orientation, m_margins, QPageLayout::Millimeter);
}

int BandReport::bandWidth() const
{
    // Printable width in millimetres turned into report units; A4 portrait with 10 mm margins
    // gives 190 mm, roughly 718 units at 96 units per inch.
    return ReportItem::fromMillimetres(pageLayout().paintRect(QPageLayout::Millimeter).width());
}

int BandReport::pageHeight() const
{
    // Same for the height: A4 portrait with 10 mm margins gives 277 mm, roughly 1047 units.
    return ReportItem::fromMillimetres(pageLayout().paintRect(QPageLayout::Millimeter).height());
}

ReportItem *BandReport::item(const QString &name) const
{
    // Recursive search by object name; null when no child has that name.
    return findChild<ReportItem *>(name);
}

void BandReport::Print(QPrinter *printer)
{
    // `render` expects the device's layout to be the report's already, so the layout is set first.
    printer->setPageLayout(pageLayout());
    render(printer);
}

void BandReport::writePdf(const QString &fileName)
{
    QPdfWriter writer(fileName);
    // A rejected layout throws before anything is painted or any record is moved.
    if (!writer.setPageLayout(pageLayout()))
        throw std::runtime_error("cannot set the page layout of the report");
    // Painting scales report units by the device's logical DPI, so the resolution changes
    // sharpness, not positions.
    writer.setResolution(300);
    writer.setCreator(QStringLiteral("KOVAR - Sistemas Corporativos"));
    writer.setTitle(documentTitle());
    render(&writer);
}

void BandReport::render(QPagedPaintDevice *device)
{
    QPainter painter;
    // Failing here throws before the dataset is touched, so no restore is needed.
    if (!painter.begin(device))
        throw std::runtime_error("cannot open the report's output for painting");
    PageState page;
    page.printedAt = QDateTime::currentDateTime();

    kovar::db::Query *data = m_dataSet;
    // Without a detail band, or with a missing, closed or empty dataset, one page with header, top
    // bands and footer is printed.
    const bool records = detailBand() && data && data->active() && !data->isEmpty();
    kovar::db::Bookmark current = 0;
    if (records) {
        // Walk the records without repainting the screen's grid, and come back to the row the
        // user was on.
        current = data->bookmark();
        data->disableControls();
    }
    // Runs on success and on failure alike, so the bookmark is always returned to and each
    // `disableControls` is matched by `enableControls`.
    const auto restore = [&] {
        if (!records)
            return;
        data->gotoBookmark(current);
        data->enableControls();
    };
    try {
        if (records) {
            // Moving to the first record before `beforePrint` and the first header lets both see
            // that record.
            data->first();
            page.onRecord = true;
        }
        beforePrint();
        beginPage(painter, page);
        if (records)
            renderRecords(device, painter, page);
        endPage(painter, page);
    } catch (...) {
        restore();
        painter.end();
        throw;
    }
    restore();
    painter.end();
    // `page.number` counts the pages begun, which is the pages printed.
    m_lastPageCount = page.number;
}

void BandReport::renderRecords(QPagedPaintDevice *device, QPainter &painter, PageState &page)
{
    kovar::db::Query &data = *m_dataSet;
    const ReportBand &detail = *detailBand();
    // Computed once, with the first record current; every new page restarts the cursor at this
    // height.
    const int top = detailTop(painter, page);
    // The footer's designed height is used, since `endPage` paints it without stretching.
    const int bottom = pageHeight() - m_pageFooter->height();
    int cursor = top;
    for (; !data.eof(); data.next()) {
        // Measured per record because stretching memos depend on that record's text.
        const int height = bandHeight(painter, detail, page);
        // A band taller than a whole page prints cut rather than opening empty pages forever.
        if (cursor + height > bottom && cursor > top) {
            // Footer first, then the new page, then the header while the record about to print is
            // current; this order makes each header show the record that opens its page.
            endPage(painter, page);
            device->newPage();
            beginPage(painter, page);
            cursor = top;
        }
        paintBand(painter, detail, cursor, height, page);
        cursor += height;
    }
}

int BandReport::detailTop(QPainter &painter, const PageState &page) const
{
    int top = bandHeight(painter, *m_pageHeader, page);
    for (const ReportBand *band : pageTopBands())
        top += bandHeight(painter, *band, page);
    return top;
}

void BandReport::beginPage(QPainter &painter, PageState &page)
{
    // Incremented before the header paints, so a page-number item shows 1 on the first page.
    ++page.number;
    // The transform is rebuilt on every page so the scale to report units is applied once, not
    // compounded.
    painter.resetTransform();
    const QPaintDevice *device = painter.device();
    painter.scale(device->logicalDpiX() / ReportItem::UnitsPerInch, device->logicalDpiY() / ReportItem::UnitsPerInch);
    // Hook for descendants to adjust items before each header paints.
    beforePageHeader();
    int top = 0;
    const int headerHeight = bandHeight(painter, *m_pageHeader, page);
    paintBand(painter, *m_pageHeader, top, headerHeight, page);
    top += headerHeight;
    for (ReportBand *band : pageTopBands()) {
        const int height = bandHeight(painter, *band, page);
        paintBand(painter, *band, top, height, page);
        top += height;
    }
}

void BandReport::endPage(QPainter &painter, const PageState &page)
{
    // Bottom-aligned: the footer's top is the printable height minus its height.
    paintBand(painter, *m_pageFooter, pageHeight() - m_pageFooter->height(), m_pageFooter->height(), page);
}

int BandReport::bandHeight(QPainter &painter, const ReportBand &band, const PageState &page) const
{
    int height = band.height();
    for (const ReportItem *reportItem : band.items()) {
        // Only enabled, stretching memos grow a band, never shrink it. Example: band 20, memo top
        // 4, measured 50 gives max(20, 4 + 50 + 2) = 56.
        if (reportItem->isEnabled() && reportItem->kind() == ReportItem::Kind::DbMemo && reportItem->stretches())
            height = std::max(height, reportItem->geometry().top() + memoHeight(painter, *reportItem, page) + 2);
    }
    return height;
}

int BandReport::memoHeight(QPainter &painter, const ReportItem &reportItem, const PageState &page) const
{
    // The font must be set before measuring, or `boundingRect` would use whatever font the painter
    // last had.
    useFont(painter, reportItem);
    const QRect room(0, 0, reportItem.width(), Unbounded);
    const QRect needed = painter.boundingRect(room, int(Qt::AlignLeft | Qt::AlignTop) | Qt::TextWordWrap,
                                              itemText(reportItem, page));
    // A memo never measures shorter than its designed height.
    return std::max(reportItem.geometry().height(), needed.height());
}

void BandReport::paintBand(QPainter &painter, const ReportBand &band, int top, int height,
                           const PageState &page) const
{
    const QRect area(0, top, bandWidth(), height);
    // White counts as no background, so nothing is filled.
    if (band.background() != Qt::white)
        painter.fillRect(area, band.background());
    for (const ReportItem *reportItem : band.items()) {
        if (reportItem->isEnabled())
            paintItem(painter, *reportItem, top, height, page);
    }
    if (band.bordered()) {
        painter.setPen(QPen(Qt::black, OutlineWidth));
        painter.setBrush(Qt::NoBrush);
        // Pulled in by the pen width so the right and bottom edges stay inside the band's area.
        painter.drawRect(QRectF(area).adjusted(0, 0, -OutlineWidth, -OutlineWidth));
    }
}

void BandReport::useFont(QPainter &painter, const ReportItem &reportItem) const
{
    // An item with no family uses the report's `m_fontFamily`.
    QFont font(reportItem.fontFamily().isEmpty() ? m_fontFamily : reportItem.fontFamily());
    if (reportItem.fontPointSize() > 0) {
        // The painter draws in report units, so a size in points is given as the point size that
        // comes out right once the device turns those units into its own pixels.
        font.setPointSizeF(reportItem.fontPointSize() * ReportItem::UnitsPerInch / painter.device()->logicalDpiY());
    } else {
        // Without a point size, the pixel size is taken as report units.
        font.setPixelSize(reportItem.fontPixelSize());
    }
    font.setBold(reportItem.bold());
    font.setUnderline(reportItem.underline());
    painter.setFont(font);
    // The pen is reset because borders and check boxes leave a thicker outline pen behind.
    painter.setPen(Qt::black);
}

void BandReport::paintItem(QPainter &painter, const ReportItem &reportItem, int top, int bandHeight,
                           const PageState &page) const
{
    // Item geometry is relative to its band; shifting by the band's top places it on the page.
    QRect box = reportItem.geometry().translated(0, top);
    // Keeps the width and moves the box flush with the band's right edge.
    if (reportItem.alignedToBandRight())
        box.moveLeft(bandWidth() - box.width());
    switch (reportItem.kind()) {
    case ReportItem::Kind::Line:
        // A line spans the whole band width whatever the item's x and width; its thickness is half
        // the item's height, at least 1.
        painter.fillRect(QRect(0, box.y(), bandWidth(), std::max(1, box.height() / 2)), Qt::black);
        return;
    case ReportItem::Kind::Image:
        if (!reportItem.image().isNull())
            painter.drawImage(box, reportItem.image());
        return;
    case ReportItem::Kind::Shape:
        if (reportItem.fillColour().isValid())
            painter.fillRect(box, reportItem.fillColour());
        if (reportItem.framed()) {
            painter.setPen(QPen(Qt::black, OutlineWidth));
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(box);
        }
        return;
    case ReportItem::Kind::CheckBox:
        paintCheckBox(painter, reportItem, box);
        return;
    case ReportItem::Kind::DbMemo: {
        // A stretching memo fills down to 2 units above the band's bottom, the same 2 that
        // `bandHeight` added.
        if (reportItem.stretches())
            box.setBottom(top + bandHeight - 2);
        useFont(painter, reportItem);
        // Saved and restored so the clip does not leak into later items.
        painter.save();
        painter.setClipRect(box);
        painter.drawText(box, int(reportItem.alignment() | Qt::AlignTop) | Qt::TextWordWrap,
                         itemText(reportItem, page));
        painter.restore();
        return;
    }
    default:
        break;
    }
    useFont(painter, reportItem);
    QString text = itemText(reportItem, page);
    // Only cut items are elided; otherwise single-line text may run past its box.
    if (reportItem.cutsAtEnd())
        text = painter.fontMetrics().elidedText(text, Qt::ElideRight, box.width());
    painter.drawText(box, int(reportItem.alignment() | Qt::AlignVCenter) | Qt::TextSingleLine, text);
}

void BandReport::paintCheckBox(QPainter &painter, const ReportItem &reportItem, const QRect &box) const
{
    const int side = std::min(CheckBoxSide, box.height());
    // Centred vertically: a box 20 high with side 11 puts the square (20 - 11) / 2 = 4 units down.
    const QRect square(box.left(), box.top() + (box.height() - side) / 2, side, side);
    painter.setPen(QPen(Qt::black, OutlineWidth));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(square);
    if (reportItem.checked()) {
        // The cross is drawn 2 units inside the square on every side.
        const QRectF mark = QRectF(square).adjusted(2, 2, -2, -2);
        painter.setPen(QPen(Qt::black, 1.5));
        painter.drawLine(mark.topLeft(), mark.bottomRight());
        painter.drawLine(mark.bottomLeft(), mark.topRight());
    }
    useFont(painter, reportItem);
    const QRect caption = box.adjusted(side + CheckBoxGap, 0, 0, 0);
    painter.drawText(caption, int(Qt::AlignLeft | Qt::AlignVCenter) | Qt::TextSingleLine, reportItem.caption());
}

QString BandReport::itemText(const ReportItem &reportItem, const PageState &page) const
{
    switch (reportItem.kind()) {
    case ReportItem::Kind::SysDateTime:
        // Every page shows the same moment, taken once when `render` began; an item without its
        // own format uses `m_momentFormat`.
        return kovar::ui::DisplayFormat::formatDateTime(
            page.printedAt, reportItem.displayFormat().isEmpty() ? m_momentFormat : reportItem.displayFormat());
    case ReportItem::Kind::SysPageNumber:
        return QString::number(page.number);
    case ReportItem::Kind::DbText:
    case ReportItem::Kind::DbMemo: {
        // Before the first record, or without a dataset, data items print empty.
        if (!page.onRecord || !m_dataSet)
            return QString();
        const kovar::db::Field *field = m_dataSet->findField(reportItem.fieldName());
        // A field name the dataset does not have prints empty rather than failing.
        if (!field)
            return QString();
        // A value prints as the grids show it: with the item's format, else the field's, else in
        // the session's default text (a number with its decimal separator).
        const QString format = reportItem.displayFormat().isEmpty() ? field->displayFormat() : reportItem.displayFormat();
        return kovar::ui::DisplayFormat::formatValue(field->value(), format);
    }
    default:
        // Other kinds, labels among them, print their caption.
        return reportItem.caption();
    }
}

} // namespace kovar::framework
