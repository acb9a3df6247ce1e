/*
 * Builds the stock group on the editor's general page as three titled columns, each holding three
 * caption and value labels. The value labels are kept in one list whose order matches
 * StockFigures' figures. MostraEstoque fills that list from StockFigures::read, using the
 * request's warehouse, date, company and request number. It then shows the pending-requests button
 * only when the pending figure, as displayed, is not zero. The button opens a modal list of
 * pending requests for the same material and request.
 */
#include "requeststockpanel.h"

#include "editedrequest.h"
#include "stockfigures.h"
#include "tf_solicitacoespendentes.h"

#include <platform/ui/exceptionguard.h>

#include <QGroupBox>
#include <QLabel>
#include <QToolButton>

#include <memory>

namespace kovar::purchasing {

namespace {

// The panel's three columns of three figures, column by column.
const QStringList Titles{QStringLiteral("Estoque"), QStringLiteral("Consumo"),
                         QStringLiteral("Solicitações e Compras Pendentes")};
// Names, like Captions, run column by column, so the index column * 3 + row picks a figure. For
// example, column 2, row 0 gives 6, the pending requests.
const QStringList Names{QStringLiteral("stEstoqueInicial"), QStringLiteral("stEstoqueMinimo"),
                        QStringLiteral("stEstoqueMaximo"), QStringLiteral("stConsumoAtual"),
                        QStringLiteral("stConsumoAnterior"), QStringLiteral("stConsumoTrimestral"),
                        QStringLiteral("stSolicitacoesPendentes"), QStringLiteral("stOrdensPendentes"),
                        QStringLiteral("stPrecoUltimaCompra")};
const QStringList Captions{QStringLiteral("Atual"), QStringLiteral("Mínimo"), QStringLiteral("Máximo"),
                           QStringLiteral("Mês atual"), QStringLiteral("Mês anterior"), QStringLiteral("Consumo Médio"),
                           QStringLiteral("Solicitações Pendentes"), QStringLiteral("Ordens Pendentes"),
                           QStringLiteral("Preço da última compra")};
// Index 6 of m_stockTexts, the first figure of the third column.
constexpr int PendingRequests = 6; // the figure that decides whether the button shows

QLabel *columnTitle(QWidget *parent, int column, int x)
{
    auto *title = new QLabel(Titles[column], parent);
    // Object names count columns from 1, giving lblTituloEstoque1 to lblTituloEstoque3.
    title->setObjectName(QStringLiteral("lblTituloEstoque%1").arg(column + 1));
    title->setAlignment(Qt::AlignCenter);
    title->setAutoFillBackground(true);
    QPalette palette = title->palette();
    palette.setColor(QPalette::Window, QColor(0x00, 0x00, 0x80));
    palette.setColor(QPalette::WindowText, Qt::white);
    title->setPalette(palette);
    title->setGeometry(x, 12, 234, 18);
    return title;
}

QLabel *figure(QWidget *parent, int i, int x, int row)
{
    auto *caption = new QLabel(Captions[i], parent);
    // The caption's name drops the value's two-letter prefix: stEstoqueMinimo gives
    // lblEstoqueMinimo.
    caption->setObjectName(QStringLiteral("lbl") + Names[i].mid(2));
    // Rows are 24 pixels apart, and each caption sits 2 pixels below its 20-pixel value box. For
    // example, row 1 puts the caption at y 60 and the value at y 58.
    caption->setGeometry(x, 36 + row * 24, 130, 16);
    auto *value = new QLabel(StockFigures::format(0), parent);
    value->setObjectName(Names[i]);
    value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    value->setFrameShape(QFrame::StyledPanel);
    value->setGeometry(x + 130, 34 + row * 24, 100, 20);
    return value;
}

} // namespace

RequestStockPanel::RequestStockPanel(QWidget *page, const EditedRequest &request, QObject *parent)
    : QObject(parent)
    , m_request(request)
{
    auto *group = new QGroupBox(page);
    group->setObjectName(QStringLiteral("GrupoEstoque"));
    group->setGeometry(8, 296, 762, 118);
    for (int column = 0; column < 3; ++column) {
        // Columns start 248 pixels apart, at 8, 256 and 504, and each title is 234 wide.
        const int x = 8 + column * 248;
        columnTitle(group, column, x);
        // Labels are appended column by column, so m_stockTexts[i] lines up with StockFigures
        // value i.
        for (int row = 0; row < 3; ++row)
            m_stockTexts.append(figure(group, column * 3 + row, x, row));
    }
    // Beside the display-only figures, not inside them, so it can be clicked.
    m_bSolicitacoesPendentes = new QToolButton(page);
    m_bSolicitacoesPendentes->setObjectName(QStringLiteral("B_SolicitacoesPendentes"));
    m_bSolicitacoesPendentes->setText(QStringLiteral("..."));
    m_bSolicitacoesPendentes->setToolTip(QStringLiteral("Solicitações Pendentes"));
    m_bSolicitacoesPendentes->setFocusPolicy(Qt::NoFocus);
    // These are page coordinates. The group starts at x 8, and the third column's value box spans
    // 634 to 734 inside it, which is 642 to 742 on the page. The button at 746 therefore sits just
    // right of the pending-requests value, on its row (296 + 34).
    m_bSolicitacoesPendentes->setGeometry(8 + 2 * 248 + 230 + 12, 296 + 34, 23, 20);
    // Hidden until MostraEstoque has shown a non-zero pending figure.
    m_bSolicitacoesPendentes->setVisible(false);
    kovar::ui::guardedConnect(m_bSolicitacoesPendentes, &QToolButton::clicked, this,
                              [this] { B_SolicitacoesPendentesClick(); });
}

void RequestStockPanel::MostraEstoque(double codigoMaterial)
{
    // Codes of zero or less never reach the database; every label shows format(0).
    if (codigoMaterial <= 0) {
        for (QLabel *text : m_stockTexts)
            text->setText(StockFigures::format(0));
    } else {
        StockFigures::Request request;
        request.codigoMaterial = qint64(codigoMaterial);
        // A null warehouse reads as 0 through toLongLong.
        request.codigoAlmoxarifado = m_request.fieldValue(QStringLiteral("CODIGO_ALMOXARIFADO")).toLongLong();
        request.data = m_request.fieldValue(QStringLiteral("DATA"));
        request.codigoEmpresa = m_request.fieldValue(QStringLiteral("CODIGO_EMPRESA"));
        request.anoSolicitacao = m_request.fieldValue(QStringLiteral("ANO_SOLICITACAO"));
        request.numeroSolicitacao = m_request.fieldValue(QStringLiteral("NUMERO_SOLICITACAO"));
        const StockFigures::Values values = StockFigures::read(request);
        // Value i goes to label i; both hold Count (9) entries.
        for (int i = 0; i < StockFigures::Count; ++i)
            m_stockTexts[i]->setText(StockFigures::format(values[i]));
    }
    // Decided from the displayed text, so a pending quantity below the shown precision, such as
    // 0.004, displays as zero and keeps the button hidden.
    m_bSolicitacoesPendentes->setVisible(StockFigures::showsPending(m_stockTexts[PendingRequests]->text()));
}

void RequestStockPanel::B_SolicitacoesPendentesClick()
{
    // Owned by the editor's window for one showing, released on every way out.
    auto pendentes = std::make_unique<TF_SolicitacoesPendentes>(m_bSolicitacoesPendentes->window());
    const auto number = [this](const QString &name) { return m_request.fieldValue(name).toDouble(); };
    pendentes->atualiza_Grid(number(QStringLiteral("codigo_material")), number(QStringLiteral("codigo_empresa")),
                             number(QStringLiteral("codigo_almoxarifado")),
                             m_request.fieldValue(QStringLiteral("data")).toDateTime(),
                             number(QStringLiteral("ano_solicitacao")), number(QStringLiteral("numero_solicitacao")));
    // The dialog is modal. It is destroyed when the unique_ptr leaves scope, including when exec
    // throws.
    pendentes->exec();
}

} // namespace kovar::purchasing
