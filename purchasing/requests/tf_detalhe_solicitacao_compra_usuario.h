#pragma once

#include "editedrequest.h"
#include <purchasing/requestrules/accountrules.h>
#include <purchasing/records/lotbrowsercompanions.h>
#include <purchasing/requestrules/requesteditorstate.h>
#include <purchasing/records/tmodooperacao.h>

#include <framework/tf_detailgrid2.h>

#include <QVariant>

class QGroupBox;
class QLabel;
class QTabWidget;
class QToolButton;

namespace kovar::db {
class DataSource;
class Query;
} // namespace kovar::db
namespace kovar::ui {
class DbCheckBox;
class DbDateEdit;
class DbEdit;
class DbMemo;
class DbRadioGroup;
class DbText;
class LineEdit;
} // namespace kovar::ui

namespace kovar::purchasing {

class RequestAttachmentsPage;
class RequestLookupButtons;
class RequestStockPanel;

// The modal editor of one purchase request, a row of its caller's request query: the lot detail
// screen's requests of a lot, or the lot browser's loose request. It looks codes up as they are
// typed, checks material, account and cost object through the purchasing rules, shows the
// material's stock figures, keeps the request's attachments and saves through the caller's query
// (whose own save rules read this editor through RequestEditorState). The stock panel, the
// attachments page and the search buttons are parts of their own, which it places and wires.
class TF_Detalhe_Solicitacao_Compra_Usuario : public kovar::framework::TF_DetailGrid2,
                                               public SingleRequestEditor,
                                               public RequestEditorState,
                                               private EditedRequest
{
    Q_OBJECT

public:
    explicit TF_Detalhe_Solicitacao_Compra_Usuario(QWidget *parent = nullptr);
    ~TF_Detalhe_Solicitacao_Compra_Usuario() override;

    // SingleRequestEditor
    void setOrigem(const QString &origem) override { vOrigem = origem; }
    void setModoOperacao(tModoOperacao pModo) override { _modoOperacao = pModo; }
    void NovoRegistro(kovar::db::Query &request) override;
    void AlteraRegistro(kovar::db::Query &request) override;
    void ExcluiRegistro(kovar::db::Query &request) override;
    RequestEditorState &editorState() override { return *this; }

    // RequestEditorState
    int utilizaBaixaSolicitCompra() const override { return Utiliza_Baixa_Solicit_Compra; }
    int planoContasUnificado() const override { return plano_contas_unificado; }
    bool classificacaoConsumoVisible() const override;
    QString accountText() const override;
    QString requesterText() const override;
    QDate deliveryDate() const override;
    QString deliveryDateText() const override;
    AccountClassification verificaContaContabil(const QVariant &codigoEmpenho) override;
    std::optional<SaveRefusal> checkAccountField() override;
    void presentRefusal(const SaveRefusal &refusal) override;

    // Opens the editor on a new request of `MTable` prefilled with these values.
    void CriaSolicitacao(kovar::db::Query &MTable, double CodigoMaterial, double Quantidade, double CodigoObjetoCusto,
                         double CodigoSolicitante);
    // The account's cost-object rules, loaded into Q_ContaContabil and applied to the request.
    void verifica_conta_contabil(double codigo_empenho);
    const AccountRules::Result &Q_ContaContabil() const { return m_contaContabil; }

    tModoOperacao modoOperacao() const { return _modoOperacao; }
    QString origem() const { return vOrigem; }

    // The stock panel for a material (0: none).
    void MostraEstoque(double codigoMaterial);

    // Handlers (exit handlers refuse with a message box and Abort).
    void ZuzoveDBRadioGroup1Click();
    void DBEdit1Exit(QObject *sender);
    void DBEdit13Exit(QObject *sender);
    void DBEdit11Exit(QObject *sender);
    void edtOrdemServicoExit(QObject *sender);
    void DBEdit2Exit(QObject *sender);
    void DBEdit14Exit(QObject *sender);
    void DBEdit12Exit(QObject *sender);
    void b_EmpresaClick();
    void B_AlmoxarifadoClick();
    void b_usuarioClick();
    void btnOrdemServicoClick();
    void SpeedButton6Click();
    void SpeedButton5Click();
    void SpeedButton4Click();
    void B_SolicitacoesPendentesClick();
    void B_AdicionaAnexoClick();
    void B_ExcluiAnexoClick();
    void B_VisualizaAnexoClick();
    void B_NovoClick(QObject *sender) override;
    void B_GravaClick() override;
    // Checks the quantity between the exit check and the post (see QuantityCheck).
    void Grava() override;

    kovar::db::Query *Q_Anexos() const;

protected:
    void FormShow(QObject *sender) override;
    bool FormClose() override;
    bool FormKeyPress(QWidget *focused, QKeyEvent *event) override;

private:
    void buildHeader(QWidget *area);
    void buildGeral(QWidget *page);
    void buildClassificacao(QWidget *page);
    void buildTabOrder();
    void connectHandlers();

    void setUp();
    void setUpStoredRequest();
    void setUpLotRequest();
    void applyViewMode();
    void VerificaPermissaoEmpenho();
    void VerificaTipoMaterial();
    void applyAccountingLayout(bool setCaption);
    void applyServiceOrderByType();

    // The exits that report instead of showing, for the save rules and for one another.
    std::optional<SaveRefusal> accountExit();
    std::optional<SaveRefusal> costObjectExit();
    void applyAccountRules(const AccountRules::Result &result);
    void applyLeadTime(qint64 material);
    void proposeGroupAccount();

    // Shows the refusal, moves the focus and aborts.
    [[noreturn]] void refuse(const SaveRefusal &refusal);
    void refuseIf(const std::optional<SaveRefusal> &refusal);
    QWidget *fieldWidget(RequestEditorField field) const;
    // Runs an edit's exit handler, when it still has one.
    void runExit(kovar::ui::LineEdit *edit);
    void ensureEditing();
    bool inserting() const;
    bool editingRecord() const;

    // EditedRequest, for the parts.
    void setField(const QString &name, const QVariant &value) override;
    QVariant fieldValue(const QString &name) const override;
    int tipoValue() const override;
    void saveIfEditing() override;

    // Fields of the class.
    tModoOperacao _modoOperacao = tModoOperacao::tmInsertUpdate;
    QString vOrigem = QStringLiteral("P");
    int plano_contas_unificado = 0;
    int Utiliza_Baixa_Solicit_Compra = 0;
    int m_utilizaReplicacaoDados = 0;
    int m_dataSolicitacaoCompra = 1;
    bool m_viewModeApplied = false;
    AccountRules::Result m_contaContabil;

    kovar::db::DataSource *m_ds = nullptr;
    RequestLookupButtons *m_lookups = nullptr;
    RequestStockPanel *m_stockPanel = nullptr;
    RequestAttachmentsPage *m_attachments = nullptr;

    QWidget *m_panel1 = nullptr;
    QTabWidget *m_pageControl1 = nullptr;
    QGroupBox *m_groupBox1 = nullptr;
    kovar::ui::DbRadioGroup *m_radio = nullptr;
    kovar::ui::DbEdit *m_dbEdit1 = nullptr, *m_dbEdit8 = nullptr, *m_dbEdit7 = nullptr, *m_dbEdit13 = nullptr,
                      *m_dbEdit2 = nullptr, *m_dbEdit5 = nullptr, *m_dbEdit3 = nullptr, *m_dbEdit11 = nullptr,
                      *m_edtOrdemServico = nullptr, *m_dbEdit14 = nullptr, *m_dbEdit12 = nullptr;
    kovar::ui::DbDateEdit *m_data1 = nullptr, *m_data2 = nullptr;
    kovar::ui::DbCheckBox *m_dbCheckBox1 = nullptr;
    kovar::ui::DbMemo *m_dbMemo1 = nullptr, *m_dbMemo2 = nullptr;
    QToolButton *m_bEmpresa = nullptr, *m_bAlmoxarifado = nullptr, *m_speedButton6 = nullptr, *m_bUsuario = nullptr,
                *m_btnOrdemServico = nullptr, *m_speedButton5 = nullptr, *m_speedButton4 = nullptr;
    QLabel *m_label15 = nullptr, *m_txtOrdemServico = nullptr;
};

} // namespace kovar::purchasing
