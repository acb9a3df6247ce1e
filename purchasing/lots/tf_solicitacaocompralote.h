#pragma once

#include <framework/tf_entrygrid5.h>

#include <QColor>
#include <QVariant>

#include <memory>

class QCheckBox;
class QFrame;
class QLabel;

namespace kovar::db {
class DataSource;
class Query;
class UpdateSql;
} // namespace kovar::db
namespace kovar::ui {
class DateEdit;
class DbLookupCombo;
class Grid;
class GridColumn;
class TranslationTable;
} // namespace kovar::ui

namespace kovar::purchasing {

class LotDetailScreen;

// The request lot browser: the lots and loose purchase requests of one company and period that
// the session user may see, filtered by situation, each lot with its requests counted by
// situation and every row coloured by its situation. New, change and delete go through the lot
// detail screen and the single request editor (see LotBrowserCompanions).
class TF_SolicitacaoCompraLote : public kovar::framework::TF_EntryGrid5
{
    Q_OBJECT

public:
    explicit TF_SolicitacaoCompraLote(QWidget *parent = nullptr);
    ~TF_SolicitacaoCompraLote() override;

    // Components.
    QFrame *PnlParametros() const { return m_pnlParametros; }
    kovar::ui::DbLookupCombo *DBComboBoxEmpresa() const { return m_dbComboBoxEmpresa; }
    kovar::ui::DateEdit *edtDataInicial() const { return m_edtDataInicial; }
    kovar::ui::DateEdit *edtDataFinal() const { return m_edtDataFinal; }
    QCheckBox *chkAguardaAprovacao() const { return m_chkAguardaAprovacao; }
    QCheckBox *chkAprovadas() const { return m_chkAprovadas; }
    QCheckBox *chkNaoAprovadas() const { return m_chkNaoAprovadas; }
    QCheckBox *chkEmCompras() const { return m_chkEmCompras; }
    QCheckBox *chkCompradas() const { return m_chkCompradas; }
    QCheckBox *chkIncompletas() const { return m_chkIncompletas; }
    kovar::ui::Grid *cxGridPrincipal() const { return m_cxGridPrincipal; }
    kovar::ui::GridColumn *column(const QString &suffix) const;
    kovar::db::Query *Q_Empresa() const { return m_qEmpresa; }
    kovar::db::Query *Q_SolicitacaoRelacionada() const { return m_qSolicitacaoRelacionada; }
    kovar::db::Query *Q_SolicitacaoCompraPadrao() const { return m_qSolicitacaoCompraPadrao; }
    kovar::db::UpdateSql *UPD_SolicitacaoCompraPadrao() const { return m_updSolicitacaoCompraPadrao; }
    kovar::ui::TranslationTable *siLang_F_SolicitacaoCompraLote() const { return m_siLang; }
    LotDetailScreen *F_SolicitacaoCompraLoteDetalhe() const { return m_loteDetalhe.get(); }

    // The write-off switch, read when the screen shows.
    QVariant utiliza_baixa;

    // Handlers.
    void B_NovoClick() override;
    void B_AlteraClick() override;
    void B_ExcluiClick() override;
    void B_LocalizaClick() override;
    void DBComboBoxEmpresaCloseUp();
    void edtDataInicialExit();
    void edtDataFinalExit();
    void cxGridPrincipalDBBandedTableView1CellDblClick();
    // The text colour of a grid row (invalid while MainTable is being edited: default drawing).
    QColor cxGridPrincipalDBBandedTableView1CustomDrawCell(int row) const;
    void MainTableAfterInsert();
    void MainTableBeforePost();

    static QString descricaoObrigatoriaMessage();

protected:
    void FormShow() override;
    void MainTableAfterOpen() override;
    void MainTableAfterPost() override;
    void MainTableAfterDelete() override;

private:
    void buildParameterPanel();
    void buildGrid();
    void buildQueries();
    void buildTranslations();
    void applyGridTranslations(int language);
    QCheckBox *addSituationBox(const QString &name, const QString &caption, const QColor &color, bool checked);
    void setSituationParams();
    int utilizaBaixa() const;
    QVariant empresaSelecionada() const;
    void refillEmptyDate(kovar::ui::DateEdit *edit);
    // The new, change and delete commands need the companion screens.
    void enableCompanionCommands();
    void openSolicitacaoCompraPadrao();
    void changeOrDelete(bool deleting);
    void lockLotRow();
    void recountLot();
    void rewriteLotHeaderOnRequests();

    QFrame *m_pnlParametros = nullptr;
    QLabel *m_lblEmpresa = nullptr;
    QLabel *m_lblPeriodo = nullptr;
    QLabel *m_lblSituacao = nullptr;
    kovar::ui::DbLookupCombo *m_dbComboBoxEmpresa = nullptr;
    kovar::ui::DateEdit *m_edtDataInicial = nullptr;
    kovar::ui::DateEdit *m_edtDataFinal = nullptr;
    QCheckBox *m_chkAguardaAprovacao = nullptr;
    QCheckBox *m_chkAprovadas = nullptr;
    QCheckBox *m_chkNaoAprovadas = nullptr;
    QCheckBox *m_chkEmCompras = nullptr;
    QCheckBox *m_chkCompradas = nullptr;
    QCheckBox *m_chkIncompletas = nullptr;
    kovar::ui::Grid *m_cxGridPrincipal = nullptr;
    kovar::db::Query *m_qEmpresa = nullptr;
    kovar::db::DataSource *m_dsEmpresa = nullptr;
    kovar::db::Query *m_qSolicitacaoRelacionada = nullptr;
    kovar::db::Query *m_qSolicitacaoCompraPadrao = nullptr;
    kovar::db::UpdateSql *m_updSolicitacaoCompraPadrao = nullptr;
    kovar::ui::TranslationTable *m_siLang = nullptr;
    std::unique_ptr<LotDetailScreen> m_loteDetalhe;
};

} // namespace kovar::purchasing
