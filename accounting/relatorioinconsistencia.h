#pragma once

#include <framework/bandreport.h>

namespace kovar::accounting {

// The printed list of accounting inconsistencies: A4 portrait with margins of 6.35 mm (19.05 mm
// at the bottom); a header with the title, the company and the period lines and the column
// titles; one detail band per inconsistency that grows with the full error text; and a footer
// with the product line, the printing moment and the page number.
class RelatorioInconsistencia : public kovar::framework::BandReport
{
    Q_OBJECT

public:
    explicit RelatorioInconsistencia(QObject *parent = nullptr);

    kovar::framework::ReportItem *pplbEmpresa() const { return item(QStringLiteral("pplbEmpresa")); }
    kovar::framework::ReportItem *pplbPeriodo() const { return item(QStringLiteral("pplbPeriodo")); }

    // The report's before-print event.
    std::function<void()> BeforePrint;

protected:
    kovar::framework::ReportBand *detailBand() const override { return m_detail; }
    void beforePrint() override;
    QString documentTitle() const override;

private:
    void buildHeader();
    void buildDetail();
    void buildFooter();

    kovar::framework::ReportBand *m_detail = nullptr;
};

} // namespace kovar::accounting
