/*
 * Shows a read-only grid of pending purchase requests for one material, company and warehouse. The
 * constructor hides the inherited locate, detail and print buttons, then wires the query to a data
 * source and the grid. The grid has five columns, and a footer sums the quantity. Each call to
 * atualiza_Grid closes the query, sets all six parameters and reopens it. The query's after-open
 * hook then formats the quantity field again.
 */
#include "tf_solicitacoespendentes.h"

#include <purchasing/requestrules/requesteditorstatements.h>

#include <platform/db/datasource.h>
#include <platform/db/field.h>
#include <platform/db/query.h>
#include <platform/ui/flatbutton.h>
#include <platform/ui/grid.h>
#include <platform/ui/gridcolumn.h>

#include <QHeaderView>
#include <QLayout>

namespace kovar::purchasing {

TF_SolicitacoesPendentes::TF_SolicitacoesPendentes(QWidget *parent)
    : TF_Consult_Form5(parent)
{
    setObjectName(QStringLiteral("F_SolicitacoesPendentes"));
    setWindowTitle(QStringLiteral("Solicitações Pendentes"));
    B_Localiza()->setVisible(false);
    b_detalhe()->setVisible(false);
    b_imprime()->setVisible(false);

    m_query = new kovar::db::Query(QStringLiteral("Data_Base"), this);
    m_query->setObjectName(QStringLiteral("Q_SolicitacoesPendentes"));
    m_query->setSql(RequestEditorStatements::solicitacoesPendentes());
    // The hook fires on every open, so each refresh through atualiza_Grid reapplies the quantity
    // display format.
    m_query->events().afterOpen = [this](kovar::db::Query &) { Q_SolicitacoesPendentesAfterOpen(); };
    m_ds = new kovar::db::DataSource(m_query, this);
    m_ds->setObjectName(QStringLiteral("DS_SolicitacoesPendentes"));

    m_grid = new kovar::ui::Grid(clientArea());
    m_grid->setObjectName(QStringLiteral("cxGrid1"));
    m_grid->setReadOnly(true);
    m_grid->setDataSource(m_ds);
    using Column = std::tuple<const char *, const char *, const char *, int>;
    for (const auto &[name, caption, field, width] :
         {Column{"cxGrid1DBTableView1CODIGO_EMPRESA", "Empresa", "CODIGO_EMPRESA", 80},
          Column{"cxGrid1DBTableView1DATA", "Data", "DATA", 110},
          Column{"cxGrid1DBTableView1ANO_SOLICITACAO", "Ano", "ANO_SOLICITACAO", 80},
          Column{"cxGrid1DBTableView1NUMERO_SOLICITACAO", "Número", "NUMERO_SOLICITACAO", 110},
          Column{"cxGrid1DBTableView1QUANTIDADE", "Quantidade", "QUANTIDADE", 140}}) {
        kovar::ui::GridColumn *column = m_grid->addColumn(QString::fromUtf8(name), QString::fromUtf8(caption),
                                                          QString::fromUtf8(field), width);
        // Only the quantity column gets a footer sum and right alignment; the other four keep the
        // grid's defaults.
        if (QByteArrayView(field) == "QUANTIDADE") {
            column->setSummary(kovar::ui::GridColumn::Summary::Sum, QStringLiteral(" ,0.00;- ,0.00"));
            column->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        }
    }
    m_grid->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    m_grid->setFooterVisible(true);
    clientLayout()->addWidget(m_grid);
    resize(690, 402);
}

void TF_SolicitacoesPendentes::atualiza_Grid(double p_codigo_material, double p_codigo_empresa,
                                             double p_codigo_almoxarifado, const QDateTime &p_data_base,
                                             double p_ano_solicitacao, double p_numero_solicitacao)
{
    // Closing first means the parameters below are set on a closed query and take effect on the
    // open at the end.
    m_query->close();
    // The cast truncates toward zero, so a value such as 12.9 is sent as 12; the same holds for
    // the other integer parameters.
    m_query->paramByName(QStringLiteral("p_codigo_material")).setAsInteger(qint64(p_codigo_material));
    m_query->paramByName(QStringLiteral("p_codigo_empresa")).setAsInteger(qint64(p_codigo_empresa));
    m_query->paramByName(QStringLiteral("p_codigo_almoxarifado")).setAsInteger(qint64(p_codigo_almoxarifado));
    kovar::db::Param &base = m_query->paramByName(QStringLiteral("p_data_base"));
    // A valid date-time is cut to midnight of its day, so 14:35 on a given day becomes 00:00 of
    // that day; an invalid one is passed as a typed null.
    if (p_data_base.isValid())
        base.setAsDateTime(QDateTime(p_data_base.date(), QTime(0, 0)));
    else
        base.setNull(kovar::db::DataType::DateTime);
    m_query->paramByName(QStringLiteral("p_ano_solicitacao")).setAsInteger(qint64(p_ano_solicitacao));
    m_query->paramByName(QStringLiteral("p_numero_solicitacao")).setAsInteger(qint64(p_numero_solicitacao));
    m_query->open();
}

void TF_SolicitacoesPendentes::Q_SolicitacoesPendentesAfterOpen()
{
    m_query->fieldByName(QStringLiteral("quantidade"))->setDisplayFormat(QStringLiteral("###,##0.00"));
}

} // namespace kovar::purchasing
