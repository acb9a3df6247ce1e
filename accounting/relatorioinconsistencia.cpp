/*
 * Lays out the printed inconsistency list in code: the constructor sets the page, creates the
 * header, footer and detail bands, then fills each band with positioned items. One column table
 * drives both the header titles and the detail fields, so their lefts and widths match. The owning
 * form sets the data set and the BeforePrint callback that fills the company and period lines.
 */
#include "relatorioinconsistencia.h"

#include <framework/reportitem.h>

namespace kovar::accounting {

using kovar::framework::ReportBand;
using kovar::framework::ReportItem;

namespace {

constexpr int BandWidth = 746; // 197.3 mm
constexpr int LineHeight = 16;
constexpr int HeaderHeight = 112;
constexpr int DetailHeight = 18;
constexpr int FooterHeight = 34;
constexpr int TitlesTop = 90;

// One report column: its header caption, the data-set field it prints, and its left edge and width
// in band units.
struct Column
{
    const char *title;
    const char *field;
    int left;
    int width;
};

// Each column starts 6 units after the previous one ends (0 + 52 = 52, then 58); the description
// takes the rest of the band, 746 - 434 = 312.
const Column Columns[] = {
    {"Empresa", "CODIGO_EMPRESA", 0, 52},
    {"Data", "DATA", 58, 72},
    {"Chave", "CHAVE", 136, 70},
    {"Espécie", "ESPECIE", 212, 100},
    {"Documento", "DOCUMENTO", 318, 110},
    {"Descrição", "DESCRICAO_ERRO", 434, BandWidth - 434},
};

// Adds a fixed-size item with a caption and font size; autosize is off so every item keeps the
// rectangle the layout gives it.
ReportItem *text(ReportBand *band, ReportItem::Kind kind, const QString &name, const QString &caption,
                 const QRect &geometry, double points = 8)
{
    ReportItem *item = band->addItemAt(kind, name, geometry);
    item->setCaption(caption);
    item->setFontPointSize(points);
    item->setAutoSize(false);
    return item;
}

} // namespace

RelatorioInconsistencia::RelatorioInconsistencia(QObject *parent)
    : BandReport(parent)
{
    setObjectName(QStringLiteral("Relatorio"));
    setPage(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(6.35, 6.35, 6.35, 19.05));
    setFontFamily(QStringLiteral("Liberation Sans"));
    // The page bands must exist before buildHeader() and buildFooter(), which fetch them through
    // pageHeader() and pageFooter().
    createPageBands(QStringLiteral("ppHeaderBand1"), HeaderHeight, QStringLiteral("ppFooterBand1"), FooterHeight);
    // The detail band is created here and returned by detailBand(); it must exist before
    // buildDetail() fills it.
    m_detail = new ReportBand(ReportBand::Kind::Detail, QStringLiteral("ppDetailBand1"), DetailHeight, this);
    buildHeader();
    buildDetail();
    buildFooter();
}

void RelatorioInconsistencia::buildHeader()
{
    ReportBand *h = pageHeader();
    ReportItem *title = text(h, ReportItem::Kind::Label, QStringLiteral("ppTitulo"),
                             QStringLiteral("Relação Inconsistências Contabilização"), QRect(0, 4, BandWidth, 26), 14);
    title->setBold(true);
    title->setAlignment(Qt::AlignCenter);
    h->addItemAt(ReportItem::Kind::Line, QStringLiteral("ppLinha1"), QRect(0, 36, BandWidth, 2));
    text(h, ReportItem::Kind::Label, QStringLiteral("ppLabelEmpresa"), QStringLiteral("Empresa:"),
         QRect(0, 44, 60, LineHeight), 9)->setBold(true);
    // Placeholder dash; pplbEmpresa() and pplbPeriodo() find these items by name so the
    // BeforePrint callback can replace the caption.
    text(h, ReportItem::Kind::Label, QStringLiteral("pplbEmpresa"), QStringLiteral("-"), QRect(64, 44, 600, LineHeight), 9);
    text(h, ReportItem::Kind::Label, QStringLiteral("ppLabelPeriodo"), QStringLiteral("Período:"),
         QRect(0, 64, 60, LineHeight), 9)->setBold(true);
    text(h, ReportItem::Kind::Label, QStringLiteral("pplbPeriodo"), QStringLiteral("-"), QRect(64, 64, 600, LineHeight), 9);
    h->addItemAt(ReportItem::Kind::Line, QStringLiteral("ppLinha2"), QRect(0, TitlesTop - 4, BandWidth, 2));
    for (const Column &column : Columns) {
        // Title items are named after their field, e.g. ppTituloDATA, so they stay distinct from
        // the detail items named ppDATA.
        text(h, ReportItem::Kind::Label, QStringLiteral("ppTitulo") + QString::fromLatin1(column.field),
             QString::fromUtf8(column.title), QRect(column.left, TitlesTop, column.width, LineHeight))
            ->setBold(true);
    }
    // Vertical budget: the titles span 90 to 106, this rule sits at 108 and ends at 110, inside
    // the 112-unit header.
    h->addItemAt(ReportItem::Kind::Line, QStringLiteral("ppLinha3"), QRect(0, TitlesTop + LineHeight + 2, BandWidth, 2));
}

void RelatorioInconsistencia::buildDetail()
{
    for (const Column &column : Columns) {
        const QString field = QString::fromLatin1(column.field);
        const bool memo = field == QLatin1String("DESCRICAO_ERRO");
        // The description is a memo placed 3 units down and 2 shorter (14 instead of 16); the
        // other fields sit 1 down at full line height.
        ReportItem *item = text(m_detail, memo ? ReportItem::Kind::DbMemo : ReportItem::Kind::DbText,
                                QStringLiteral("pp") + field, QString(),
                                QRect(column.left, memo ? 3 : 1, column.width, LineHeight - (memo ? 2 : 0)));
        item->setFieldName(field);
        // The whole error text prints: the band grows with it. Any other value ends at its
        // column's edge instead of running over the next one.
        item->setStretches(memo);
        item->setCutsAtEnd(!memo);
        if (field == QLatin1String("DATA"))
            item->setDisplayFormat(QStringLiteral("dd/mm/yyyy"));
    }
}

void RelatorioInconsistencia::buildFooter()
{
    ReportBand *f = pageFooter();
    text(f, ReportItem::Kind::Label, QStringLiteral("ppProduto"), QStringLiteral("Kovar - Sistemas Corporativos - RB"),
         QRect(0, 0, 300, LineHeight), 7);
    // Footer budget: product line from 0 to 16, rule at 16, then the 14-high labels from 19 to 33
    // within the 34-unit footer.
    f->addItemAt(ReportItem::Kind::Line, QStringLiteral("ppLinhaRodape"), QRect(0, LineHeight, BandWidth, 2));
    text(f, ReportItem::Kind::Label, QStringLiteral("ppLabelEmissao"), QStringLiteral("Emissão:"),
         QRect(0, LineHeight + 3, 50, LineHeight - 2), 7);
    ReportItem *moment = text(f, ReportItem::Kind::SysDateTime, QStringLiteral("ppDataEmissao"), QString(),
                              QRect(50, LineHeight + 3, 150, LineHeight - 2), 7);
    moment->setDisplayFormat(QStringLiteral("dd/mm/yyyy hh:nn:ss"));
    text(f, ReportItem::Kind::Label, QStringLiteral("ppLabelPagina"), QStringLiteral("Pag.:"),
         QRect(BandWidth - 80, LineHeight + 3, 30, LineHeight - 2), 7);
    ReportItem *page = text(f, ReportItem::Kind::SysPageNumber, QStringLiteral("ppPagina"), QString(),
                            QRect(BandWidth - 50, LineHeight + 3, 50, LineHeight - 2), 7);
    page->setAlignment(Qt::AlignRight);
}

void RelatorioInconsistencia::beforePrint()
{
    // The callback is optional: without one the header keeps its placeholder dashes.
    if (BeforePrint)
        BeforePrint();
}

QString RelatorioInconsistencia::documentTitle() const
{
    return QStringLiteral("Relação Inconsistências Contabilização");
}

} // namespace kovar::accounting
