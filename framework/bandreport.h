#pragma once

#include "reportband.h"

#include <platform/db/query.h>

#include <QDateTime>
#include <QMarginsF>
#include <QObject>
#include <QPageLayout>
#include <QPageSize>
#include <QPointer>
#include <QString>

class QPagedPaintDevice;
class QPainter;
class QPrinter;

namespace kovar::framework {

// A banded report painted page by page: a page header at the top of every page, the bands under
// it that every page repeats (column titles), one detail band per record of the dataset, and a
// page footer at the bottom of every page. The page header prints with the record that is
// current when it prints (the first record on the first page, the record that opens the page on
// the following ones). A detail band grows with memos that stretch, and a band that does not fit
// on the page starts a new one. Positions are report units (1/96 inch) from the printable area's
// top-left corner; the page, its margins and the report's font are set by the report.
class BandReport : public QObject
{
    Q_OBJECT

public:
    explicit BandReport(QObject *parent = nullptr);
    ~BandReport() override;

    // The page: paper, orientation and margins in millimetres.
    void setPage(const QPageSize &paper, QPageLayout::Orientation orientation, const QMarginsF &margins);
    QPageLayout pageLayout() const;
    QPageLayout::Orientation orientation() const { return m_orientation; }
    void setOrientation(QPageLayout::Orientation orientation) { m_orientation = orientation; }
    // The printable width and height in report units.
    int bandWidth() const;
    int pageHeight() const;

    // The font family of items that name none.
    QString fontFamily() const { return m_fontFamily; }
    void setFontFamily(const QString &family) { m_fontFamily = family; }
    // How the printing moment is shown by items without a format of their own.
    QString momentFormat() const { return m_momentFormat; }
    void setMomentFormat(const QString &format) { m_momentFormat = format; }

    ReportBand *pageHeader() const { return m_pageHeader; }
    ReportBand *pageFooter() const { return m_pageFooter; }

    // The dataset whose records the detail band prints; none prints one page without details.
    kovar::db::Query *dataSet() const { return m_dataSet; }
    void setDataSet(kovar::db::Query *dataSet) { m_dataSet = dataSet; }

    ReportItem *item(const QString &name) const;

    // Prints every page on `printer`, which takes the report's page layout first.
    void Print(QPrinter *printer);
    // Prints onto any paged device whose page layout is already the report's. The dataset's
    // current record is the same afterwards, and its controls were not repainted meanwhile.
    void render(QPagedPaintDevice *device);
    // Writes the report as a PDF file with the fonts embedded; throws std::runtime_error when the
    // file cannot be written.
    void writePdf(const QString &fileName);

    // Pages printed by the last render.
    int lastPageCount() const { return m_lastPageCount; }

protected:
    // Creates the two page bands; a report calls it once in its constructor.
    void createPageBands(const QString &headerName, int headerHeight, const QString &footerName, int footerHeight);

    // Bands printed under the page header of every page, and the band printed per record.
    virtual QList<ReportBand *> pageTopBands() const { return {}; }
    virtual ReportBand *detailBand() const { return nullptr; }
    // Runs once before the first page, with the dataset on its first record.
    virtual void beforePrint() {}
    // Runs before the page header of every page prints.
    virtual void beforePageHeader() {}
    // The PDF document's title.
    virtual QString documentTitle() const { return QString(); }

private:
    struct PageState;

    int bandHeight(QPainter &painter, const ReportBand &band, const PageState &page) const;
    void paintBand(QPainter &painter, const ReportBand &band, int top, int height, const PageState &page) const;
    void paintItem(QPainter &painter, const ReportItem &item, int top, int bandHeight, const PageState &page) const;
    void paintCheckBox(QPainter &painter, const ReportItem &item, const QRect &box) const;
    void useFont(QPainter &painter, const ReportItem &item) const;
    int memoHeight(QPainter &painter, const ReportItem &item, const PageState &page) const;
    QString itemText(const ReportItem &item, const PageState &page) const;
    int detailTop(QPainter &painter, const PageState &page) const;
    void beginPage(QPainter &painter, PageState &page);
    void endPage(QPainter &painter, const PageState &page);
    void renderRecords(QPagedPaintDevice *device, QPainter &painter, PageState &page);

    QPageSize m_paper = QPageSize(QPageSize::A4);
    QMarginsF m_margins = QMarginsF(10, 10, 10, 10);
    QPageLayout::Orientation m_orientation = QPageLayout::Portrait;
    QString m_fontFamily = QStringLiteral("DejaVu Sans");
    QString m_momentFormat = QStringLiteral("dd/mm/yyyy hh:nn:ss");
    QPointer<kovar::db::Query> m_dataSet;
    ReportBand *m_pageHeader = nullptr;
    ReportBand *m_pageFooter = nullptr;
    int m_lastPageCount = 0;
};

} // namespace kovar::framework
