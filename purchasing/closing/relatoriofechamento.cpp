/*
 * Builds the closing report's layout in code. The constructor sets letter paper, margins and font,
 * creates the page header and footer bands and one bordered detail band, then the build steps
 * place items on them. Every item is placed in millimetres through add, label and value, which fix
 * the font size and turn off auto-size; value items are named "pp" plus their field and are cut at
 * their edge. The one column table drives both the header's column titles and the detail's values,
 * so a column's title and its value share a left edge and a width. Printing calls the BeforePrint
 * function, if one is set, on the report.
 */
#include "relatoriofechamento.h"

#include "relatoriofechamentobeforeprint.h"

#include <framework/reportitem.h>

namespace kovar::purchasing {

using kovar::framework::ReportBand;
using kovar::framework::ReportItem;

const QString RelatorioFechamento::FontFamily = QStringLiteral("Liberation Sans");
const QString RelatorioFechamento::MoneyFormat = QStringLiteral("#,0.00;-#,0.00");

namespace {

// 203.2 mm is the letter page's 215.9 mm width less the two 6.35 mm margins; the title, the bar
// and the page number all reach this right edge.
constexpr double BandWidth = 203.2;
// Height of every single-line label, value and check box.
constexpr double LineHeight = 4.2;
// Left edge of the header's value column. Each row label starts at 0.8 mm and is ValueLeft - 1.4 =
// 25.8 mm wide, so it ends at 26.6 mm, 0.6 mm before the values.
constexpr double ValueLeft = 27.2;
constexpr double SmallPoints = 8;
constexpr double KeyPoints = 9;
constexpr double TitlePoints = 14;
// Light grey fill of the bar behind the lot's key and number.
const QColor BarColour(233, 233, 233);

// One request column: the title text, the field it shows, and the left edge, width and alignment
// that its title and its value share.
struct Column
{
    const char *title;
    const char *field;
    double left;
    double width;
    Qt::Alignment alignment;
};

// The request line: title and value share the left edge; each column ends where the next begins.
const Column Columns[] = {
    {"Chave", "CHAVE_SOLICITACAO", 0.8, 11.1, Qt::AlignLeft},
    {"Solicitação", "SOLICITACAO", 12.4, 18.8, Qt::AlignLeft},
    {"Código", "CODIGO_MATERIAL", 31.7, 10.6, Qt::AlignLeft},
    {"Material", "DESCRICAO_MATERIAL", 42.8, 40.8, Qt::AlignLeft},
    {"Classif.", "CLASSIFICACAO", 84.1, 11.7, Qt::AlignLeft},
    {"Marca", "MARCA", 96.3, 11.7, Qt::AlignLeft},
    {"Qtde", "QUANTIDADE", 108.5, 13.8, Qt::AlignRight},
    {"Und", "UNIDADE_MEDIDA", 123.3, 6.1, Qt::AlignLeft},
    {"Custo Médio", "CUSTO_MEDIO", 129.9, 18.6, Qt::AlignRight},
    {"Ult Compra", "PRECO_ULTIMA_COMPRA", 149.5, 16.4, Qt::AlignRight},
    {"Observação", "OBSERVACAO", 166.9, 36.0, Qt::AlignLeft},
};

// Every item passes through here: its box is converted from millimetres, its font size is set and
// auto-size is turned off, so it keeps the box given here.
ReportItem *add(ReportBand *band, ReportItem::Kind kind, const QString &name, double left, double top,
                double width, double height, double points)
{
    ReportItem *item = band->addItemAt(kind, name, ReportItem::millimetres(left, top, width, height));
    item->setFontPointSize(points);
    item->setAutoSize(false);
    return item;
}

// A one-line caption LineHeight tall, in small points and left-aligned unless told otherwise.
ReportItem *label(ReportBand *band, const QString &name, const QString &caption, double left, double top,
                  double width, double points = SmallPoints, Qt::Alignment alignment = Qt::AlignLeft)
{
    ReportItem *item = add(band, ReportItem::Kind::Label, name, left, top, width, LineHeight, points);
    item->setCaption(caption);
    item->setAlignment(alignment);
    return item;
}

// The item is named "pp" plus the field, for example "ppCHAVE_LOTE" for CHAVE_LOTE.
ReportItem *value(ReportBand *band, const QString &field, double left, double top, double width,
                  double points = SmallPoints, Qt::Alignment alignment = Qt::AlignLeft)
{
    ReportItem *item = add(band, ReportItem::Kind::DbText, QStringLiteral("pp") + field, left, top, width, LineHeight,
                           points);
    item->setFieldName(field);
    item->setAlignment(alignment);
    // A value longer than its room ends at its column's edge instead of running over the next.
    item->setCutsAtEnd(true);
    return item;
}

// Only the top is converted from millimetres; the left of 0, the width of 0 and the height of 2
// are passed unconverted.
ReportItem *line(ReportBand *band, const QString &name, double top)
{
    return band->addItemAt(ReportItem::Kind::Line, name, QRect(0, ReportItem::fromMillimetres(top), 0, 2));
}

} // namespace

RelatorioFechamento::RelatorioFechamento(QObject *parent)
    : BandReport(parent)
    , BeforePrint(RelatorioFechamentoBeforePrint())
{
    setObjectName(QStringLiteral("RelatorioFechamento"));
    const QMarginsF margins(MarginMillimetres, MarginMillimetres, MarginMillimetres, MarginMillimetres);
    setPage(QPageSize(QPageSize::Letter), QPageLayout::Portrait, margins);
    setFontFamily(FontFamily);
    // The 88.6 mm header holds everything down to the second column-title rule at 87.8 mm.
    createPageBands(QStringLiteral("ppHeaderBand1"), ReportItem::fromMillimetres(HeaderMillimetres),
                    QStringLiteral("ppFooterBand1"), ReportItem::fromMillimetres(FooterMillimetres));
    // The detail band must exist before buildDetail and buildStockBox add to it. Its 43.1 mm hold
    // the stock box, which reaches 10.6 + 31.0 = 41.6 mm, and the observation memo, which reaches
    // 1.6 + 37.0 = 38.6 mm.
    m_detail = new ReportBand(ReportBand::Kind::Detail, QStringLiteral("ppDetailBand1"),
                              ReportItem::fromMillimetres(DetailMillimetres), this);
    m_detail->setBordered(true);
    buildHeader();
    buildColumnTitles();
    buildDetail();
    buildStockBox();
    buildFooter();
}

void RelatorioFechamento::buildHeader()
{
    ReportBand *h = pageHeader();
    ReportItem *logo = add(h, ReportItem::Kind::Image, QStringLiteral("LogoEmpresa"), 0.8, 1.1, 47.9, 16.1, 0);
    logo->setTag(0);
    // Its width, 203.2 - 147.1 = 56.1 mm, takes the title to the band's right edge.
    ReportItem *title = label(h, QStringLiteral("ppTitulo"), QStringLiteral("Solicitação de Compra"), 147.1, 11.4,
                              BandWidth - 147.1, TitlePoints);
    title->setBold(true);
    // The label helper makes every label LineHeight tall; the 14-point title gets a 6.0 mm box, so
    // its geometry is set again here.
    title->setGeometry(ReportItem::millimetres(147.1, 11.4, BandWidth - 147.1, 6.0));

    line(h, QStringLiteral("ppLinhaTitulo"), 18.5);
    // The bar spans 18.8 to 27.0 mm, just below the title rule at 18.5 mm; the key and number at
    // 20.6 mm, 4.2 mm tall, end at 24.8 mm, inside it.
    ReportItem *bar = add(h, ReportItem::Kind::Shape, QStringLiteral("ppFaixa"), 0, 18.8, BandWidth, 8.2, 0);
    bar->setFillColour(BarColour);
    bar->setFramed(false);

    label(h, QStringLiteral("ppLabelChave"), QStringLiteral("Chave:"), 17.7, 20.6, 10.5, KeyPoints);
    value(h, QStringLiteral("CHAVE_LOTE"), 28.8, 20.6, 38.0, KeyPoints)->setBold(true);
    label(h, QStringLiteral("ppLabelNumero"), QStringLiteral("Número"), 68.5, 20.6, 12.5, KeyPoints);
    value(h, QStringLiteral("NUMERO"), 81.5, 20.6, 40.0, KeyPoints)->setBold(true);

    // Labels end just before the value column.
    const auto row = [&](const QString &name, const QString &caption, double top) {
        // Right-aligned, so each caption ends at the same 26.6 mm whatever its length.
        label(h, name, caption, 0.8, top, ValueLeft - 1.4, SmallPoints, Qt::AlignRight);
    };
    row(QStringLiteral("ppLabelEmpresa"), QStringLiteral("Empresa:"), 29.1);
    value(h, QStringLiteral("EMPRESA"), ValueLeft, 29.1, 170.0);
    row(QStringLiteral("ppLabelData"), QStringLiteral("Data:"), 34.4);
    value(h, QStringLiteral("DATA"), ValueLeft, 34.4, 40.0);
    row(QStringLiteral("ppLabelDescricao"), QStringLiteral("Descrição:"), 39.7);
    value(h, QStringLiteral("DESCRICAO"), ValueLeft, 39.7, 170.0);
    row(QStringLiteral("ppLabelTipo"), QStringLiteral("Tipo Solicitação"), 45.0);
    ReportItem *estoque = add(h, ReportItem::Kind::CheckBox, QStringLiteral("ckbEstoque"), ValueLeft, 45.0, 25.0,
                              LineHeight, SmallPoints);
    estoque->setCaption(QStringLiteral("Estoque"));
    ReportItem *direta = add(h, ReportItem::Kind::CheckBox, QStringLiteral("ckbAplicacaoDireta"), 55.0, 45.0, 40.0,
                             LineHeight, SmallPoints);
    direta->setCaption(QStringLiteral("Aplicação Direta"));
    row(QStringLiteral("ppLabelAlmoxarifado"), QStringLiteral("Almoxarifado"), 50.3);
    value(h, QStringLiteral("ALMOXARIFADO"), ValueLeft, 50.3, 170.0);
    row(QStringLiteral("ppLabelSolicitante"), QStringLiteral("Solicitante"), 55.6);
    value(h, QStringLiteral("SOLICITANTE"), ValueLeft, 55.6, 170.0);
    row(QStringLiteral("ppLabelOrdemServico"), QStringLiteral("Ordem Serviço"), 60.6);
    value(h, QStringLiteral("ORDEM_SERVICO"), ValueLeft, 60.6, 40.0);
    ReportItem *prioridade = add(h, ReportItem::Kind::CheckBox, QStringLiteral("ckbPrioridadeCompra"), ValueLeft, 65.1,
                                 50.0, LineHeight, SmallPoints);
    prioridade->setCaption(QStringLiteral("Prioridade Compra?"));
    row(QStringLiteral("ppLabelUsoInterno"), QStringLiteral("Uso Interno"), 72.0);
    // The internal-use memo is 8.7 mm tall, about two lines, and ends at 80.7 mm, above the
    // column-title rule at 82.3 mm.
    ReportItem *uso = add(h, ReportItem::Kind::DbMemo, QStringLiteral("ppUSO_INTERNO"), ValueLeft, 72.0, 150.3, 8.7,
                          SmallPoints);
    uso->setFieldName(QStringLiteral("USO_INTERNO"));
}

void RelatorioFechamento::buildColumnTitles()
{
    ReportBand *h = pageHeader();
    line(h, QStringLiteral("ppLinhaTitulos1"), 82.3);
    for (const Column &column : Columns) {
        // Titles hold accented letters and are read as UTF-8; field names are plain ASCII, which
        // Latin-1 reads the same way.
        const QString title = QString::fromUtf8(column.title);
        // Titles are named "ppTitulo" plus the field, for example "ppTituloCHAVE_SOLICITACAO", and
        // sit at 82.9 mm, between the rules at 82.3 and 87.8 mm.
        ReportItem *item = label(h, QStringLiteral("ppTitulo") + QString::fromLatin1(column.field), title, column.left,
                                 82.9, column.width, SmallPoints, column.alignment);
        item->setBold(true);
    }
    line(h, QStringLiteral("ppLinhaTitulos2"), 87.8);
}

void RelatorioFechamento::buildDetail()
{
    for (const Column &column : Columns) {
        const QString field = QString::fromLatin1(column.field);
        // Only these two columns become memos; every other column is a single-line value.
        if (field == QLatin1String("DESCRICAO_MATERIAL") || field == QLatin1String("OBSERVACAO")) {
            // Long texts wrap inside their column instead of running into the next one.
            const double height = field == QLatin1String("OBSERVACAO") ? 37.0 : 9.0;
            // Their first line sits on the line of the other values.
            ReportItem *memo = add(m_detail, ReportItem::Kind::DbMemo, QStringLiteral("pp") + field, column.left, 1.6,
                                   column.width, height, SmallPoints);
            memo->setFieldName(field);
            continue;
        }
        ReportItem *item = value(m_detail, field, column.left, 1.0, column.width, SmallPoints, column.alignment);
        // Only the average cost and the last purchase price are money; quantity and the other
        // values show as the field gives them.
        if (field == QLatin1String("CUSTO_MEDIO") || field == QLatin1String("PRECO_ULTIMA_COMPRA"))
            item->setDisplayFormat(MoneyFormat);
    }
}

void RelatorioFechamento::buildStockBox()
{
    // Two columns of captions and right-aligned figures; each caption ends before its figures'
    // column begins, the longest ("Solicitações Pendentes") included.
    constexpr double StockCaptionLeft = 13.0;
    // The stock captions at 13.0 mm get 26.0 - 13.0 - 0.5 = 12.5 mm and end at 25.5 mm. The
    // consumption captions at 42.0 mm get 30.0 mm and end at 72.0 mm, just before figures starting
    // at 72.5 mm.
    constexpr double StockFigureLeft = 26.0;
    constexpr double StockFigureWidth = 14.5;
    constexpr double ConsumptionCaptionLeft = 42.0;
    constexpr double ConsumptionFigureLeft = 72.5;
    constexpr double ConsumptionFigureWidth = 10.0;
    ReportBand *d = m_detail;
    // The frame runs from 11.6 to 83.1 mm across (71.5 mm wide) and from 10.6 to 41.6 mm down, so
    // the last consumption figure, ending at 72.5 + 10.0 = 82.5 mm, stays inside it.
    add(d, ReportItem::Kind::Shape, QStringLiteral("ppQuadroEstoque"), 11.6, 10.6, 83.1 - 11.6, 31.0, 0);
    label(d, QStringLiteral("ppTituloEstoque"), QStringLiteral("Estoque"), StockCaptionLeft, 11.2, 30.0)->setBold(true);
    label(d, QStringLiteral("ppSubtituloEstoque"), QStringLiteral("Estoque"), StockCaptionLeft, 16.6, 27.0)
        ->setUnderline(true);
    label(d, QStringLiteral("ppSubtituloConsumo"), QStringLiteral("Consumo"), ConsumptionCaptionLeft, 16.6, 30.0)
        ->setUnderline(true);
    struct Figure
    {
        const char *caption;
        const char *field;
    };
    const Figure stock[] = {{"Atual", "ESTOQUE_ATUAL"}, {"Mínimo", "ESTOQUE_MINIMO"}, {"Máximo", "ESTOQUE_MAXIMO"}};
    const Figure consumption[] = {{"Mês Atual", "CONSUMO_MES_ATUAL"},
                                  {"Mês Anterior", "CONSUMO_MES_ANTERIOR"},
                                  {"Solicitações Pendentes", "QTDE_SOLICITACAO_PENDENTE"}};
    // Three, the size of both arrays, which pair up row by row.
    for (int i = 0; i < 3; ++i) {
        // Rows sit at 22.0, 27.6 and 33.2 mm; the last ends at 33.2 + 4.2 = 37.4 mm, inside the
        // frame's bottom at 41.6 mm.
        const double top = 22.0 + i * 5.6;
        label(d, QStringLiteral("ppLabel") + QString::fromLatin1(stock[i].field), QString::fromUtf8(stock[i].caption),
              StockCaptionLeft, top, StockFigureLeft - StockCaptionLeft - 0.5);
        value(d, QString::fromLatin1(stock[i].field), StockFigureLeft, top, StockFigureWidth, SmallPoints,
              Qt::AlignRight);
        label(d, QStringLiteral("ppLabel") + QString::fromLatin1(consumption[i].field),
              QString::fromUtf8(consumption[i].caption), ConsumptionCaptionLeft, top,
              ConsumptionFigureLeft - ConsumptionCaptionLeft - 0.5);
        value(d, QString::fromLatin1(consumption[i].field), ConsumptionFigureLeft, top, ConsumptionFigureWidth,
              SmallPoints, Qt::AlignRight);
    }
}

void RelatorioFechamento::buildFooter()
{
    ReportBand *f = pageFooter();
    // The rule sits at the band's top, and the text below it at 0.7 mm ends at 0.7 + 4.2 = 4.9 mm,
    // inside the 5.0 mm footer.
    line(f, QStringLiteral("ppLinhaRodape"), 0.0);
    label(f, QStringLiteral("ppProduto"), QStringLiteral("TREVALUX Software"), 0.8, 0.7, 55.0);
    label(f, QStringLiteral("ppNomeUsuario"), QStringLiteral("Usuário: "), 61.1, 0.7, 60.0);
    label(f, QStringLiteral("ppLabelEmissao"), QStringLiteral("Emissão"), 123.3, 0.7, 12.0);
    ReportItem *moment = add(f, ReportItem::Kind::SysDateTime, QStringLiteral("ppDataEmissao"), 136.0, 0.7, 30.0,
                             LineHeight, SmallPoints);
    moment->setDisplayFormat(QStringLiteral("dd/mm/yyyy hh:nn"));
    label(f, QStringLiteral("ppLabelPagina"), QStringLiteral("Pag."), 182.0, 0.7, 8.0);
    // The page number's box runs from 190.0 mm to the 203.2 mm right edge, and right alignment
    // puts its last digit at that edge.
    ReportItem *page = add(f, ReportItem::Kind::SysPageNumber, QStringLiteral("ppPagina"), 190.0, 0.7,
                           BandWidth - 190.0, LineHeight, SmallPoints);
    page->setAlignment(Qt::AlignRight);
}

void RelatorioFechamento::beforePrint()
{
    // When BeforePrint has been emptied, printing goes on with nothing run beforehand.
    if (BeforePrint)
        BeforePrint(*this);
}

QString RelatorioFechamento::documentTitle() const
{
    return QStringLiteral("Solicitação de Compra");
}

} // namespace kovar::purchasing
