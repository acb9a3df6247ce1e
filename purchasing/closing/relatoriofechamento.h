#pragma once

#include <framework/bandreport.h>

#include <functional>

namespace kovar::purchasing {

// The closing report of a request lot ("Solicitação de Compra"), written to a PDF file for the
// approvers: letter paper with 6.35 mm margins; a header band with the company logo, the title,
// the lot's data and the column titles, repeated on every page with the row that opens the page;
// one bordered detail band per request, with its stock and consumption figures in a framed box;
// and a footer with the product line, the user, the printing moment and the page number.
// Layout in millimetres from each band's top-left corner; Liberation Sans, metrically the same as
// the Arial of the layout, embedded in the file.
class RelatorioFechamento : public kovar::framework::BandReport
{
    Q_OBJECT

public:
    static constexpr double MarginMillimetres = 6.35;
    static constexpr double HeaderMillimetres = 88.6;
    static constexpr double DetailMillimetres = 43.1;
    static constexpr double FooterMillimetres = 5.0;
    static const QString FontFamily;
    // The number format of the cost and the last purchase price.
    static const QString MoneyFormat;

    explicit RelatorioFechamento(QObject *parent = nullptr);

    kovar::framework::ReportBand *detail() const { return m_detail; }

    // The report's before-print event; the lot screen's handler is installed by default.
    std::function<void(RelatorioFechamento &report)> BeforePrint;

protected:
    kovar::framework::ReportBand *detailBand() const override { return m_detail; }
    void beforePrint() override;
    QString documentTitle() const override;

private:
    void buildHeader();
    void buildColumnTitles();
    void buildDetail();
    void buildStockBox();
    void buildFooter();

    kovar::framework::ReportBand *m_detail = nullptr;
};

} // namespace kovar::purchasing
