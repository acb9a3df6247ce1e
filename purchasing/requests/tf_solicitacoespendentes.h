#pragma once

#include <framework/tf_consult_form5.h>

#include <QDateTime>

namespace kovar::db {
class DataSource;
class Query;
} // namespace kovar::db
namespace kovar::ui {
class Grid;
}

namespace kovar::purchasing {

// The other purchase requests of a material that still wait to be bought, with the quantity each
// still waits for, shown read-only from the request editor so nothing is bought twice.
class TF_SolicitacoesPendentes : public kovar::framework::TF_Consult_Form5
{
    Q_OBJECT

public:
    explicit TF_SolicitacoesPendentes(QWidget *parent = nullptr);

    // Lists the pending requests of the material in the company and warehouse (0: any) dated up to
    // the base day; without the write-off switch the request given by year and number is left out.
    void atualiza_Grid(double p_codigo_material, double p_codigo_empresa, double p_codigo_almoxarifado,
                       const QDateTime &p_data_base, double p_ano_solicitacao, double p_numero_solicitacao);

    kovar::db::Query *Q_SolicitacoesPendentes() const { return m_query; }
    kovar::ui::Grid *cxGrid1() const { return m_grid; }

private:
    void Q_SolicitacoesPendentesAfterOpen();

    kovar::db::Query *m_query = nullptr;
    kovar::db::DataSource *m_ds = nullptr;
    kovar::ui::Grid *m_grid = nullptr;
};

} // namespace kovar::purchasing
