#pragma once

#include <purchasing/records/lotbrowsercompanions.h>
#include <purchasing/closing/lotclosingstate.h>
#include <purchasing/requestrules/requestsaverules.h>
#include <purchasing/records/tmodooperacao.h>

#include <framework/tf_detailgrid5.h>

#include <QColor>
#include <QVariant>

#include <memory>

class QFrame;
class QGroupBox;
class QLabel;
class QWidget;

namespace kovar::db {
class DataSource;
class Query;
class UpdateSql;
} // namespace kovar::db
namespace kovar::ui {
class DbCheckBox;
class DbDateEdit;
class DbEdit;
class DbMemo;
class DbRadioGroup;
class DbText;
class FlatButton;
class Grid;
class GridColumn;
} // namespace kovar::ui

namespace kovar::purchasing {

struct LookupVerdict;
class StoredLotHeader;

// The request lot detail screen: the header of one lot of the lot browser's list (its MainTable),
// the purchase requests of the lot coloured by situation, and the commands that add, change and
// delete them through the single request editor. A closed lot is shown read-only.
//
// What the request save rules and the closing build on: lot() (the browser's list query on the
// lot), Q_SolicitacaoCompra() with UPD_SolicitacaoCompra(), cxGridSolicitacao(), the editor of the
// current showing (F_Detalhe_Solicitacao_Compra_Usuario()), Grava() and applyClosingState().
class TF_SolicitacaoCompraLoteDetalhe : public kovar::framework::TF_DetailGrid5, public LotDetailScreen
{
    Q_OBJECT

public:
    explicit TF_SolicitacaoCompraLoteDetalhe(QWidget *parent = nullptr);
    ~TF_SolicitacaoCompraLoteDetalhe() override;

    // The lot browser's side (the screen is modal; each call returns when it closes).
    void setUtilizaBaixa(int value) override;
    void NovoRegistro(kovar::db::Query &MTable) override;
    void AlteraRegistro(kovar::db::Query &MTable) override;
    void ExcluiRegistro(kovar::db::Query &MTable, bool Pergunta) override;

    // tmVisualizacao, set before showing, makes the screen a viewer.
    void setModoOperacao(tModoOperacao pModo) { m_modoOperacao = pModo; }
    tModoOperacao modoOperacao() const { return m_modoOperacao; }
    int utilizaBaixa() const { return m_utilizaBaixa; }

    // The lot being edited: the lot browser's list query on the lot.
    kovar::db::Query *lot() const;
    // The single request editor of the current showing (nullptr while hidden, or when no editor
    // is registered).
    SingleRequestEditor *F_Detalhe_Solicitacao_Compra_Usuario() const { return m_editor.get(); }

    // Components.
    QFrame *pnlCabecalho() const { return m_pnlCabecalho; }
    kovar::db::DataSource *dsMainTable() const { return m_dsMainTable; }
    kovar::ui::DbText *txtLote() const { return m_txtLote; }
    kovar::ui::DbText *txtEmpresa() const { return m_txtEmpresa; }
    kovar::ui::DbDateEdit *edtData() const { return m_edtData; }
    kovar::ui::DbEdit *edtDescricao() const { return m_edtDescricao; }
    kovar::ui::DbRadioGroup *rdgTipoSolicitacao() const { return m_rdgTipoSolicitacao; }
    kovar::ui::DbEdit *dbedtAlmoxarifado() const { return m_dbedtAlmoxarifado; }
    kovar::ui::FlatButton *btnPesqAlmoxarifado() const { return m_btnPesqAlmoxarifado; }
    kovar::ui::DbText *lblDescAlmoxarifado() const { return m_lblDescAlmoxarifado; }
    kovar::ui::DbEdit *dbedtSolicitante() const { return m_dbedtSolicitante; }
    kovar::ui::FlatButton *btnPesquisaSolicitante() const { return m_btnPesquisaSolicitante; }
    kovar::ui::DbText *cxdblblNome_solicitante() const { return m_cxdblblNomeSolicitante; }
    kovar::ui::DbEdit *dbedtOrdemSErvico() const { return m_dbedtOrdemSErvico; }
    kovar::ui::FlatButton *btnPesquisaOrdemServico() const { return m_btnPesquisaOrdemServico; }
    kovar::ui::DbCheckBox *dbchkPrioridadeCompra() const { return m_dbchkPrioridadeCompra; }
    kovar::ui::DbMemo *dbmmUsoInterno() const { return m_dbmmUsoInterno; }
    QGroupBox *gbSituacao() const { return m_gbSituacao; }
    kovar::ui::FlatButton *btnFecharReabrir() const { return m_btnFecharReabrir; }
    kovar::ui::Grid *cxGridSolicitacao() const { return m_cxGridSolicitacao; }
    kovar::ui::GridColumn *column(const QString &fieldName) const;
    kovar::ui::FlatButton *btnAdicionarSolicitacao() const { return m_btnAdicionarSolicitacao; }
    kovar::ui::FlatButton *btnModificaSolicitacao() const { return m_btnModificaSolicitacao; }
    kovar::ui::FlatButton *btnExcluiSolicitacao() const { return m_btnExcluiSolicitacao; }
    QLabel *lblBaixadas() const { return m_lblBaixadas; }
    kovar::db::Query *Q_SolicitacaoCompra() const { return m_qSolicitacaoCompra; }
    kovar::db::UpdateSql *UPD_SolicitacaoCompra() const { return m_updSolicitacaoCompra; }
    kovar::db::DataSource *DS_SolicitacaoCompra() const { return m_dsSolicitacaoCompra; }

    // Enables the header and the request commands for the lot's closing state and how the lot is
    // held, and captions the close/reopen button. Run at every showing and after a close or reopen.
    void applyClosingState();

    // Sets vResultado to true when the material is blocked.
    void Material_Bloqueado(double codigo_material, bool &vResultado) const;

    // Handlers.
    void Q_SolicitacaoCompraAfterOpen();
    // The request query's save rules: the defaults of a new request, and the checks and
    // completions of every post (a refusal is shown by the editor and cancels the post silently).
    void Q_SolicitacaoCompraAfterInsert();
    void Q_SolicitacaoCompraBeforePost();
    void btnAdicionarSolicitacaoClick();
    void btnModificaSolicitacaoClick();
    void btnExcluiSolicitacaoClick();
    // Closes or reopens the lot (see LotClosingAction).
    void btnFecharReabrirClick();
    void btnPesqAlmoxarifadoClick();
    void btnPesquisaSolicitanteClick();
    void btnPesquisaOrdemServicoClick();
    void dbedtAlmoxarifadoExit();
    void dbedtSolicitanteExit();
    void dbedtOrdemSErvicoExit();
    // The text colour of a request row (invalid while a request is being edited: default drawing).
    QColor cxGridSolicitacaoDBTableView1CustomDrawCell(int row) const;

    void B_NovoClick(QObject *sender) override;
    void B_GravaClick() override;
    bool FormKeyPress(QWidget *focused, QKeyEvent *event) override;

    static QString semSolicitacoesMessage();

protected:
    void FormShow(QObject *sender) override;
    bool FormClose() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildHeader();
    void buildSituationBox();
    void buildRequestArea();
    void buildGrid();
    void buildLegend(QWidget *parent);
    void buildQueries();
    kovar::ui::FlatButton *addSearchButton(const QString &name, const QString &hint, QWidget *parent);
    kovar::ui::DbEdit *addCodeEdit(const QString &name, const QString &field, QWidget *parent);

    bool viewer() const { return m_modoOperacao == tModoOperacao::tmVisualizacao; }
    LotClosingVerdict closingVerdict() const;
    // The mode the request editor opens a stored request in: this screen's own, or view only for
    // the requests of a closed lot.
    tModoOperacao requestMode() const;
    void applyViewerMode();
    void enableRequestCommands(bool add, bool modify, bool remove);
    void openRequests();
    void reopenRequestsKeepingRow();
    void saveLotBeforeRequest();
    // The refusal of a request whose lot another session changed (or closed) since this screen
    // read it; the lot is then read again and the request takes its header.
    std::optional<SaveRefusal> lotChangedSinceRead();
    void readLotAgain(const StoredLotHeader &stored);
    void applyLookup(const LookupVerdict &verdict, const QString &descriptionField, QWidget *edit);
    void writeSearchResult(const QString &field, const QVariant &value);
    QVariant lotCompany() const;
    QVariant search(const QString &sql, const QVariantMap &params);
    void setLotField(const QString &name, const QVariant &value);

    tModoOperacao m_modoOperacao = tModoOperacao::tmInsertUpdate;
    int m_utilizaBaixa = 0;
    std::unique_ptr<SingleRequestEditor> m_editor;
    RequestSaveRules m_saveRules;

    QFrame *m_pnlCabecalho = nullptr;
    kovar::db::DataSource *m_dsMainTable = nullptr;
    kovar::ui::DbText *m_txtLote = nullptr;
    kovar::ui::DbText *m_txtEmpresa = nullptr;
    kovar::ui::DbDateEdit *m_edtData = nullptr;
    kovar::ui::DbEdit *m_edtDescricao = nullptr;
    kovar::ui::DbRadioGroup *m_rdgTipoSolicitacao = nullptr;
    kovar::ui::DbEdit *m_dbedtAlmoxarifado = nullptr;
    kovar::ui::FlatButton *m_btnPesqAlmoxarifado = nullptr;
    kovar::ui::DbText *m_lblDescAlmoxarifado = nullptr;
    kovar::ui::DbEdit *m_dbedtSolicitante = nullptr;
    kovar::ui::FlatButton *m_btnPesquisaSolicitante = nullptr;
    kovar::ui::DbText *m_cxdblblNomeSolicitante = nullptr;
    kovar::ui::DbEdit *m_dbedtOrdemSErvico = nullptr;
    kovar::ui::FlatButton *m_btnPesquisaOrdemServico = nullptr;
    kovar::ui::DbCheckBox *m_dbchkPrioridadeCompra = nullptr;
    kovar::ui::DbMemo *m_dbmmUsoInterno = nullptr;
    QGroupBox *m_gbSituacao = nullptr;
    kovar::ui::FlatButton *m_btnFecharReabrir = nullptr;
    kovar::ui::Grid *m_cxGridSolicitacao = nullptr;
    kovar::ui::FlatButton *m_btnAdicionarSolicitacao = nullptr;
    kovar::ui::FlatButton *m_btnModificaSolicitacao = nullptr;
    kovar::ui::FlatButton *m_btnExcluiSolicitacao = nullptr;
    QLabel *m_lblBaixadas = nullptr;
    kovar::db::Query *m_qSolicitacaoCompra = nullptr;
    kovar::db::UpdateSql *m_updSolicitacaoCompra = nullptr;
    kovar::db::DataSource *m_dsSolicitacaoCompra = nullptr;
};

} // namespace kovar::purchasing
