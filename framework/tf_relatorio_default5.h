#pragma once

#include "reportband.h"

#include <platform/db/query.h>

#include <QDateTime>
#include <QImage>
#include <QObject>
#include <QPageLayout>
#include <QPointer>
#include <QString>

#include <functional>

class QPagedPaintDevice;
class QPainter;
class QPrinter;



namespace kovar::framework {

// The module's standard report page: A4 with 10 mm margins, a page header with the company logo
// and the report title, a page footer with the product line, the date and time of printing and
// the page number. Positions are report units (1/96 inch); the printable width of a band is 718
// units in portrait and 1047 in landscape. Descendants add bands between header and footer.
class TF_Relatorio_Default5 : public QObject
{
    Q_OBJECT

public:
    static constexpr int PortraitBandWidth = 718;
    static constexpr int LandscapeBandWidth = 1047;
    static constexpr double MarginMillimetres = 10.0;

    explicit TF_Relatorio_Default5(QObject *parent = nullptr);
    ~TF_Relatorio_Default5() override;

    // The caption of the preview window.
    QString ReportTitle() const { return m_reportTitle; }

    QPageLayout::Orientation orientation() const { return m_orientation; }
    void setOrientation(QPageLayout::Orientation orientation) { m_orientation = orientation; }
    int bandWidth() const;
    int pageHeight() const;
    QPageLayout pageLayout() const;

    // The dataset whose records the detail band prints; none prints one page without details.
    kovar::db::Query *dataSet() const { return m_dataSet; }
    void setDataSet(kovar::db::Query *dataSet) { m_dataSet = dataSet; }

    ReportBand *QRBand2() const { return m_header; }
    ReportBand *QRBand4() const { return m_footer; }
    ReportItem *item(const QString &name) const;

    // Where the logo comes from: the current company's logo unless replaced.
    using LogoSource = std::function<QImage()>;
    void setLogoSource(LogoSource source) { m_logoSource = std::move(source); }

    // Loads the company logo into QRImage1 once per report, while QRImage1 is enabled; a missing
    // logo or a failure to load it leaves the header without one.
    void CarregaLogo();

    // Prints every page on `printer`, which takes the report's page layout first.
    void Print(QPrinter *printer);
    // Prints onto any paged device whose page layout is already the report's.
    void render(QPagedPaintDevice *device);
    // Writes the report as a PDF file; throws std::runtime_error when the file cannot be written.
    void writePdf(const QString &fileName);
    // Shows the report in the print preview, modally: maximized, the page fitted into the window,
    // with a command that saves it as a PDF file.
    void Preview();

    // Pages printed by the last render (for the page count shown while previewing).
    int lastPageCount() const { return m_lastPageCount; }

protected:
    // Bands printed under the page header of every page, and the band printed per record.
    virtual QList<ReportBand *> pageTopBands() const { return {}; }
    virtual ReportBand *detailBand() const { return nullptr; }

    ReportItem *footerItem(const QString &name) const;

private:
    struct PageState;

    void buildHeader();
    void buildFooter();
    void paintBand(QPainter &painter, const ReportBand &band, int top, const PageState &page) const;
    void paintItem(QPainter &painter, const ReportBand &band, const ReportItem &item, int top,
                   const PageState &page) const;
    QString itemText(const ReportItem &item, const PageState &page) const;
    int detailTop() const;
    void beginPage(QPainter &painter, PageState &page);
    void endPage(QPainter &painter, const PageState &page);

    QString m_reportTitle;
    QPageLayout::Orientation m_orientation = QPageLayout::Portrait;
    QPointer<kovar::db::Query> m_dataSet;
    ReportBand *m_header = nullptr;
    ReportBand *m_footer = nullptr;
    LogoSource m_logoSource;
    int m_lastPageCount = 0;
};

} // namespace kovar::framework
