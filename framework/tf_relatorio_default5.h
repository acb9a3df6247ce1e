#pragma once

#include "bandreport.h"

#include <QImage>
#include <QString>

#include <functional>

namespace kovar::framework {

// The module's standard report page: A4 with 10 mm margins, a page header with the company logo
// and the report title, a page footer with the product line, the date and time of printing and
// the page number. Positions are report units (1/96 inch); the printable width of a band is 718
// units in portrait and 1047 in landscape. Descendants add bands between header and footer.
class TF_Relatorio_Default5 : public BandReport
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

    ReportBand *QRBand2() const { return pageHeader(); }
    ReportBand *QRBand4() const { return pageFooter(); }

    // Where the logo comes from: the current company's logo unless replaced.
    using LogoSource = std::function<QImage()>;
    void setLogoSource(LogoSource source) { m_logoSource = std::move(source); }

    // Loads the company logo into QRImage1 once per report, while QRImage1 is enabled; a missing
    // logo or a failure to load it leaves the header without one.
    void CarregaLogo();

    // Shows the report in the print preview, modally: maximized, the page fitted into the window,
    // with a command that saves it as a PDF file.
    void Preview();

protected:
    ReportItem *footerItem(const QString &name) const;

    void beforePrint() override { CarregaLogo(); }
    void beforePageHeader() override { CarregaLogo(); }
    QString documentTitle() const override;

private:
    void buildHeader();
    void buildFooter();

    QString m_reportTitle;
    LogoSource m_logoSource;
};

} // namespace kovar::framework
