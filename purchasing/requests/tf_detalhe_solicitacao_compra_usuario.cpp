/*
 * Edits one purchase-request line in a modal window built on the detail-grid template. The window
 * has a header with type, company, number and date; a general page with the code edits, stock
 * panel and consumption classification; and an attachments page. Each code edit's exit handler
 * looks up a description through RequestLookups, MaterialCheck, AccountCheck or CostObjectCheck
 * and writes it into MainTable with setField. A refused code stops the handler by throwing Abort
 * through refuse. FormShow runs setUp, which reads the configuration and opens or locks controls
 * for new, stored, approved and lot requests, and then applies view mode.
 */
#include "tf_detalhe_solicitacao_compra_usuario.h"

#include <purchasing/requestrules/accountcheck.h>
#include <purchasing/requestrules/costobjectcheck.h>
#include <purchasing/requestrules/editorconfiguration.h>
#include <purchasing/requestrules/materialcheck.h>
#include <purchasing/requestrules/quantitycheck.h>
#include <purchasing/requestrules/serviceorderbytype.h>
#include <purchasing/records/requestcodes.h>
#include "requestattachmentspage.h"
#include "requestlookupbuttons.h"
#include "requestlookups.h"
#include "requeststockpanel.h"

#include <framework/detailoperations.h>
#include <platform/db/datasource.h>
#include <platform/db/field.h>
#include <platform/db/query.h>
#include <platform/ui/abort.h>
#include <platform/ui/dbcheckbox.h>
#include <platform/ui/dbdateedit.h>
#include <platform/ui/dbedit.h>
#include <platform/ui/dbmemo.h>
#include <platform/ui/dbradiogroup.h>
#include <platform/ui/dbtext.h>
#include <platform/ui/exceptionguard.h>
#include <platform/ui/flatbutton.h>
#include <platform/ui/messageservice.h>
#include <session/helperroutines.h>

#include <QAction>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>

namespace kovar::purchasing {

namespace {

// Edit backgrounds: white for open edits, menu grey for fixed ones, button-face grey for read-only
// ones, and silver for a request date that cannot be typed.
const QColor WindowColour(Qt::white);
const QColor MenuColour(0xF0, 0xF0, 0xF0);
const QColor ButtonFaceColour(0xF0, 0xF0, 0xF0);
const QColor SilverColour(0xC0, 0xC0, 0xC0);
// With the unified chart of accounts the form is DesignHeight tall, less the classification
// group's height when that group is hidden; otherwise it is ClassicHeight.
constexpr int DesignHeight = 685;
constexpr int ClassicHeight = 660;

void setColour(QWidget *w, const QColor &colour)
{
    QPalette palette = w->palette();
    palette.setColor(QPalette::Base, colour);
    // Only the Base role changes, which is the text area's background; the text colour stays as it
    // was.
    w->setPalette(palette);
}

QLabel *label(QWidget *parent, const QString &name, const QString &text, int x, int y, int w = 90)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(name);
    l->setGeometry(x, y, w, 16);
    return l;
}

kovar::ui::DbEdit *dbEdit(QWidget *parent, kovar::db::DataSource *ds, const QString &name, const QString &field,
                          int x, int y, int w, bool digits)
{
    auto *e = new kovar::ui::DbEdit(parent);
    e->setObjectName(name);
    e->setDataSource(ds);
    e->setDataField(field);
    e->setDigitsOnly(digits);
    e->setGeometry(x, y, w, 21);
    return e;
}

kovar::ui::DbText *dbText(QWidget *parent, kovar::db::DataSource *ds, const QString &name, const QString &field, int x,
                          int y, int w)
{
    auto *t = new kovar::ui::DbText(parent);
    t->setObjectName(name);
    t->setDataSource(ds);
    t->setDataField(field);
    t->setGeometry(x, y, w, 21);
    return t;
}

bool nullOrZero(const QVariant &v)
{
    return v.isNull() || v.toString().trimmed().isEmpty() || v.toDouble() == 0;
}

} // namespace

TF_Detalhe_Solicitacao_Compra_Usuario::TF_Detalhe_Solicitacao_Compra_Usuario(QWidget *parent)
    : TF_DetailGrid2(parent)
{
    setObjectName(QStringLiteral("F_Detalhe_Solicitacao_Compra_Usuario"));
    setWindowTitle(QStringLiteral("Detalhe Solicitação de Compra"));

    m_ds = new kovar::db::DataSource(this);
    m_ds->setObjectName(QStringLiteral("dsSolicitacaoCompra"));
    // The window serves as both the edited request and the editor state for the buttons. The
    // buttons must exist before the build steps, because those call place on them.
    m_lookups = new RequestLookupButtons(*this, *this, this);

    QWidget *area = clientArea();
    buildHeader(area);
    m_pageControl1 = new QTabWidget(area);
    m_pageControl1->setObjectName(QStringLiteral("PageControl1"));
    auto *geral = new QWidget;
    geral->setObjectName(QStringLiteral("TabSheet1"));
    m_pageControl1->addTab(geral, QStringLiteral("Geral"));
    // PageControl1 goes into the client area's layout below Panel1, which buildHeader added first.
    area->layout()->addWidget(m_pageControl1);
    buildGeral(geral);
    // Built after the general page, so Anexos is the second tab.
    m_attachments = new RequestAttachmentsPage(*this, PopupMenu2(), m_pageControl1);
    m_pageControl1->addTab(m_attachments, QStringLiteral("Anexos"));
    buildTabOrder();
    connectHandlers();

    // A starting size only; applyAccountingLayout in setUp sets the height again on every showing.
    resize(791, ClassicHeight);
}

TF_Detalhe_Solicitacao_Compra_Usuario::~TF_Detalhe_Solicitacao_Compra_Usuario() = default;

void TF_Detalhe_Solicitacao_Compra_Usuario::buildHeader(QWidget *area)
{
    m_panel1 = new QWidget(area);
    m_panel1->setObjectName(QStringLiteral("Panel1"));
    m_panel1->setFixedHeight(64);
    area->layout()->addWidget(m_panel1);

    m_radio = new kovar::ui::DbRadioGroup(QStringLiteral("Tipo Solicitação"), m_panel1);
    m_radio->setObjectName(QStringLiteral("ZuzoveDBRadioGroup1"));
    m_radio->setItems({QStringLiteral("Estoque"), QStringLiteral("Aplicação Direta")});
    m_radio->setValues({QStringLiteral("1"), QStringLiteral("2")});
    m_radio->setColumns(2);
    m_radio->setTabStop(false);
    m_radio->setDataSource(m_ds);
    m_radio->setDataField(QStringLiteral("TIPO"));
    m_radio->setGeometry(8, 4, 230, 52);

    label(m_panel1, QStringLiteral("lblEmpresa"), QStringLiteral("Empresa"), 248, 6);
    m_dbEdit1 = dbEdit(m_panel1, m_ds, QStringLiteral("DBEdit1"), QStringLiteral("CODIGO_EMPRESA"), 248, 24, 50, true);
    m_bEmpresa = m_lookups->place(RequestLookupButtons::Empresa, m_panel1, QStringLiteral("b_Empresa"), 300, 24, m_dbEdit1);
    dbText(m_panel1, m_ds, QStringLiteral("DBTxtEmpresa"), QStringLiteral("RAZAO_SOCIAL"), 326, 24, 230);

    label(m_panel1, QStringLiteral("lblSolicitacao"), QStringLiteral("Solicitação"), 566, 6);
    m_dbEdit8 = dbEdit(m_panel1, m_ds, QStringLiteral("DBEdit8"), QStringLiteral("ANO_SOLICITACAO"), 566, 24, 42, true);
    m_dbEdit7 = dbEdit(m_panel1, m_ds, QStringLiteral("DBEdit7"), QStringLiteral("NUMERO_SOLICITACAO"), 610, 24, 66, true);

    label(m_panel1, QStringLiteral("lblData"), QStringLiteral("Data"), 684, 6);
    m_data1 = new kovar::ui::DbDateEdit(m_panel1);
    m_data1->setObjectName(QStringLiteral("ZuzoveDBDateTimeEdit1"));
    m_data1->setDataSource(m_ds);
    m_data1->setDataField(QStringLiteral("DATA"));
    m_data1->setGeometry(684, 24, 98, 21);
}

void TF_Detalhe_Solicitacao_Compra_Usuario::buildGeral(QWidget *page)
{
    label(page, QStringLiteral("lblAlmoxarifado"), QStringLiteral("Almoxarifado"), 8, 10);
    m_dbEdit13 = dbEdit(page, m_ds, QStringLiteral("DBEdit13"), QStringLiteral("CODIGO_ALMOXARIFADO"), 100, 8, 60, true);
    m_bAlmoxarifado = m_lookups->place(RequestLookupButtons::Almoxarifado, page, QStringLiteral("B_Almoxarifado"), 162, 8,
                                       m_dbEdit13);
    dbText(page, m_ds, QStringLiteral("DBTxtAlmoxarifado"), QStringLiteral("NOME_ALMOXARIFADO"), 190, 8, 380);

    label(page, QStringLiteral("lblMaterial"), QStringLiteral("Material"), 8, 36);
    m_dbEdit2 = dbEdit(page, m_ds, QStringLiteral("DBEdit2"), QStringLiteral("CODIGO_MATERIAL"), 100, 34, 60, true);
    m_speedButton6 = m_lookups->place(RequestLookupButtons::Material, page, QStringLiteral("SpeedButton6"), 162, 34, m_dbEdit2);
    dbText(page, m_ds, QStringLiteral("DBTxtMaterial"), QStringLiteral("MATERIAL"), 190, 34, 580);
    label(page, QStringLiteral("lblFamilia"), QStringLiteral("Família"), 100, 58, 50);
    dbText(page, m_ds, QStringLiteral("DBText2"), QStringLiteral("FAMILIA"), 150, 56, 250);
    label(page, QStringLiteral("lblGrupo"), QStringLiteral("Grupo"), 410, 58, 40);
    dbText(page, m_ds, QStringLiteral("DBText3"), QStringLiteral("GRUPO"), 450, 56, 320);

    label(page, QStringLiteral("lblMarca"), QStringLiteral("Marca"), 8, 84);
    m_dbEdit5 = dbEdit(page, m_ds, QStringLiteral("DBEdit5"), QStringLiteral("MARCA"), 100, 82, 200, false);
    label(page, QStringLiteral("lblQtde"), QStringLiteral("Qtde"), 312, 84, 40);
    m_dbEdit3 = dbEdit(page, m_ds, QStringLiteral("DBEdit3"), QStringLiteral("QUANTIDADE"), 352, 82, 90, false);
    dbText(page, m_ds, QStringLiteral("DBTxtQuantidade"), QStringLiteral("UNIDADE_MEDIDA"), 446, 82, 110);
    label(page, QStringLiteral("lblPrevEntrega"), QStringLiteral("Prev. Entrega"), 566, 84, 80);
    m_data2 = new kovar::ui::DbDateEdit(page);
    m_data2->setObjectName(QStringLiteral("ZuzoveDBDateTimeEdit2"));
    m_data2->setDataSource(m_ds);
    m_data2->setDataField(QStringLiteral("PREVISAO_ENTREGA"));
    m_data2->setGeometry(650, 82, 110, 21);

    label(page, QStringLiteral("lblSolicitante"), QStringLiteral("Solicitante"), 8, 110);
    m_dbEdit11 = dbEdit(page, m_ds, QStringLiteral("DBEdit11"), QStringLiteral("CODIGO_FUNCIONARIO"), 100, 108, 60, true);
    m_bUsuario = m_lookups->place(RequestLookupButtons::Funcionario, page, QStringLiteral("b_usuario"), 162, 108, m_dbEdit11);
    dbText(page, m_ds, QStringLiteral("DBTxtSolicitante"), QStringLiteral("NOME_FUNCIONARIO"), 190, 108, 380);

    label(page, QStringLiteral("lblOrdemServico"), QStringLiteral("Ordem Serviço"), 8, 136);
    m_edtOrdemServico = dbEdit(page, m_ds, QStringLiteral("edtOrdemServico"), QStringLiteral("SEQUENCIAL_ORDEM_SERVICO"),
                               100, 134, 60, true);
    m_btnOrdemServico = m_lookups->place(RequestLookupButtons::OrdemServico, page, QStringLiteral("btnOrdemServico"), 162,
                                         134, m_edtOrdemServico);
    // The service order's description is a plain label, not bound to the data source, so the exits
    // fill and clear it by hand.
    m_txtOrdemServico = label(page, QStringLiteral("txtOrdemServico"), QString(), 190, 136, 580);

    m_dbCheckBox1 = new kovar::ui::DbCheckBox(QStringLiteral("Prioridade Compra?"), page);
    m_dbCheckBox1->setObjectName(QStringLiteral("DBCheckBox1"));
    m_dbCheckBox1->setDataSource(m_ds);
    m_dbCheckBox1->setDataField(QStringLiteral("PRIORIDADE"));
    m_dbCheckBox1->setGeometry(100, 158, 200, 20);

    label(page, QStringLiteral("lblObservacao"), QStringLiteral("Observação"), 8, 184);
    m_dbMemo1 = new kovar::ui::DbMemo(page);
    m_dbMemo1->setObjectName(QStringLiteral("DBMemo1"));
    m_dbMemo1->setDataSource(m_ds);
    m_dbMemo1->setDataField(QStringLiteral("OBSERVACAO"));
    m_dbMemo1->setMaxLength(1024);
    m_dbMemo1->setGeometry(100, 182, 670, 62);
    label(page, QStringLiteral("lblUsoInterno"), QStringLiteral("Uso Interno"), 8, 252);
    m_dbMemo2 = new kovar::ui::DbMemo(page);
    m_dbMemo2->setObjectName(QStringLiteral("DBMemo2"));
    m_dbMemo2->setDataSource(m_ds);
    m_dbMemo2->setDataField(QStringLiteral("USO_INTERNO"));
    m_dbMemo2->setMaxLength(250);
    m_dbMemo2->setGeometry(100, 250, 670, 40);

    // The stock panel reads its figures through this window as the EditedRequest.
    m_stockPanel = new RequestStockPanel(page, *this, this);
    buildClassificacao(page);
}

void TF_Detalhe_Solicitacao_Compra_Usuario::buildClassificacao(QWidget *page)
{
    m_groupBox1 = new QGroupBox(QStringLiteral("Classificação Consumo"), page);
    m_groupBox1->setObjectName(QStringLiteral("GroupBox1"));
    m_groupBox1->setGeometry(8, 420, 762, 78);
    m_label15 = label(m_groupBox1, QStringLiteral("Label15"), QStringLiteral("Empenho"), 8, 24);
    m_dbEdit14 = dbEdit(m_groupBox1, m_ds, QStringLiteral("DBEdit14"), QStringLiteral("CODIGO_EMPENHO"), 100, 22, 60, true);
    m_speedButton5 = m_lookups->place(RequestLookupButtons::Empenho, m_groupBox1, QStringLiteral("SpeedButton5"), 162, 22,
                                      m_dbEdit14);
    dbText(m_groupBox1, m_ds, QStringLiteral("DBText1"), QStringLiteral("DESCRICAO_EMPENHO"), 190, 22, 560);
    label(m_groupBox1, QStringLiteral("lblObjetoCusto"), QStringLiteral("Objeto Custo"), 8, 50);
    m_dbEdit12 = dbEdit(m_groupBox1, m_ds, QStringLiteral("DBEdit12"), QStringLiteral("CODIGO_OBJETO_CUSTO_ORCAMENTO"), 100,
                        48, 60, true);
    m_speedButton4 = m_lookups->place(RequestLookupButtons::ObjetoCusto, m_groupBox1, QStringLiteral("SpeedButton4"), 162,
                                      48, m_dbEdit12);
    dbText(m_groupBox1, m_ds, QStringLiteral("DBText4"), QStringLiteral("DESC_OBJETO_CUSTO_ORCAMENTO"), 190, 48, 560);
}

void TF_Detalhe_Solicitacao_Compra_Usuario::buildTabOrder()
{
    // Search buttons and the radio group are left out of the chain. Each consecutive pair is
    // linked, so 16 widgets give 15 calls.
    const QList<QWidget *> order{m_dbEdit1, m_dbEdit8, m_dbEdit7, m_data1, m_dbEdit13, m_dbEdit2, m_dbEdit5,
                                 m_dbEdit3, m_data2, m_dbEdit11, m_edtOrdemServico, m_dbCheckBox1, m_dbMemo1,
                                 m_dbMemo2, m_dbEdit14, m_dbEdit12};
    for (int i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);
}

void TF_Detalhe_Solicitacao_Compra_Usuario::connectHandlers()
{
    using kovar::ui::guardedConnect;
    // Adapts a void check to an exit handler that reports true. A refusing check throws Abort, so
    // in that case the true is never returned.
    const auto exit = [](auto handler) {
        return [handler] {
            handler();
            return true;
        };
    };
    // Each handler passes its own edit as the sender. The exits read the edit text, not the
    // sender.
    m_dbEdit1->setExitHandler(exit([this] { DBEdit1Exit(m_dbEdit1); }));
    m_dbEdit13->setExitHandler(exit([this] { DBEdit13Exit(m_dbEdit13); }));
    m_dbEdit2->setExitHandler(exit([this] { DBEdit2Exit(m_dbEdit2); }));
    m_dbEdit11->setExitHandler(exit([this] { DBEdit11Exit(m_dbEdit11); }));
    m_edtOrdemServico->setExitHandler(exit([this] { edtOrdemServicoExit(m_edtOrdemServico); }));
    m_dbEdit14->setExitHandler(exit([this] { DBEdit14Exit(m_dbEdit14); }));
    m_dbEdit12->setExitHandler(exit([this] { DBEdit12Exit(m_dbEdit12); }));

    // The search buttons, the stock panel and the attachments page connect their own.
    guardedConnect(m_radio, &kovar::ui::RadioGroup::itemClicked, this, [this] { ZuzoveDBRadioGroup1Click(); });
}

// --- entry points

void TF_Detalhe_Solicitacao_Compra_Usuario::NovoRegistro(kovar::db::Query &request)
{
    TF_DetailGrid2::NovoRegistro(request);
}

void TF_Detalhe_Solicitacao_Compra_Usuario::AlteraRegistro(kovar::db::Query &request)
{
    TF_DetailGrid2::AlteraRegistro(request);
}

void TF_Detalhe_Solicitacao_Compra_Usuario::ExcluiRegistro(kovar::db::Query &request)
{
    TF_DetailGrid2::ExcluiRegistro(request);
}

void TF_Detalhe_Solicitacao_Compra_Usuario::CriaSolicitacao(kovar::db::Query &MTable, double CodigoMaterial,
                                                             double Quantidade, double CodigoObjetoCusto,
                                                             double CodigoSolicitante)
{
    // MainTable is set before Novo, so the insert goes to the table passed in. Codes go into
    // MTable directly; descriptions go through setField, which skips fields the query lacks.
    MainTable = &MTable;
    if (!MTable.active())
        MTable.open();
    Novo();
    MTable.setFieldValue(QStringLiteral("CODIGO_MATERIAL"), qint64(CodigoMaterial));
    MTable.setFieldValue(QStringLiteral("QUANTIDADE"), Quantidade);
    MTable.setFieldValue(QStringLiteral("CODIGO_OBJETO_CUSTO_ORCAMENTO"), qint64(CodigoObjetoCusto));
    MTable.setFieldValue(QStringLiteral("CODIGO_FUNCIONARIO"), qint64(CodigoSolicitante));
    setField(QStringLiteral("DESC_OBJETO_CUSTO_ORCAMENTO"), CostObjectCheck::descricao(qint64(CodigoObjetoCusto)));
    setField(QStringLiteral("NOME_FUNCIONARIO"),
             kovar::session::BuscaCampo(QStringLiteral("KOVAR_RH.FUNCIONARIO"), QStringLiteral("nome"),
                                        QStringLiteral("codigo_funcionario"), QString(), qint64(CodigoSolicitante)));
    const MaterialCheck::Description d = MaterialCheck::describe(qint64(CodigoMaterial));
    setField(QStringLiteral("MATERIAL"), d.material);
    setField(QStringLiteral("FAMILIA"), d.familia);
    setField(QStringLiteral("GRUPO"), d.grupo);
    setField(QStringLiteral("UNIDADE_MEDIDA"), d.unidadeMedida);
    // The data source is bound only after all values are set, and the material edit read next
    // belongs to that binding.
    m_ds->setDataSet(&MTable);
    // A material supplied by the caller also gets its group's default account and description.
    if (!m_dbEdit2->text().trimmed().isEmpty())
        proposeGroupAccount();
    // Unlike a new record, an unsaved request is left as it is when the window closes.
    exec();
}

// --- set-up

void TF_Detalhe_Solicitacao_Compra_Usuario::FormShow(QObject *sender)
{
    // View mode is applied on both paths. When setUp or the template throws Abort, the controls
    // are still locked before the exception goes on.
    try {
        setUp();
        // The template's show step: focus the first field.
        TF_DetailGrid2::FormShow(sender);
    } catch (...) {
        applyViewMode();
        throw;
    }
    applyViewMode();
}

void TF_Detalhe_Solicitacao_Compra_Usuario::setUp()
{
    m_ds->setDataSet(MainTable);
    m_pageControl1->setCurrentIndex(0);

    // Read on every showing, so a changed configuration takes effect the next time the window
    // opens.
    const EditorConfiguration config = EditorConfiguration::read();
    plano_contas_unificado = config.planoContasUnificado;
    Utiliza_Baixa_Solicit_Compra = config.utilizaBaixaSolicitCompra;
    m_utilizaReplicacaoDados = config.utilizaReplicacaoDados;
    m_dataSolicitacaoCompra = config.dataSolicitacaoCompra;

    // Undo the locks of an earlier showing.
    kovar::session::HabilitaControles(m_panel1, true);
    // Controls an earlier showing may have disabled are opened again with white backgrounds, for
    // example material and quantity of a request in purchasing.
    kovar::session::HabilitaControles(m_pageControl1, true);
    for (QWidget *w : QList<QWidget *>{m_speedButton6, m_dbEdit1, m_bEmpresa, B_Grava(), m_dbEdit2, m_dbEdit3})
        w->setEnabled(true);
    for (QWidget *w : QList<QWidget *>{m_dbEdit1, m_dbEdit2, m_dbEdit3})
        setColour(w, WindowColour);
    m_groupBox1->setVisible(true);

    // Runs before any exit, so the account edit's enabled state already reflects the session user.
    VerificaPermissaoEmpenho();
    MostraEstoque(fieldValue(QStringLiteral("CODIGO_MATERIAL")).toDouble());
    const QVariant os = fieldValue(QStringLiteral("SEQUENCIAL_ORDEM_SERVICO"));
    // The description shows only for a set order; a blank order or an order of 0 shows nothing.
    m_txtOrdemServico->setText(nullOrZero(os) ? QString() : fieldValue(QStringLiteral("DESCRICAO_ORDEM_SERVICO")).toString());

    // A new record reruns the company and requester exits, so values already in the record get
    // their descriptions or are refused. The radio group becomes the first field.
    if (inserting()) {
        FirstTabField = m_radio;
        runExit(m_dbEdit1);
        runExit(m_dbEdit11);
    } else {
        setUpStoredRequest();
    }

    // A configuration value of 0 fixes the request date as read-only and silver; any other value
    // lets it be typed.
    const bool dateTyped = m_dataSolicitacaoCompra != 0;
    m_data1->setReadOnly(!dateTyped);
    setColour(m_data1, dateTyped ? WindowColour : SilverColour);

    // The caption is set here; the radio handler passes false and leaves it alone.
    applyAccountingLayout(true);
    applyServiceOrderByType();
    m_attachments->reopenAnexos();
    // Runs last, so its enables and locks override those set above.
    if (vOrigem == codes::OrigemLote)
        setUpLotRequest();
}

void TF_Detalhe_Solicitacao_Compra_Usuario::setUpStoredRequest()
{
    // Under the unified chart, a stored request's account rules are applied at once, which decides
    // whether the cost object can be edited.
    if (plano_contas_unificado == 1)
        verifica_conta_contabil(fieldValue(QStringLiteral("CODIGO_EMPENHO")).toDouble());
    // The type of a stored request does not change.
    m_radio->setEnabled(false);
    // Stored requests start at the date, since their type is fixed.
    FirstTabField = m_data1;
    // The locks below apply only to a record already in Edit; any other state keeps what has been
    // set so far.
    if (MainTable->state() != kovar::db::DataSetState::Edit)
        return;
    m_dbEdit7->setReadOnly(true);
    m_dbEdit8->setReadOnly(true);
    // A process number means the request is already in purchasing.
    if (!nullOrZero(fieldValue(QStringLiteral("NUMERO_PROCESSO")))) {
        // In purchasing: material and quantity are fixed.
        for (QWidget *w : QList<QWidget *>{m_dbEdit2, m_dbEdit3, m_speedButton6})
            w->setEnabled(false);
        setColour(m_dbEdit2, MenuColour);
        setColour(m_dbEdit3, MenuColour);
    }
    // With data replication, the company of a stored request cannot change.
    if (m_utilizaReplicacaoDados == 1) {
        m_dbEdit1->setEnabled(false);
        m_bEmpresa->setEnabled(false);
        setColour(m_dbEdit1, MenuColour);
    }
    // The value is compared after trimming, so a padded code still matches.
    if (fieldValue(QStringLiteral("APROVADO")).toString().trimmed() == codes::AprovadoSim) {
        // An approved request can be looked at, not changed.
        kovar::session::HabilitaControles(m_panel1, false);
        kovar::session::HabilitaControles(m_pageControl1, false);
        B_Grava()->setEnabled(false);
    }
}

void TF_Detalhe_Solicitacao_Compra_Usuario::setUpLotRequest()
{
    // The lot decides the header; material and delivery date are fixed once stored.
    m_dbEdit3->setEnabled(true);
    // Quantity and brand reopen here even when the stored-request step locked them.
    m_dbEdit5->setEnabled(true);
    for (QWidget *w : QList<QWidget *>{m_dbEdit1, m_bEmpresa, m_dbEdit11, m_bUsuario, m_dbEdit13, m_bAlmoxarifado,
                                       m_edtOrdemServico, m_btnOrdemServico, m_data1, m_radio, m_dbCheckBox1,
                                       m_dbMemo2})
        w->setEnabled(false);
    // Material and delivery date stay open only for a new lot line.
    const bool novo = inserting();
    m_dbEdit2->setEnabled(novo);
    m_speedButton6->setEnabled(novo);
    m_data2->setEnabled(novo);
    // Every stored value is looked up and checked again.
    const QList<std::pair<QString, kovar::ui::LineEdit *>> exits{
        {QStringLiteral("CODIGO_FUNCIONARIO"), m_dbEdit11}, {QStringLiteral("CODIGO_MATERIAL"), m_dbEdit2},
        {QStringLiteral("CODIGO_ALMOXARIFADO"), m_dbEdit13}, {QStringLiteral("CODIGO_EMPRESA"), m_dbEdit1},
        {QStringLiteral("CODIGO_EMPENHO"), m_dbEdit14}, {QStringLiteral("CODIGO_OBJETO_CUSTO_ORCAMENTO"), m_dbEdit12}};
    // Only non-null fields are checked, in the listed order: requester, material, warehouse,
    // company, account, cost object. The first refusal throws, and the later checks do not run.
    for (const auto &[column, edit] : exits)
        if (!fieldValue(column).isNull())
            runExit(edit);
}

void TF_Detalhe_Solicitacao_Compra_Usuario::applyViewMode()
{
    // Nothing happens outside view mode.
    if (_modoOperacao != tModoOperacao::tmVisualizacao)
        return;
    kovar::session::HabilitaControles(m_panel1, false);
    kovar::session::HabilitaControles(m_pageControl1, false);
    // The edits stay enabled, read-only, so their text can still be selected and copied; they
    // look like the fields that cannot be typed in, not like open ones.
    for (QWidget *area : QList<QWidget *>{m_panel1, m_pageControl1})
        for (kovar::ui::LineEdit *edit : area->findChildren<kovar::ui::LineEdit *>())
            if (edit->isReadOnly())
                setColour(edit, ButtonFaceColour);
    // The tool bar and menu entries are disabled. The flag below also makes B_NovoClick and
    // B_GravaClick return at once.
    B_Novo()->setEnabled(false);
    B_Grava()->setEnabled(false);
    menuItem(QStringLiteral("Novo1"))->setEnabled(false);
    menuItem(QStringLiteral("Grava1"))->setEnabled(false);
    // For the rest of this instance's life: no saving, no new record, no look-ups on leaving.
    m_viewModeApplied = true;
    // Material, warehouse, requester and service order lose their exits; company, account and cost
    // object keep theirs.
    for (kovar::ui::LineEdit *edit : QList<kovar::ui::LineEdit *>{m_dbEdit13, m_dbEdit2, m_dbEdit11, m_edtOrdemServico})
        edit->setExitHandler(nullptr);
    // A record left in insert or edit by setUp's exits is cancelled, so field changes made by
    // look-ups are not kept.
    if (MainTable && kovar::framework::DetailOperations::isEditing(*MainTable))
        MainTable->cancel();
}

void TF_Detalhe_Solicitacao_Compra_Usuario::VerificaPermissaoEmpenho()
{
    // The account edit and its search button both follow this one permission answer.
    const bool allowed = RequestLookups::permissaoEmpenho(kovar::session::UsuarioAtual());
    m_dbEdit14->setEnabled(allowed);
    m_speedButton5->setEnabled(allowed);
}

void TF_Detalhe_Solicitacao_Compra_Usuario::applyAccountingLayout(bool setCaption)
{
    if (plano_contas_unificado == 1) {
        if (setCaption)
            m_label15->setText(QStringLiteral("Conta Contábil"));
        // Index 0 is Estoque, and under the unified chart the classification group shows only for
        // Aplicação Direta. With the group 78 high, Estoque gives a height of 685 - 78 = 607, and
        // Aplicação Direta gives 685.
        const bool direct = m_radio->itemIndex() != 0;
        m_groupBox1->setVisible(direct);
        resize(width(), direct ? DesignHeight : DesignHeight - m_groupBox1->height());
        return;
    }
    if (setCaption)
        m_label15->setText(QStringLiteral("Empenho"));
    m_groupBox1->setVisible(true);
    // Outside the unified chart the group always shows and the height is always 660.
    resize(width(), ClassicHeight);
}

void TF_Detalhe_Solicitacao_Compra_Usuario::applyServiceOrderByType()
{
    const ServiceOrderByType::Verdict verdict =
        ServiceOrderByType::decide(m_radio->itemIndex(), vOrigem == codes::OrigemLote, editingRecord());
    // When editable is absent, the edit and button stay as they are; only a decided value changes
    // them and their colour.
    if (verdict.editable) {
        m_edtOrdemServico->setEnabled(*verdict.editable);
        m_btnOrdemServico->setEnabled(*verdict.editable);
        setColour(m_edtOrdemServico, *verdict.editable ? WindowColour : ButtonFaceColour);
    }
    if (verdict.clearOrder) {
        // Clears both the stored order and the label showing its description.
        MainTable->fieldByName(QStringLiteral("SEQUENCIAL_ORDEM_SERVICO"))->clear();
        m_txtOrdemServico->clear();
    }
}

// --- the parts' handlers, reachable on the screen

void TF_Detalhe_Solicitacao_Compra_Usuario::MostraEstoque(double codigoMaterial)
{
    // The window keeps handlers named after the screen controls and forwards them to the parts
    // that own those controls.
    m_stockPanel->MostraEstoque(codigoMaterial);
}

void TF_Detalhe_Solicitacao_Compra_Usuario::B_SolicitacoesPendentesClick()
{
    m_stockPanel->B_SolicitacoesPendentesClick();
}

kovar::db::Query *TF_Detalhe_Solicitacao_Compra_Usuario::Q_Anexos() const
{
    return m_attachments->Q_Anexos();
}

void TF_Detalhe_Solicitacao_Compra_Usuario::B_AdicionaAnexoClick()
{
    m_attachments->B_AdicionaAnexoClick();
}

void TF_Detalhe_Solicitacao_Compra_Usuario::B_ExcluiAnexoClick()
{
    m_attachments->B_ExcluiAnexoClick();
}

void TF_Detalhe_Solicitacao_Compra_Usuario::B_VisualizaAnexoClick()
{
    m_attachments->B_VisualizaAnexoClick();
}

void TF_Detalhe_Solicitacao_Compra_Usuario::b_EmpresaClick()
{
    m_lookups->b_EmpresaClick();
}

void TF_Detalhe_Solicitacao_Compra_Usuario::B_AlmoxarifadoClick()
{
    m_lookups->B_AlmoxarifadoClick();
}

void TF_Detalhe_Solicitacao_Compra_Usuario::b_usuarioClick()
{
    m_lookups->b_usuarioClick();
}

void TF_Detalhe_Solicitacao_Compra_Usuario::btnOrdemServicoClick()
{
    m_lookups->btnOrdemServicoClick();
}

void TF_Detalhe_Solicitacao_Compra_Usuario::SpeedButton6Click()
{
    m_lookups->SpeedButton6Click();
}

void TF_Detalhe_Solicitacao_Compra_Usuario::SpeedButton5Click()
{
    m_lookups->SpeedButton5Click();
}

void TF_Detalhe_Solicitacao_Compra_Usuario::SpeedButton4Click()
{
    m_lookups->SpeedButton4Click();
}

// --- type

void TF_Detalhe_Solicitacao_Compra_Usuario::ZuzoveDBRadioGroup1Click()
{
    // The type is checked against the material first. A refusal there sets TIPO to Aplicação
    // Direta, shows the message and ends this handler by throwing.
    VerificaTipoMaterial();
    applyAccountingLayout(false);
    // The account is checked again only while the classification group shows. DBEdit14Exit and
    // DBEdit2Exit ignore the null sender.
    if (!m_groupBox1->isHidden())
        DBEdit14Exit(nullptr);
    // The material is checked again under the new type, which may propose an account. A refusal
    // here stops the handler before the service order is decided.
    DBEdit2Exit(nullptr);
    // When there is no account, the group is visible and the record is being edited, the cost
    // object is cleared.
    if (fieldValue(QStringLiteral("CODIGO_EMPENHO")).isNull() && !m_groupBox1->isHidden() && editingRecord())
        MainTable->fieldByName(QStringLiteral("CODIGO_OBJETO_CUSTO_ORCAMENTO"))->clear();
    applyServiceOrderByType();
}

void TF_Detalhe_Solicitacao_Compra_Usuario::VerificaTipoMaterial()
{
    // A material code that does not parse is left for the material exit to handle.
    const std::optional<qint64> material = MaterialCheck::code(fieldValue(QStringLiteral("CODIGO_MATERIAL")).toString());
    if (!material)
        return;
    const std::optional<SaveRefusal> refusal = MaterialCheck::typeRefusal(*material, tipoValue());
    if (!refusal)
        return;
    // TIPO is set before refusing, so the record has already switched type when the message shows.
    setField(QStringLiteral("TIPO"), codes::TipoAplicacaoDireta);
    refuse(*refusal);
}

// --- look-ups

void TF_Detalhe_Solicitacao_Compra_Usuario::DBEdit1Exit(QObject *)
{
    // An empty company is not looked up, and RAZAO_SOCIAL keeps whatever it held.
    if (m_dbEdit1->text().trimmed().isEmpty())
        return;
    const RequestLookups::Verdict verdict = RequestLookups::empresa(m_dbEdit1->text());
    // On refusal the name is cleared first, because refuse throws and the line after is never
    // reached. That line runs only on success.
    if (verdict.refusal) {
        setField(QStringLiteral("RAZAO_SOCIAL"), QVariant());
        refuse(*verdict.refusal);
    }
    setField(QStringLiteral("RAZAO_SOCIAL"), verdict.descricao);
}

void TF_Detalhe_Solicitacao_Compra_Usuario::DBEdit13Exit(QObject *)
{
    if (m_dbEdit13->text().trimmed().isEmpty()) {
        setField(QStringLiteral("NOME_ALMOXARIFADO"), QVariant());
        return;
    }
    // Uses the company stored in the record, not the text in the company edit.
    const RequestLookups::Verdict verdict =
        RequestLookups::almoxarifado(fieldValue(QStringLiteral("CODIGO_EMPRESA")), m_dbEdit13->text());
    refuseIf(verdict.refusal);
    setField(QStringLiteral("NOME_ALMOXARIFADO"), verdict.descricao);
}

void TF_Detalhe_Solicitacao_Compra_Usuario::DBEdit11Exit(QObject *)
{
    if (m_dbEdit11->text().trimmed().isEmpty()) {
        setField(QStringLiteral("NOME_FUNCIONARIO"), QVariant());
        return;
    }
    const RequestLookups::Verdict verdict = RequestLookups::funcionario(m_dbEdit11->text());
    if (verdict.refusal) {
        setField(QStringLiteral("NOME_FUNCIONARIO"), QVariant());
        refuse(*verdict.refusal);
    }
    setField(QStringLiteral("NOME_FUNCIONARIO"), verdict.descricao);
}

void TF_Detalhe_Solicitacao_Compra_Usuario::edtOrdemServicoExit(QObject *)
{
    if (m_edtOrdemServico->text().trimmed().isEmpty()) {
        m_txtOrdemServico->clear();
        return;
    }
    const RequestLookups::Verdict verdict = RequestLookups::ordemServico(m_edtOrdemServico->text());
    if (verdict.refusal) {
        // Reported, not refused: the order stays in the request and is saved with it.
        m_txtOrdemServico->clear();
        presentRefusal(*verdict.refusal);
        return;
    }
    m_txtOrdemServico->setText(verdict.descricao.toString());
}

// --- material

void TF_Detalhe_Solicitacao_Compra_Usuario::DBEdit2Exit(QObject *sender)
{
    // Clearing a new record's material also clears its delivery forecast, which applyLeadTime
    // derives from the material.
    if (m_dbEdit2->text().trimmed().isEmpty()) {
        setField(QStringLiteral("MATERIAL"), QVariant());
        if (inserting())
            MainTable->fieldByName(QStringLiteral("PREVISAO_ENTREGA"))->clear();
        return;
    }
    MaterialCheck::Input input;
    input.codigoMaterial = m_dbEdit2->text();
    input.tipo = tipoValue();
    input.codigoAlmoxarifado = m_dbEdit13->text();
    input.utilizaBaixaSolicitCompra = Utiliza_Baixa_Solicit_Compra;
    const MaterialCheck::Verdict verdict = MaterialCheck::check(input);
    // A refusal from the material check throws here, before any account, cost object or
    // description is written.
    refuseIf(verdict.refusal);

    // When the family and group yield an account for the company, it replaces the current account
    // and the account exit runs on it. tipoValue() == 1 tells the check whether the type is
    // Estoque.
    if (const std::optional<QVariant> account = AccountCheck::proposedAccount(
            verdict.codigoFamilia, verdict.codigoGrupo, fieldValue(QStringLiteral("CODIGO_EMPRESA")), tipoValue() == 1)) {
        setField(QStringLiteral("CODIGO_EMPENHO"), *account);
        DBEdit14Exit(sender);
    }
    // The cost object is checked on every material exit, including when no account was proposed.
    DBEdit12Exit(sender);

    const qint64 material = *MaterialCheck::code(m_dbEdit2->text());
    const MaterialCheck::Description d = MaterialCheck::describe(material);
    setField(QStringLiteral("MATERIAL"), d.material);
    setField(QStringLiteral("FAMILIA"), d.familia);
    setField(QStringLiteral("GRUPO"), d.grupo);
    setField(QStringLiteral("UNIDADE_MEDIDA"), d.unidadeMedida);
    setField(QStringLiteral("CODIGO_FAMILIA"), d.codigoFamilia);
    setField(QStringLiteral("CODIGO_GRUPO"), d.codigoGrupo);
    // The release check runs after the description fields are written, so a refused material still
    // shows its description.
    refuseIf(MaterialCheck::releaseRefusal(d));

    MostraEstoque(double(material));
    // Lead time applies only to a new record; a stored delivery date is not recalculated.
    if (inserting())
        applyLeadTime(material);
}

void TF_Detalhe_Solicitacao_Compra_Usuario::applyLeadTime(qint64 material)
{
    // With lead time on, delivery is the request date plus the material's days and cannot be
    // typed. For example, a request on day 1 with 15 days gives day 16. A null request date leaves
    // the delivery unchanged but still locks it.
    if (EditorConfiguration::utilizaLeadTime() == 1) {
        const QVariant data = fieldValue(QStringLiteral("DATA"));
        if (!data.isNull())
            MainTable->fieldByName(QStringLiteral("PREVISAO_ENTREGA"))
                ->setAsDateTime(data.toDateTime().addDays(MaterialCheck::leadTimeDays(material)));
        m_data2->setEnabled(false);
        return;
    }
    // Without lead time, the delivery date opens and any earlier value is cleared, so each
    // material exit on a new record empties it.
    m_data2->setEnabled(true);
    MainTable->fieldByName(QStringLiteral("PREVISAO_ENTREGA"))->clear();
}

// --- account and cost object

std::optional<SaveRefusal> TF_Detalhe_Solicitacao_Compra_Usuario::accountExit()
{
    AccountCheck::Input input;
    // The check reads the edit texts for account and material, but the record's values for
    // company, material name and group.
    input.codigoEmpenho = m_dbEdit14->text();
    input.codigoMaterial = m_dbEdit2->text();
    input.tipo = tipoValue();
    input.planoContasUnificado = plano_contas_unificado;
    input.classificacaoConsumoVisible = !m_groupBox1->isHidden();
    input.codigoEmpresa = fieldValue(QStringLiteral("CODIGO_EMPRESA"));
    input.material = fieldValue(QStringLiteral("MATERIAL"));
    input.grupo = fieldValue(QStringLiteral("GRUPO"));
    const AccountCheck::Verdict verdict = AccountCheck::check(input);
    // A check that does not apply changes nothing and refuses nothing.
    if (!verdict.applies)
        return std::nullopt;
    if (verdict.descricao.isValid())
        setField(QStringLiteral("DESCRICAO_EMPENHO"), verdict.descricao);
    // With classify set, the account rules are read again for the account now in the record.
    if (verdict.classify)
        verifica_conta_contabil(fieldValue(QStringLiteral("CODIGO_EMPENHO")).toDouble());
    // A group cost object is written and checked at once. Its refusal is returned before the
    // account clearing below.
    if (!verdict.groupCostObject.isNull()) {
        setField(QStringLiteral("CODIGO_OBJETO_CUSTO_ORCAMENTO"), verdict.groupCostObject);
        if (std::optional<SaveRefusal> refusal = costObjectExit())
            return refusal;
    }
    // Both the record field and the edit text are emptied.
    if (verdict.emptyAccount) {
        setField(QStringLiteral("CODIGO_EMPENHO"), QVariant());
        m_dbEdit14->clear();
    }
    if (verdict.emptyDescription)
        setField(QStringLiteral("DESCRICAO_EMPENHO"), QVariant());
    // The account's own refusal comes last, so the fields above are already updated when it is
    // shown.
    return verdict.refusal;
}

void TF_Detalhe_Solicitacao_Compra_Usuario::DBEdit14Exit(QObject *)
{
    // Throws through refuse when accountExit returns a refusal; checkAccountField returns the same
    // result without throwing.
    refuseIf(accountExit());
}

std::optional<SaveRefusal> TF_Detalhe_Solicitacao_Compra_Usuario::costObjectExit()
{
    // No check runs while the code is empty or the classification group is hidden.
    if (m_dbEdit12->text().trimmed().isEmpty() || m_groupBox1->isHidden())
        return std::nullopt;
    const CostObjectCheck::Verdict verdict = CostObjectCheck::check(m_dbEdit12->text());
    // The description is cleared before a refusal is returned, so a refused cost object shows
    // none.
    if (verdict.emptyDescription)
        setField(QStringLiteral("DESC_OBJETO_CUSTO_ORCAMENTO"), QVariant());
    if (verdict.refusal)
        return verdict.refusal;
    setField(QStringLiteral("DESC_OBJETO_CUSTO_ORCAMENTO"), verdict.descricao);
    return std::nullopt;
}

void TF_Detalhe_Solicitacao_Compra_Usuario::DBEdit12Exit(QObject *)
{
    refuseIf(costObjectExit());
}

void TF_Detalhe_Solicitacao_Compra_Usuario::verifica_conta_contabil(double codigo_empenho)
{
    // The record's account and the argument together decide the value. With the field null and 0
    // passed, the account is null. With 12 passed, it is 12 whatever the field holds. With the
    // field set and 0 passed, it is 0.
    const QVariant account = fieldValue(QStringLiteral("CODIGO_EMPENHO")).isNull() && codigo_empenho == 0
                                 ? QVariant()
                                 : QVariant(qint64(codigo_empenho));
    applyAccountRules(AccountRules::read(account, fieldValue(QStringLiteral("CODIGO_EMPRESA"))));
}

void TF_Detalhe_Solicitacao_Compra_Usuario::applyAccountRules(const AccountRules::Result &result)
{
    // The result is kept even without a table, so verificaContaContabil still returns its
    // classification.
    m_contaContabil = result;
    if (!MainTable)
        return;
    // complete decides from the record and the rules whether the cost object is open, and the
    // search button and edit follow that answer.
    const bool open = AccountRules::complete(*MainTable, result) == AccountRules::CostObjectAccess::Open;
    m_speedButton4->setEnabled(open);
    m_dbEdit12->setReadOnly(!open);
}

AccountClassification TF_Detalhe_Solicitacao_Compra_Usuario::verificaContaContabil(const QVariant &codigoEmpenho)
{
    applyAccountRules(AccountRules::read(codigoEmpenho, fieldValue(QStringLiteral("CODIGO_EMPRESA"))));
    // Returns the classification from the rules just applied.
    return m_contaContabil.classification;
}

std::optional<SaveRefusal> TF_Detalhe_Solicitacao_Compra_Usuario::checkAccountField()
{
    return accountExit();
}

void TF_Detalhe_Solicitacao_Compra_Usuario::proposeGroupAccount()
{
    const std::optional<qint64> material = MaterialCheck::code(m_dbEdit2->text());
    if (!material)
        return;
    // The current account is passed in, and the answer replaces both account and description. A
    // null answer becomes a clear through setField.
    const AccountCheck::GroupDefault account =
        AccountCheck::groupDefault(*material, fieldValue(QStringLiteral("CODIGO_EMPENHO")));
    setField(QStringLiteral("CODIGO_EMPENHO"), account.codigoEmpenho);
    setField(QStringLiteral("DESCRICAO_EMPENHO"), account.descricao);
}

// --- tool bar and closing

void TF_Detalhe_Solicitacao_Compra_Usuario::B_NovoClick(QObject *sender)
{
    // In view mode the button does nothing, even when the handler is reached.
    if (m_viewModeApplied)
        return;
    TF_DetailGrid2::B_NovoClick(sender);
    m_pageControl1->setCurrentIndex(0);
}

void TF_Detalhe_Solicitacao_Compra_Usuario::B_GravaClick()
{
    if (m_viewModeApplied)
        return;
    TF_DetailGrid2::B_GravaClick();
}

void TF_Detalhe_Solicitacao_Compra_Usuario::Grava()
{
    // ExecutaOnExit runs before the quantity is read, so any change it makes to the record counts
    // in the check.
    ExecutaOnExit();
    // A lot's request query carries the save rules, which check the sign in their own order.
    const bool rulesCheckTheSign = vOrigem == codes::OrigemLote;
    if (MainTable) {
        // The second argument tells QuantityCheck whether to check the sign here: true unless the
        // request comes from a lot.
        if (const auto refusal = QuantityCheck::check(MainTable->fieldValue(QStringLiteral("QUANTIDADE")),
                                                      !rulesCheckTheSign)) {
            presentRefusal(*refusal);
            // Abort ends the save before postAndCommit, leaving the record unposted.
            throw kovar::ui::Abort();
        }
    }
    postAndCommit();
}

bool TF_Detalhe_Solicitacao_Compra_Usuario::FormClose()
{
    // The template may keep the window open. Pending attachment edits are posted only after it
    // agrees to close.
    if (!TF_DetailGrid2::FormClose())
        return false;
    m_attachments->postPendingEdit();
    return true;
}

bool TF_Detalhe_Solicitacao_Compra_Usuario::FormKeyPress(QWidget *focused, QKeyEvent *event)
{
    // The attachments grid sees keys first, then F3 goes to the search buttons. Only a key neither
    // takes reaches the template.
    if (m_attachments->anexosKeyPress(focused, event) || m_lookups->f3KeyPress(focused, event))
        return true;
    return TF_DetailGrid2::FormKeyPress(focused, event);
}

// --- RequestEditorState

bool TF_Detalhe_Solicitacao_Compra_Usuario::classificacaoConsumoVisible() const
{
    return !m_groupBox1->isHidden();
}

QString TF_Detalhe_Solicitacao_Compra_Usuario::accountText() const
{
    return m_dbEdit14->text();
}

QString TF_Detalhe_Solicitacao_Compra_Usuario::requesterText() const
{
    return m_dbEdit11->text();
}

QDate TF_Detalhe_Solicitacao_Compra_Usuario::deliveryDate() const
{
    return m_data2->date();
}

QString TF_Detalhe_Solicitacao_Compra_Usuario::deliveryDateText() const
{
    // An empty date gives an empty string rather than the edit's display text.
    return m_data2->isEmpty() ? QString() : m_data2->text();
}

void TF_Detalhe_Solicitacao_Compra_Usuario::presentRefusal(const SaveRefusal &refusal)
{
    // The message is modal and shown before any focus moves.
    kovar::ui::MessageService::show(refusal.kind, refusal.message, kovar::ui::MessageButtons::Ok, this);
    QWidget *target = fieldWidget(refusal.focus);
    // A refusal that names no field, such as RequestEditorField::None, only shows the message.
    if (!target)
        return;
    // When the refusal asks for it, a disabled or hidden target leaves the focus where it is.
    if (refusal.focusOnlyWhenFocusable && (!target->isEnabled() || target->isHidden()))
        return;
    // The focus moves once the current exit has finished: the edit being left would otherwise
    // take it back, and leaving it then must not run its check a second time.
    QTimer::singleShot(0, this, [this, target = QPointer<QWidget>(target)] {
        // The target may be destroyed before the timer fires; the QPointer then reads null.
        if (!target)
            return;
        auto *left = qobject_cast<kovar::ui::LineEdit *>(focusWidget());
        // If the focus is already in the target, there is nothing to move.
        if (left == target)
            return;
        // The left edit's handler is removed while the focus moves and restored afterwards, so
        // losing focus does not run its check.
        kovar::ui::LineEdit::ExitHandler handler = left ? left->takeExitHandler() : nullptr;
        target->setFocus(Qt::OtherFocusReason);
        if (left)
            left->setExitHandler(handler);
    });
}

void TF_Detalhe_Solicitacao_Compra_Usuario::refuse(const SaveRefusal &refusal)
{
    presentRefusal(refusal);
    // The Abort ends the exit handler or save that called refuse, which skips everything after the
    // call.
    throw kovar::ui::Abort();
}

void TF_Detalhe_Solicitacao_Compra_Usuario::refuseIf(const std::optional<SaveRefusal> &refusal)
{
    if (refusal)
        refuse(*refusal);
}

QWidget *TF_Detalhe_Solicitacao_Compra_Usuario::fieldWidget(RequestEditorField field) const
{
    switch (field) {
    case RequestEditorField::Warehouse: return m_dbEdit13;
    case RequestEditorField::CostObject: return m_dbEdit12;
    case RequestEditorField::Quantity: return m_dbEdit3;
    case RequestEditorField::Account: return m_dbEdit14;
    case RequestEditorField::Requester: return m_dbEdit11;
    case RequestEditorField::DeliveryDate: return m_data2;
    case RequestEditorField::Material: return m_dbEdit2;
    case RequestEditorField::RequestType: return m_radio;
    case RequestEditorField::Company: return m_dbEdit1;
    case RequestEditorField::ServiceOrder: return m_edtOrdemServico;
    case RequestEditorField::None: break;
    }
    // None and any value not listed give null, and presentRefusal then moves no focus.
    return nullptr;
}

// --- record helpers

void TF_Detalhe_Solicitacao_Compra_Usuario::runExit(kovar::ui::LineEdit *edit)
{
    // Edits whose handler was removed, as in view mode, are skipped.
    if (edit->hasExitHandler())
        edit->exitHandler()();
}

void TF_Detalhe_Solicitacao_Compra_Usuario::ensureEditing()
{
    if (MainTable && !kovar::framework::DetailOperations::isEditing(*MainTable))
        MainTable->edit();
}

void TF_Detalhe_Solicitacao_Compra_Usuario::setField(const QString &name, const QVariant &value)
{
    // Without an open table, or when the query lacks the field, the write is dropped silently.
    if (!MainTable || !MainTable->active() || !MainTable->findField(name))
        return;
    // Each write first puts the table into edit, so a look-up alone starts editing a browsed
    // record.
    ensureEditing();
    // A null QVariant clears the field rather than storing an invalid value.
    if (value.isNull())
        MainTable->fieldByName(name)->clear();
    else
        MainTable->setFieldValue(name, value);
}

QVariant TF_Detalhe_Solicitacao_Compra_Usuario::fieldValue(const QString &name) const
{
    // The same guards as setField apply; a missing field reads as null.
    if (!MainTable || !MainTable->active() || !MainTable->findField(name))
        return QVariant();
    return MainTable->fieldValue(name);
}

bool TF_Detalhe_Solicitacao_Compra_Usuario::inserting() const
{
    return MainTable && MainTable->state() == kovar::db::DataSetState::Insert;
}

void TF_Detalhe_Solicitacao_Compra_Usuario::saveIfEditing()
{
    // Grava may throw Abort, and then Altera is not called.
    if (editingRecord()) {
        Grava();
        Altera();
    }
}

bool TF_Detalhe_Solicitacao_Compra_Usuario::editingRecord() const
{
    return MainTable && kovar::framework::DetailOperations::isEditing(*MainTable);
}

int TF_Detalhe_Solicitacao_Compra_Usuario::tipoValue() const
{
    const int index = m_radio->itemIndex();
    // Maps the radio index to the TIPO code: -1 (nothing chosen) gives 0, Estoque 1, Aplicação
    // Direta 2.
    return index < 0 ? 0 : index + 1;
}

} // namespace kovar::purchasing
