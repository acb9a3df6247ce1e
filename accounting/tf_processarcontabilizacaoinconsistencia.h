#pragma once

#include <framework/tf_single_form5.h>

#include <QString>

namespace kovar::db {
class DataSource;
class Query;
} // namespace kovar::db
namespace kovar::ui {
class FlatButton;
class Grid;
} // namespace kovar::ui

namespace kovar::accounting {

class RelatorioInconsistencia;

// The accounting inconsistencies that the server recorded for the failed posting of a document:
// listed in a grid with their count, and printed on request. The error window opens it (see
// InconsistencyScreenLauncher); it has no menu entry.
class TF_ProcessarContabilizacaoInconsistencia : public kovar::framework::TF_Single_Form5
{
    Q_OBJECT

public:
    explicit TF_ProcessarContabilizacaoInconsistencia(QWidget *parent = nullptr);
    ~TF_ProcessarContabilizacaoInconsistencia() override;

    kovar::ui::FlatButton *B_Imprime() const { return m_bImprime; }
    kovar::ui::Grid *cxGrid1() const { return m_grid; }
    kovar::db::Query *Q_Inconsistencia() const { return m_query; }
    kovar::db::DataSource *DS_Inconsistencia() const { return m_dataSource; }

    // The company and period lines of the printed report.
    QString sEmpresaContabil;
    QString sPeriodoContabil;

    void B_ImprimeClick();
    // Fills the report's company and period lines.
    void RelatorioBeforePrint(RelatorioInconsistencia &report) const;
    // Writes the printed report into a PDF file (what printing does on a machine without printer).
    void writeReport(const QString &fileName);

protected:
    void FormCreate() override;

private:
    void buildQuery();
    void buildGrid();
    void prepare(RelatorioInconsistencia &report);

    kovar::ui::FlatButton *m_bImprime = nullptr;
    kovar::ui::Grid *m_grid = nullptr;
    kovar::db::Query *m_query = nullptr;
    kovar::db::DataSource *m_dataSource = nullptr;
};

} // namespace kovar::accounting
