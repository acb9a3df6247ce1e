#include "tf_detalhe_solicitacao_compra_usuario.h"

#include <purchasing/requestrules/accountcheck.h>
#include "attachmentstore.h"
#include <purchasing/requestrules/costobjectcheck.h>
#include <purchasing/requestrules/editorconfiguration.h>
#include <purchasing/requestrules/materialcheck.h>
#include <purchasing/requestrules/quantitycheck.h>
#include <purchasing/records/requestcodes.h>
#include <purchasing/requestrules/requesteditorstatements.h>
#include "requestlookups.h"
#include "stockfigures.h"
#include "tf_solicitacoespendentes.h"

#include <framework/detailoperations.h>
#include <framework/gridkind.h>
#include <framework/gridmenukeys.h>
#include <framework/search/searchdialogs.h>
#include <framework/search/tf_pesquisaglobal5.h>
#include <platform/db/datasource.h>
#include <platform/db/field.h>
#include <platform/db/query.h>
#include <platform/db/updatesql.h>
#include <platform/ui/abort.h>
#include <platform/ui/dbcheckbox.h>
#include <platform/ui/dbdateedit.h>
#include <platform/ui/dbedit.h>
#include <platform/ui/dbmemo.h>
#include <platform/ui/dbradiogroup.h>
#include <platform/ui/dbtext.h>
#include <platform/ui/desktopservices.h>
#include <platform/ui/exceptionguard.h>
#include <platform/ui/flatbutton.h>
#include <platform/ui/grid.h>
#include <platform/ui/gridcolumn.h>
#include <platform/ui/messageservice.h>
#include <platform/ui/popupmenu.h>
#include <session/helperroutines.h>

#include <QAction>
#include <QApplication>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include <exception>

namespace kovar::purchasing {

namespace {

const QString Alias = QStringLiteral("Data_Base");
const QColor WindowColour(Qt::white);
const QColor MenuColour(0xF0, 0xF0, 0xF0);
const QColor ButtonFaceColour(0xF0, 0xF0, 0xF0);
const QColor SilverColour(0xC0, 0xC0, 0xC0);
constexpr int DesignHeight = 685;
constexpr int ClassicHeight = 660;

void setColour(QWidget *w, const QColor &colour)
{
    QPalette palette = w->palette();
    palette.setColor(QPalette::Base, colour);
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

QToolButton *searchButton(QWidget *parent, const QString &name, int x, int y)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(name);
    b->setText(QStringLiteral("..."));
    b->setFocusPolicy(Qt::NoFocus);
    b->setGeometry(x, y, 23, 21);
    return b;
}

QToolButton *sideButton(QWidget *parent, const QString &name, const QString &text, const QString &hint)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(name);
    b->setText(text);
    b->setToolTip(hint);
    b->setFocusPolicy(Qt::NoFocus);
    b->setFixedSize(90, 26);
    return b;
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

    m_updAnexos = new kovar::db::UpdateSql(this);
    m_updAnexos->setObjectName(QStringLiteral("UPD_Anexos"));
    m_updAnexos->setSql(kovar::db::UpdateKind::Insert, RequestEditorStatements::anexosInsert());
    m_updAnexos->setSql(kovar::db::UpdateKind::Modify, RequestEditorStatements::anexosModify());
    m_updAnexos->setSql(kovar::db::UpdateKind::Delete, RequestEditorStatements::anexosDelete());
    m_qAnexos = new kovar::db::Query(Alias, this);
    m_qAnexos->setObjectName(QStringLiteral("Q_Anexos"));
    m_qAnexos->setSql(RequestEditorStatements::anexos());
    m_qAnexos->setCachedUpdates(true);
    m_qAnexos->setUpdateObject(m_updAnexos);
    m_dsAnexos = new kovar::db::DataSource(m_qAnexos, this);
    m_dsAnexos->setObjectName(QStringLiteral("DS_Anexos"));
    // Every change of an attachment row is written at once, apart from the request's own save.
    m_qAnexos->events().afterPost = [this](kovar::db::Query &) { postAnexos(); };
    m_qAnexos->events().afterDelete = [this](kovar::db::Query &) { postAnexos(); };

    QWidget *area = clientArea();
    buildHeader(area);
    m_pageControl1 = new QTabWidget(area);
    m_pageControl1->setObjectName(QStringLiteral("PageControl1"));
    auto *geral = new QWidget;
    geral->setObjectName(QStringLiteral("TabSheet1"));
    auto *anexos = new QWidget;
    anexos->setObjectName(QStringLiteral("Anexos"));
    m_pageControl1->addTab(geral, QStringLiteral("Geral"));
    m_pageControl1->addTab(anexos, QStringLiteral("Anexos"));
    area->layout()->addWidget(m_pageControl1);
    buildGeral(geral);
    buildAnexos(anexos);
    buildTabOrder();
    connectHandlers();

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
    m_bEmpresa = searchButton(m_panel1, QStringLiteral("b_Empresa"), 300, 24);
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
    m_bAlmoxarifado = searchButton(page, QStringLiteral("B_Almoxarifado"), 162, 8);
    dbText(page, m_ds, QStringLiteral("DBTxtAlmoxarifado"), QStringLiteral("NOME_ALMOXARIFADO"), 190, 8, 380);

    label(page, QStringLiteral("lblMaterial"), QStringLiteral("Material"), 8, 36);
    m_dbEdit2 = dbEdit(page, m_ds, QStringLiteral("DBEdit2"), QStringLiteral("CODIGO_MATERIAL"), 100, 34, 60, true);
    m_speedButton6 = searchButton(page, QStringLiteral("SpeedButton6"), 162, 34);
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
    m_bUsuario = searchButton(page, QStringLiteral("b_usuario"), 162, 108);
    dbText(page, m_ds, QStringLiteral("DBTxtSolicitante"), QStringLiteral("NOME_FUNCIONARIO"), 190, 108, 380);

    label(page, QStringLiteral("lblOrdemServico"), QStringLiteral("Ordem Serviço"), 8, 136);
    m_edtOrdemServico = dbEdit(page, m_ds, QStringLiteral("edtOrdemServico"), QStringLiteral("SEQUENCIAL_ORDEM_SERVICO"),
                               100, 134, 60, true);
    m_btnOrdemServico = searchButton(page, QStringLiteral("btnOrdemServico"), 162, 134);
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

    buildEstoque(page);
    buildClassificacao(page);
}

void TF_Detalhe_Solicitacao_Compra_Usuario::buildEstoque(QWidget *page)
{
    m_grupoEstoque = new QGroupBox(page);
    m_grupoEstoque->setObjectName(QStringLiteral("GrupoEstoque"));
    m_grupoEstoque->setGeometry(8, 296, 762, 118);
    const QStringList titles{QStringLiteral("Estoque"), QStringLiteral("Consumo"),
                             QStringLiteral("Solicitações e Compras Pendentes")};
    const QStringList names{QStringLiteral("stEstoqueInicial"), QStringLiteral("stEstoqueMinimo"),
                            QStringLiteral("stEstoqueMaximo"), QStringLiteral("stConsumoAtual"),
                            QStringLiteral("stConsumoAnterior"), QStringLiteral("stConsumoTrimestral"),
                            QStringLiteral("stSolicitacoesPendentes"), QStringLiteral("stOrdensPendentes"),
                            QStringLiteral("stPrecoUltimaCompra")};
    const QStringList captions{QStringLiteral("Atual"), QStringLiteral("Mínimo"), QStringLiteral("Máximo"),
                               QStringLiteral("Mês atual"), QStringLiteral("Mês anterior"), QStringLiteral("Consumo Médio"),
                               QStringLiteral("Solicitações Pendentes"), QStringLiteral("Ordens Pendentes"),
                               QStringLiteral("Preço da última compra")};
    for (int column = 0; column < 3; ++column) {
        const int x = 8 + column * 248;
        auto *title = new QLabel(titles[column], m_grupoEstoque);
        title->setObjectName(QStringLiteral("lblTituloEstoque%1").arg(column + 1));
        title->setAlignment(Qt::AlignCenter);
        title->setAutoFillBackground(true);
        QPalette palette = title->palette();
        palette.setColor(QPalette::Window, QColor(0x00, 0x00, 0x80));
        palette.setColor(QPalette::WindowText, Qt::white);
        title->setPalette(palette);
        title->setGeometry(x, 12, 234, 18);
        for (int row = 0; row < 3; ++row) {
            const int i = column * 3 + row;
            label(m_grupoEstoque, QStringLiteral("lbl") + names[i].mid(2), captions[i], x, 36 + row * 24, 130);
            auto *value = new QLabel(QStringLiteral("0.00"), m_grupoEstoque);
            value->setObjectName(names[i]);
            value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            value->setFrameShape(QFrame::StyledPanel);
            value->setGeometry(x + 130, 34 + row * 24, 100, 20);
            m_stockTexts.append(value);
        }
    }
    // Beside the display-only figures, not inside them, so it can be clicked.
    m_bSolicitacoesPendentes = new QToolButton(page);
    m_bSolicitacoesPendentes->setObjectName(QStringLiteral("B_SolicitacoesPendentes"));
    m_bSolicitacoesPendentes->setText(QStringLiteral("..."));
    m_bSolicitacoesPendentes->setToolTip(QStringLiteral("Solicitações Pendentes"));
    m_bSolicitacoesPendentes->setFocusPolicy(Qt::NoFocus);
    m_bSolicitacoesPendentes->setGeometry(8 + 2 * 248 + 230 + 12, 296 + 34, 23, 20);
    m_bSolicitacoesPendentes->setVisible(false);
}

void TF_Detalhe_Solicitacao_Compra_Usuario::buildClassificacao(QWidget *page)
{
    m_groupBox1 = new QGroupBox(QStringLiteral("Classificação Consumo"), page);
    m_groupBox1->setObjectName(QStringLiteral("GroupBox1"));
    m_groupBox1->setGeometry(8, 420, 762, 78);
    m_label15 = label(m_groupBox1, QStringLiteral("Label15"), QStringLiteral("Empenho"), 8, 24);
    m_dbEdit14 = dbEdit(m_groupBox1, m_ds, QStringLiteral("DBEdit14"), QStringLiteral("CODIGO_EMPENHO"), 100, 22, 60, true);
    m_speedButton5 = searchButton(m_groupBox1, QStringLiteral("SpeedButton5"), 162, 22);
    dbText(m_groupBox1, m_ds, QStringLiteral("DBText1"), QStringLiteral("DESCRICAO_EMPENHO"), 190, 22, 560);
    label(m_groupBox1, QStringLiteral("lblObjetoCusto"), QStringLiteral("Objeto Custo"), 8, 50);
    m_dbEdit12 = dbEdit(m_groupBox1, m_ds, QStringLiteral("DBEdit12"), QStringLiteral("CODIGO_OBJETO_CUSTO_ORCAMENTO"), 100,
                        48, 60, true);
    m_speedButton4 = searchButton(m_groupBox1, QStringLiteral("SpeedButton4"), 162, 48);
    dbText(m_groupBox1, m_ds, QStringLiteral("DBText4"), QStringLiteral("DESC_OBJETO_CUSTO_ORCAMENTO"), 190, 48, 560);
}

void TF_Detalhe_Solicitacao_Compra_Usuario::buildAnexos(QWidget *page)
{
    auto *layout = new QHBoxLayout(page);
    auto *cxGrid5 = new QWidget(page);
    cxGrid5->setObjectName(QStringLiteral("cxGrid5"));
    auto *gridLayout = new QVBoxLayout(cxGrid5);
    gridLayout->setContentsMargins(0, 0, 0, 0);
    m_gridAnexos = new kovar::ui::Grid(cxGrid5);
    m_gridAnexos->setObjectName(QStringLiteral("cxGrid5DBTableView1"));
    m_gridAnexos->setDataSource(m_dsAnexos);
    kovar::ui::GridColumn *descricao =
        m_gridAnexos->addColumn(QStringLiteral("cxGrid5DBTableView1OBSERVACAO"), QStringLiteral("Descrição"),
                                QStringLiteral("OBSERVACAO"), 220);
    descricao->setReadOnly(false);
    m_gridAnexos->addColumn(QStringLiteral("cxGrid5DBTableView1NOME_ARQUIVO"), QStringLiteral("Nome Arquivo"),
                            QStringLiteral("NOME_ARQUIVO"), 190);
    kovar::ui::GridColumn *enviar =
        m_gridAnexos->addColumn(QStringLiteral("cxGrid5DBTableView1ENVIAR_FORNECEDOR"), QStringLiteral("Envia p/ Fornecedor"),
                                QStringLiteral("ENVIAR_FORNECEDOR"), 120);
    enviar->setCheckBox(QStringLiteral("1"), QStringLiteral("0"));
    enviar->setReadOnly(false);
    m_gridAnexos->addColumn(QStringLiteral("cxGrid5DBTableView1USUARIO"), QStringLiteral("Usuário"),
                            QStringLiteral("USUARIO"), 60);
    m_gridAnexos->addColumn(QStringLiteral("cxGrid5DBTableView1DATA"), QStringLiteral("Data"), QStringLiteral("DATA"), 75);
    gridLayout->addWidget(m_gridAnexos);
    layout->addWidget(cxGrid5, 1);

    auto *buttons = new QVBoxLayout;
    m_bAdicionaAnexo = sideButton(page, QStringLiteral("B_AdicionaAnexo"), QStringLiteral("Adiciona"), QStringLiteral("Adiciona Anexo"));
    m_bExcluiAnexo = sideButton(page, QStringLiteral("B_ExcluiAnexo"), QStringLiteral("Exclui"), QStringLiteral("Exclui Anexo"));
    m_bVisualizaAnexo = sideButton(page, QStringLiteral("B_VisualizaAnexo"), QStringLiteral("Visualiza"),
                                   QStringLiteral("Visualizar Anexo"));
    buttons->addWidget(m_bAdicionaAnexo);
    buttons->addWidget(m_bExcluiAnexo);
    buttons->addWidget(m_bVisualizaAnexo);
    buttons->addStretch(1);
    layout->addLayout(buttons);

    kovar::ui::PopupMenu *menu = PopupMenu2();
    menu->item(QStringLiteral("Modifica1"))->setVisible(false);
    menu->addItem(QStringLiteral("Visualiza1"), QStringLiteral("Visualiza Anexo"));
    m_gridAnexos->setContextMenu(menu);
    claimAnexosKeys();
}

void TF_Detalhe_Solicitacao_Compra_Usuario::claimAnexosKeys()
{
    // The menu's keys belong to the grid while it has the focus (see eventFilter).
    m_gridAnexos->installEventFilter(this);
    // So does Ins while a description is typed in a cell, which has its own editor widget.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) {
        if (now && now != m_gridAnexos && kovar::framework::GridKind::gridAround(now) == m_gridAnexos)
            now->installEventFilter(this);
    });
}

bool TF_Detalhe_Solicitacao_Compra_Usuario::eventFilter(QObject *watched, QEvent *event)
{
    using kovar::framework::GridMenuKeys;
    // Ins is also the window's "Novo", which would save the request and start another: while the
    // attachments grid has the focus the key is the grid's.
    if (watched == m_gridAnexos && GridMenuKeys::claim(event))
        return true;
    // In a cell being edited, Enter and Ctrl+Del keep their meaning for the text; Ins does nothing.
    if (event->type() == QEvent::ShortcutOverride && watched != m_gridAnexos && watched->isWidgetType()
        && GridMenuKeys::of(static_cast<QKeyEvent *>(event)) == GridMenuKeys::Add
        && kovar::framework::GridKind::gridAround(static_cast<QWidget *>(watched)) == m_gridAnexos) {
        event->accept();
        return true;
    }
    return TF_DetailGrid2::eventFilter(watched, event);
}

bool TF_Detalhe_Solicitacao_Compra_Usuario::anexosKeyPress(QWidget *focused, QKeyEvent *event)
{
    using kovar::framework::GridMenuKeys;
    const GridMenuKeys::Key key = GridMenuKeys::of(event);
    if (focused != m_gridAnexos || key == GridMenuKeys::None)
        return false;
    // Ins adds, Ctrl+Del deletes (asking first), Enter opens the attachment.
    const QString item = key == GridMenuKeys::Add      ? QStringLiteral("Adiciona1")
                         : key == GridMenuKeys::Delete ? QStringLiteral("Exclui1")
                                                       : QStringLiteral("Visualiza1");
    QAction *action = menuItem(item);
    if (action && action->isEnabled())
        action->trigger();
    return true;
}

void TF_Detalhe_Solicitacao_Compra_Usuario::buildTabOrder()
{
    const QList<QWidget *> order{m_dbEdit1, m_dbEdit8, m_dbEdit7, m_data1, m_dbEdit13, m_dbEdit2, m_dbEdit5,
                                 m_dbEdit3, m_data2, m_dbEdit11, m_edtOrdemServico, m_dbCheckBox1, m_dbMemo1,
                                 m_dbMemo2, m_dbEdit14, m_dbEdit12};
    for (int i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);
    m_f3Buttons = {{m_dbEdit1, m_bEmpresa}, {m_dbEdit13, m_bAlmoxarifado}, {m_dbEdit2, m_speedButton6},
                   {m_dbEdit11, m_bUsuario}, {m_dbEdit14, m_speedButton5}, {m_dbEdit12, m_speedButton4},
                   {m_edtOrdemServico, m_btnOrdemServico}};
}

void TF_Detalhe_Solicitacao_Compra_Usuario::connectHandlers()
{
    using kovar::ui::guardedConnect;
    const auto exit = [](auto handler) {
        return [handler] {
            handler();
            return true;
        };
    };
    m_dbEdit1->setExitHandler(exit([this] { DBEdit1Exit(m_dbEdit1); }));
    m_dbEdit13->setExitHandler(exit([this] { DBEdit13Exit(m_dbEdit13); }));
    m_dbEdit2->setExitHandler(exit([this] { DBEdit2Exit(m_dbEdit2); }));
    m_dbEdit11->setExitHandler(exit([this] { DBEdit11Exit(m_dbEdit11); }));
    m_edtOrdemServico->setExitHandler(exit([this] { edtOrdemServicoExit(m_edtOrdemServico); }));
    m_dbEdit14->setExitHandler(exit([this] { DBEdit14Exit(m_dbEdit14); }));
    m_dbEdit12->setExitHandler(exit([this] { DBEdit12Exit(m_dbEdit12); }));

    guardedConnect(m_radio, &kovar::ui::RadioGroup::itemClicked, this, [this] { ZuzoveDBRadioGroup1Click(); });
    guardedConnect(m_bEmpresa, &QToolButton::clicked, this, [this] { b_EmpresaClick(); });
    guardedConnect(m_bAlmoxarifado, &QToolButton::clicked, this, [this] { B_AlmoxarifadoClick(); });
    guardedConnect(m_bUsuario, &QToolButton::clicked, this, [this] { b_usuarioClick(); });
    guardedConnect(m_btnOrdemServico, &QToolButton::clicked, this, [this] { btnOrdemServicoClick(); });
    guardedConnect(m_speedButton6, &QToolButton::clicked, this, [this] { SpeedButton6Click(); });
    guardedConnect(m_speedButton5, &QToolButton::clicked, this, [this] { SpeedButton5Click(); });
    guardedConnect(m_speedButton4, &QToolButton::clicked, this, [this] { SpeedButton4Click(); });
    guardedConnect(m_bSolicitacoesPendentes, &QToolButton::clicked, this, [this] { B_SolicitacoesPendentesClick(); });
    guardedConnect(m_bAdicionaAnexo, &QToolButton::clicked, this, [this] { B_AdicionaAnexoClick(); });
    guardedConnect(m_bExcluiAnexo, &QToolButton::clicked, this, [this] { B_ExcluiAnexoClick(); });
    guardedConnect(m_bVisualizaAnexo, &QToolButton::clicked, this, [this] { B_VisualizaAnexoClick(); });
    kovar::ui::PopupMenu *menu = PopupMenu2();
    guardedConnect(menu->item(QStringLiteral("Adiciona1")), &QAction::triggered, this, [this] { B_AdicionaAnexoClick(); });
    guardedConnect(menu->item(QStringLiteral("Exclui1")), &QAction::triggered, this, [this] { B_ExcluiAnexoClick(); });
    guardedConnect(menu->item(QStringLiteral("Visualiza1")), &QAction::triggered, this, [this] { B_VisualizaAnexoClick(); });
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
    m_ds->setDataSet(&MTable);
    if (!m_dbEdit2->text().trimmed().isEmpty())
        proposeGroupAccount();
    // Unlike a new record, an unsaved request is left as it is when the window closes.
    exec();
}

// --- set-up

void TF_Detalhe_Solicitacao_Compra_Usuario::FormShow(QObject *sender)
{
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

    const EditorConfiguration config = EditorConfiguration::read();
    plano_contas_unificado = config.planoContasUnificado;
    Utiliza_Baixa_Solicit_Compra = config.utilizaBaixaSolicitCompra;
    m_utilizaReplicacaoDados = config.utilizaReplicacaoDados;
    m_dataSolicitacaoCompra = config.dataSolicitacaoCompra;

    // Undo the locks of an earlier showing.
    kovar::session::HabilitaControles(m_panel1, true);
    kovar::session::HabilitaControles(m_pageControl1, true);
    for (QWidget *w : QList<QWidget *>{m_speedButton6, m_dbEdit1, m_bEmpresa, B_Grava(), m_dbEdit2, m_dbEdit3})
        w->setEnabled(true);
    for (QWidget *w : QList<QWidget *>{m_dbEdit1, m_dbEdit2, m_dbEdit3})
        setColour(w, WindowColour);
    m_groupBox1->setVisible(true);

    VerificaPermissaoEmpenho();
    MostraEstoque(fieldValue(QStringLiteral("CODIGO_MATERIAL")).toDouble());
    const QVariant os = fieldValue(QStringLiteral("SEQUENCIAL_ORDEM_SERVICO"));
    m_txtOrdemServico->setText(nullOrZero(os) ? QString() : fieldValue(QStringLiteral("DESCRICAO_ORDEM_SERVICO")).toString());

    if (inserting()) {
        FirstTabField = m_radio;
        runExit(m_dbEdit1);
        runExit(m_dbEdit11);
    } else {
        setUpStoredRequest();
    }

    const bool dateTyped = m_dataSolicitacaoCompra != 0;
    m_data1->setReadOnly(!dateTyped);
    setColour(m_data1, dateTyped ? WindowColour : SilverColour);

    applyAccountingLayout(true);
    applyServiceOrderByType();
    reopenAnexos();
    if (vOrigem == codes::OrigemLote)
        setUpLotRequest();
}

void TF_Detalhe_Solicitacao_Compra_Usuario::setUpStoredRequest()
{
    if (plano_contas_unificado == 1)
        verifica_conta_contabil(fieldValue(QStringLiteral("CODIGO_EMPENHO")).toDouble());
    // The type of a stored request does not change.
    m_radio->setEnabled(false);
    FirstTabField = m_data1;
    if (MainTable->state() != kovar::db::DataSetState::Edit)
        return;
    m_dbEdit7->setReadOnly(true);
    m_dbEdit8->setReadOnly(true);
    if (!nullOrZero(fieldValue(QStringLiteral("NUMERO_PROCESSO")))) {
        // In purchasing: material and quantity are fixed.
        for (QWidget *w : QList<QWidget *>{m_dbEdit2, m_dbEdit3, m_speedButton6})
            w->setEnabled(false);
        setColour(m_dbEdit2, MenuColour);
        setColour(m_dbEdit3, MenuColour);
    }
    if (m_utilizaReplicacaoDados == 1) {
        m_dbEdit1->setEnabled(false);
        m_bEmpresa->setEnabled(false);
        setColour(m_dbEdit1, MenuColour);
    }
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
    m_dbEdit5->setEnabled(true);
    for (QWidget *w : QList<QWidget *>{m_dbEdit1, m_bEmpresa, m_dbEdit11, m_bUsuario, m_dbEdit13, m_bAlmoxarifado,
                                       m_edtOrdemServico, m_btnOrdemServico, m_data1, m_radio, m_dbCheckBox1,
                                       m_dbMemo2})
        w->setEnabled(false);
    const bool novo = inserting();
    m_dbEdit2->setEnabled(novo);
    m_speedButton6->setEnabled(novo);
    m_data2->setEnabled(novo);
    // Every stored value is looked up and checked again.
    const QList<std::pair<QString, kovar::ui::LineEdit *>> exits{
        {QStringLiteral("CODIGO_FUNCIONARIO"), m_dbEdit11}, {QStringLiteral("CODIGO_MATERIAL"), m_dbEdit2},
        {QStringLiteral("CODIGO_ALMOXARIFADO"), m_dbEdit13}, {QStringLiteral("CODIGO_EMPRESA"), m_dbEdit1},
        {QStringLiteral("CODIGO_EMPENHO"), m_dbEdit14}, {QStringLiteral("CODIGO_OBJETO_CUSTO_ORCAMENTO"), m_dbEdit12}};
    for (const auto &[column, edit] : exits)
        if (!fieldValue(column).isNull())
            runExit(edit);
}

void TF_Detalhe_Solicitacao_Compra_Usuario::applyViewMode()
{
    if (_modoOperacao != tModoOperacao::tmVisualizacao)
        return;
    kovar::session::HabilitaControles(m_panel1, false);
    kovar::session::HabilitaControles(m_pageControl1, false);
    B_Novo()->setEnabled(false);
    B_Grava()->setEnabled(false);
    menuItem(QStringLiteral("Novo1"))->setEnabled(false);
    menuItem(QStringLiteral("Grava1"))->setEnabled(false);
    // For the rest of this instance's life: no saving, no new record, no look-ups on leaving.
    m_viewModeApplied = true;
    for (kovar::ui::LineEdit *edit : QList<kovar::ui::LineEdit *>{m_dbEdit13, m_dbEdit2, m_dbEdit11, m_edtOrdemServico})
        edit->setExitHandler(nullptr);
    if (MainTable && kovar::framework::DetailOperations::isEditing(*MainTable))
        MainTable->cancel();
}

void TF_Detalhe_Solicitacao_Compra_Usuario::VerificaPermissaoEmpenho()
{
    const bool allowed = RequestLookups::permissaoEmpenho(kovar::session::UsuarioAtual());
    m_dbEdit14->setEnabled(allowed);
    m_speedButton5->setEnabled(allowed);
}

void TF_Detalhe_Solicitacao_Compra_Usuario::applyAccountingLayout(bool setCaption)
{
    if (plano_contas_unificado == 1) {
        if (setCaption)
            m_label15->setText(QStringLiteral("Conta Contábil"));
        const bool direct = m_radio->itemIndex() != 0;
        m_groupBox1->setVisible(direct);
        resize(width(), direct ? DesignHeight : DesignHeight - m_groupBox1->height());
        return;
    }
    if (setCaption)
        m_label15->setText(QStringLiteral("Empenho"));
    m_groupBox1->setVisible(true);
    resize(width(), ClassicHeight);
}

void TF_Detalhe_Solicitacao_Compra_Usuario::applyServiceOrderByType()
{
    const int index = m_radio->itemIndex();
    if (index == 0) {
        m_edtOrdemServico->setEnabled(false);
        m_btnOrdemServico->setEnabled(false);
        setColour(m_edtOrdemServico, ButtonFaceColour);
        if (editingRecord()) {
            MainTable->fieldByName(QStringLiteral("SEQUENCIAL_ORDEM_SERVICO"))->clear();
            m_txtOrdemServico->clear();
        }
    } else if (index == 1) {
        m_edtOrdemServico->setEnabled(true);
        m_btnOrdemServico->setEnabled(true);
        setColour(m_edtOrdemServico, WindowColour);
    }
}

void TF_Detalhe_Solicitacao_Compra_Usuario::reopenAnexos()
{
    m_qAnexos->close();
    const auto bind = [this](const QString &name) {
        const QVariant v = fieldValue(name);
        kovar::db::Param &p = m_qAnexos->paramByName(name);
        if (v.isNull())
            p.setNull(kovar::db::DataType::Integer);
        else
            p.setAsInteger(v.toLongLong());
    };
    bind(QStringLiteral("ano_solicitacao"));
    bind(QStringLiteral("numero_solicitacao"));
    m_qAnexos->open();
}

void TF_Detalhe_Solicitacao_Compra_Usuario::postAnexos()
{
    m_qAnexos->applyUpdates();
    m_qAnexos->commitUpdates();
}

// --- stock panel

void TF_Detalhe_Solicitacao_Compra_Usuario::MostraEstoque(double codigoMaterial)
{
    if (codigoMaterial <= 0) {
        for (QLabel *text : m_stockTexts)
            text->setText(QStringLiteral("0.00"));
    } else {
        StockFigures::Request request;
        request.codigoMaterial = qint64(codigoMaterial);
        request.codigoAlmoxarifado = fieldValue(QStringLiteral("CODIGO_ALMOXARIFADO")).toLongLong();
        request.data = fieldValue(QStringLiteral("DATA"));
        request.codigoEmpresa = fieldValue(QStringLiteral("CODIGO_EMPRESA"));
        request.anoSolicitacao = fieldValue(QStringLiteral("ANO_SOLICITACAO"));
        request.numeroSolicitacao = fieldValue(QStringLiteral("NUMERO_SOLICITACAO"));
        const StockFigures::Values values = StockFigures::read(request);
        for (int i = 0; i < StockFigures::Count; ++i)
            m_stockTexts[i]->setText(StockFigures::format(values[i]));
    }
    m_bSolicitacoesPendentes->setVisible(StockFigures::showsPending(m_stockTexts[6]->text()));
}

void TF_Detalhe_Solicitacao_Compra_Usuario::B_SolicitacoesPendentesClick()
{
    // Owned by this screen for one showing, released on every way out.
    std::unique_ptr<TF_SolicitacoesPendentes> pendentes = std::make_unique<TF_SolicitacoesPendentes>(this);
    const auto number = [this](const QString &name) { return fieldValue(name).toDouble(); };
    pendentes->atualiza_Grid(number(QStringLiteral("codigo_material")), number(QStringLiteral("codigo_empresa")),
                             number(QStringLiteral("codigo_almoxarifado")),
                             fieldValue(QStringLiteral("data")).toDateTime(), number(QStringLiteral("ano_solicitacao")),
                             number(QStringLiteral("numero_solicitacao")));
    pendentes->exec();
}

// --- type

void TF_Detalhe_Solicitacao_Compra_Usuario::ZuzoveDBRadioGroup1Click()
{
    VerificaTipoMaterial();
    applyAccountingLayout(false);
    if (!m_groupBox1->isHidden())
        DBEdit14Exit(nullptr);
    DBEdit2Exit(nullptr);
    if (fieldValue(QStringLiteral("CODIGO_EMPENHO")).isNull() && !m_groupBox1->isHidden() && editingRecord())
        MainTable->fieldByName(QStringLiteral("CODIGO_OBJETO_CUSTO_ORCAMENTO"))->clear();
    applyServiceOrderByType();
}

void TF_Detalhe_Solicitacao_Compra_Usuario::VerificaTipoMaterial()
{
    const std::optional<qint64> material = MaterialCheck::code(fieldValue(QStringLiteral("CODIGO_MATERIAL")).toString());
    if (!material)
        return;
    const std::optional<SaveRefusal> refusal = MaterialCheck::typeRefusal(*material, tipoValue());
    if (!refusal)
        return;
    setField(QStringLiteral("TIPO"), codes::TipoAplicacaoDireta);
    refuse(*refusal);
}

// --- look-ups

void TF_Detalhe_Solicitacao_Compra_Usuario::DBEdit1Exit(QObject *)
{
    if (m_dbEdit1->text().trimmed().isEmpty())
        return;
    const RequestLookups::Verdict verdict = RequestLookups::empresa(m_dbEdit1->text());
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
    refuseIf(verdict.refusal);

    if (const std::optional<QVariant> account = AccountCheck::proposedAccount(
            verdict.codigoFamilia, verdict.codigoGrupo, fieldValue(QStringLiteral("CODIGO_EMPRESA")), tipoValue() == 1)) {
        setField(QStringLiteral("CODIGO_EMPENHO"), *account);
        DBEdit14Exit(sender);
    }
    DBEdit12Exit(sender);

    const qint64 material = *MaterialCheck::code(m_dbEdit2->text());
    const MaterialCheck::Description d = MaterialCheck::describe(material);
    setField(QStringLiteral("MATERIAL"), d.material);
    setField(QStringLiteral("FAMILIA"), d.familia);
    setField(QStringLiteral("GRUPO"), d.grupo);
    setField(QStringLiteral("UNIDADE_MEDIDA"), d.unidadeMedida);
    setField(QStringLiteral("CODIGO_FAMILIA"), d.codigoFamilia);
    setField(QStringLiteral("CODIGO_GRUPO"), d.codigoGrupo);
    refuseIf(MaterialCheck::releaseRefusal(d));

    MostraEstoque(double(material));
    if (inserting())
        applyLeadTime(material);
}

void TF_Detalhe_Solicitacao_Compra_Usuario::applyLeadTime(qint64 material)
{
    if (EditorConfiguration::utilizaLeadTime() == 1) {
        const QVariant data = fieldValue(QStringLiteral("DATA"));
        if (!data.isNull())
            MainTable->fieldByName(QStringLiteral("PREVISAO_ENTREGA"))
                ->setAsDateTime(data.toDateTime().addDays(MaterialCheck::leadTimeDays(material)));
        m_data2->setEnabled(false);
        return;
    }
    m_data2->setEnabled(true);
    MainTable->fieldByName(QStringLiteral("PREVISAO_ENTREGA"))->clear();
}

// --- account and cost object

std::optional<SaveRefusal> TF_Detalhe_Solicitacao_Compra_Usuario::accountExit()
{
    AccountCheck::Input input;
    input.codigoEmpenho = m_dbEdit14->text();
    input.codigoMaterial = m_dbEdit2->text();
    input.tipo = tipoValue();
    input.planoContasUnificado = plano_contas_unificado;
    input.classificacaoConsumoVisible = !m_groupBox1->isHidden();
    input.codigoEmpresa = fieldValue(QStringLiteral("CODIGO_EMPRESA"));
    input.material = fieldValue(QStringLiteral("MATERIAL"));
    input.grupo = fieldValue(QStringLiteral("GRUPO"));
    const AccountCheck::Verdict verdict = AccountCheck::check(input);
    if (!verdict.applies)
        return std::nullopt;
    if (verdict.descricao.isValid())
        setField(QStringLiteral("DESCRICAO_EMPENHO"), verdict.descricao);
    if (verdict.classify)
        verifica_conta_contabil(fieldValue(QStringLiteral("CODIGO_EMPENHO")).toDouble());
    if (!verdict.groupCostObject.isNull()) {
        setField(QStringLiteral("CODIGO_OBJETO_CUSTO_ORCAMENTO"), verdict.groupCostObject);
        if (std::optional<SaveRefusal> refusal = costObjectExit())
            return refusal;
    }
    if (verdict.emptyAccount) {
        setField(QStringLiteral("CODIGO_EMPENHO"), QVariant());
        m_dbEdit14->clear();
    }
    if (verdict.emptyDescription)
        setField(QStringLiteral("DESCRICAO_EMPENHO"), QVariant());
    return verdict.refusal;
}

void TF_Detalhe_Solicitacao_Compra_Usuario::DBEdit14Exit(QObject *)
{
    refuseIf(accountExit());
}

std::optional<SaveRefusal> TF_Detalhe_Solicitacao_Compra_Usuario::costObjectExit()
{
    if (m_dbEdit12->text().trimmed().isEmpty() || m_groupBox1->isHidden())
        return std::nullopt;
    const CostObjectCheck::Verdict verdict = CostObjectCheck::check(m_dbEdit12->text());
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
    const QVariant account = fieldValue(QStringLiteral("CODIGO_EMPENHO")).isNull() && codigo_empenho == 0
                                 ? QVariant()
                                 : QVariant(qint64(codigo_empenho));
    applyAccountRules(AccountRules::read(account, fieldValue(QStringLiteral("CODIGO_EMPRESA"))));
}

void TF_Detalhe_Solicitacao_Compra_Usuario::applyAccountRules(const AccountRules::Result &result)
{
    m_contaContabil = result;
    if (!MainTable)
        return;
    const bool open = AccountRules::complete(*MainTable, result) == AccountRules::CostObjectAccess::Open;
    m_speedButton4->setEnabled(open);
    m_dbEdit12->setReadOnly(!open);
}

AccountClassification TF_Detalhe_Solicitacao_Compra_Usuario::verificaContaContabil(const QVariant &codigoEmpenho)
{
    applyAccountRules(AccountRules::read(codigoEmpenho, fieldValue(QStringLiteral("CODIGO_EMPRESA"))));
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
    const AccountCheck::GroupDefault account =
        AccountCheck::groupDefault(*material, fieldValue(QStringLiteral("CODIGO_EMPENHO")));
    setField(QStringLiteral("CODIGO_EMPENHO"), account.codigoEmpenho);
    setField(QStringLiteral("DESCRICAO_EMPENHO"), account.descricao);
}

// --- searches

void TF_Detalhe_Solicitacao_Compra_Usuario::search(kovar::ui::DbEdit *edit, const QString &column,
                                                   const QStringList &sql, const QVariantMap &params, int searchColumn)
{
    edit->setFocus(Qt::OtherFocusReason);
    if (!kovar::framework::F_PesquisaGlobal5)
        return;
    const QVariant value = kovar::framework::F_PesquisaGlobal5->Open(sql.join(QLatin1Char('\n')), params, 1, searchColumn,
                                                                     3, kovar::framework::pgStyle::pgWordSearch);
    if (value.isNull())
        return;
    setField(column, value);
    runExit(edit);
}

void TF_Detalhe_Solicitacao_Compra_Usuario::b_EmpresaClick()
{
    search(m_dbEdit1, QStringLiteral("CODIGO_EMPRESA"), RequestEditorStatements::pesquisaEmpresa(), {}, 2);
}

void TF_Detalhe_Solicitacao_Compra_Usuario::B_AlmoxarifadoClick()
{
    search(m_dbEdit13, QStringLiteral("CODIGO_ALMOXARIFADO"), RequestEditorStatements::pesquisaAlmoxarifado(),
           {{QStringLiteral("codigo_empresa"), fieldValue(QStringLiteral("CODIGO_EMPRESA")).toLongLong()}}, 2);
}

void TF_Detalhe_Solicitacao_Compra_Usuario::b_usuarioClick()
{
    search(m_dbEdit11, QStringLiteral("CODIGO_FUNCIONARIO"), RequestEditorStatements::pesquisaFuncionario(), {}, 2);
}

void TF_Detalhe_Solicitacao_Compra_Usuario::btnOrdemServicoClick()
{
    search(m_edtOrdemServico, QStringLiteral("SEQUENCIAL_ORDEM_SERVICO"), RequestEditorStatements::pesquisaOrdemServico(),
           {}, 3);
}

void TF_Detalhe_Solicitacao_Compra_Usuario::SpeedButton6Click()
{
    const bool porAlmoxarifado = Utiliza_Baixa_Solicit_Compra == 1;
    QVariantMap params;
    if (porAlmoxarifado) {
        // With the warehouse edit empty the list is empty.
        const std::optional<qint64> almoxarifado = MaterialCheck::code(m_dbEdit13->text());
        params.insert(QStringLiteral("codigo_almoxarifado"), almoxarifado.value_or(-1));
    }
    search(m_dbEdit2, QStringLiteral("CODIGO_MATERIAL"),
           RequestEditorStatements::pesquisaMaterialLista(tipoValue() == 1, porAlmoxarifado), params, 2);
}

void TF_Detalhe_Solicitacao_Compra_Usuario::SpeedButton5Click()
{
    if (m_dbEdit2->text().trimmed().isEmpty())
        refuse(SaveRefusal{QStringLiteral("Material deve ser informado antes de selecionar o empenho!"),
                           kovar::ui::MessageKind::Warning, RequestEditorField::Material, false});
    m_dbEdit14->setFocus(Qt::OtherFocusReason);
    const std::optional<qint64> material = MaterialCheck::code(m_dbEdit2->text());
    const auto fg = material ? MaterialCheck::familiaGrupo(*material) : std::nullopt;
    if (plano_contas_unificado == 1) {
        search(m_dbEdit14, QStringLiteral("CODIGO_EMPENHO"), RequestEditorStatements::pesquisaContaContabil(),
               {{QStringLiteral("CODIGO_EMPRESA"), fieldValue(QStringLiteral("CODIGO_EMPRESA")).toLongLong()},
                {QStringLiteral("CODIGO_FAMILIA"), fg ? fg->first : -1},
                {QStringLiteral("CODIGO_GRUPO"), fg ? fg->second : -1}},
               2);
        return;
    }
    search(m_dbEdit14, QStringLiteral("CODIGO_EMPENHO"), RequestEditorStatements::pesquisaEmpenho(), {}, 2);
}

void TF_Detalhe_Solicitacao_Compra_Usuario::SpeedButton4Click()
{
    m_dbEdit12->setFocus(Qt::OtherFocusReason);
    if (plano_contas_unificado == 1)
        verifica_conta_contabil(fieldValue(QStringLiteral("CODIGO_EMPENHO")).toDouble());
    const bool restrito = plano_contas_unificado == 1 && m_contaContabil.classification.possuiObjetoCusto > 1;
    QVariantMap params{{QStringLiteral("username"), kovar::session::UsuarioAtual()}};
    if (restrito)
        params.insert(QStringLiteral("codigo_conta_contabil"), m_contaContabil.classification.codigoContaContabil);
    search(m_dbEdit12, QStringLiteral("CODIGO_OBJETO_CUSTO_ORCAMENTO"),
           RequestEditorStatements::pesquisaObjetoCusto(restrito), params, 2);
}

// --- attachments

void TF_Detalhe_Solicitacao_Compra_Usuario::B_AdicionaAnexoClick()
{
    // An attachment always refers to a stored request.
    if (editingRecord()) {
        Grava();
        Altera();
    }
    // The list is read again after the upload, or after the user gave up picking a file. A
    // failed upload stored nothing, so the list stays as it is and the failure goes on, alone,
    // to the error window: reading again here would report a lost connection a second time,
    // after the window had already opened a new session.
    struct Reopen
    {
        TF_Detalhe_Solicitacao_Compra_Usuario *screen;
        int failuresBefore = std::uncaught_exceptions();
        ~Reopen()
        {
            if (std::uncaught_exceptions() > failuresBefore)
                return;
            kovar::ui::guard([this] {
                screen->reopenAnexos();
                if (!screen->m_qAnexos->isEmpty())
                    screen->m_qAnexos->edit();
            });
        }
    } reopen{this};
    const QString file = kovar::ui::DesktopServices::getOpenFileName(this, QStringLiteral("Anexo"));
    if (file.trimmed().isEmpty())
        return;
    const AttachmentStore::Outcome outcome = AttachmentStore::add(
        fieldValue(QStringLiteral("ANO_SOLICITACAO")), fieldValue(QStringLiteral("NUMERO_SOLICITACAO")), file);
    if (!outcome.ok)
        kovar::ui::MessageService::warning(outcome.message, this);
}

void TF_Detalhe_Solicitacao_Compra_Usuario::B_ExcluiAnexoClick()
{
    if (!m_qAnexos->active() || m_qAnexos->isEmpty()
        || m_qAnexos->fieldValue(QStringLiteral("ID_SOLICITACAO_COMPRA_ANEXOS")).isNull())
        return;
    if (kovar::ui::MessageService::confirm(QStringLiteral("Deseja excluir o arquivo?"), kovar::ui::MessageButtons::YesNo, this)
        != kovar::ui::MessageResult::Yes)
        return;
    if (kovar::framework::DetailOperations::isEditing(*m_qAnexos))
        m_qAnexos->cancel();
    m_qAnexos->deleteRecord();
}

void TF_Detalhe_Solicitacao_Compra_Usuario::B_VisualizaAnexoClick()
{
    if (!m_qAnexos->active() || m_qAnexos->isEmpty())
        return;
    const AttachmentStore::Outcome outcome = AttachmentStore::writeTemporaryCopy(
        m_qAnexos->fieldValue(QStringLiteral("NOME_ARQUIVO")).toString(),
        m_qAnexos->fieldByName(QStringLiteral("ANEXO"))->asBytes());
    if (!outcome.ok) {
        kovar::ui::MessageService::warning(outcome.message, this);
        return;
    }
    if (!kovar::ui::DesktopServices::openUrl(QUrl::fromLocalFile(outcome.path)))
        kovar::ui::MessageService::warning(
            QStringLiteral("Não foi possível abrir o arquivo \"%1\".").arg(outcome.path), this);
}

// --- tool bar and closing

void TF_Detalhe_Solicitacao_Compra_Usuario::B_NovoClick(QObject *sender)
{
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
    ExecutaOnExit();
    // A lot's request query carries the save rules, which check the sign in their own order.
    const bool rulesCheckTheSign = vOrigem == codes::OrigemLote;
    if (MainTable) {
        if (const auto refusal = QuantityCheck::check(MainTable->fieldValue(QStringLiteral("QUANTIDADE")),
                                                      !rulesCheckTheSign)) {
            presentRefusal(*refusal);
            throw kovar::ui::Abort();
        }
    }
    postAndCommit();
}

bool TF_Detalhe_Solicitacao_Compra_Usuario::FormClose()
{
    if (!TF_DetailGrid2::FormClose())
        return false;
    if (kovar::framework::DetailOperations::isEditing(*m_qAnexos))
        m_qAnexos->post();
    return true;
}

bool TF_Detalhe_Solicitacao_Compra_Usuario::FormKeyPress(QWidget *focused, QKeyEvent *event)
{
    if (anexosKeyPress(focused, event))
        return true;
    if (event->key() == Qt::Key_F3) {
        if (QToolButton *button = m_f3Buttons.value(focused)) {
            if (button->isEnabled())
                button->click();
            return true;
        }
    }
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
    return m_data2->isEmpty() ? QString() : m_data2->text();
}

void TF_Detalhe_Solicitacao_Compra_Usuario::presentRefusal(const SaveRefusal &refusal)
{
    kovar::ui::MessageService::show(refusal.kind, refusal.message, kovar::ui::MessageButtons::Ok, this);
    QWidget *target = fieldWidget(refusal.focus);
    if (!target)
        return;
    if (refusal.focusOnlyWhenFocusable && (!target->isEnabled() || target->isHidden()))
        return;
    // The focus moves once the current exit has finished: the edit being left would otherwise
    // take it back, and leaving it then must not run its check a second time.
    QTimer::singleShot(0, this, [this, target = QPointer<QWidget>(target)] {
        if (!target)
            return;
        auto *left = qobject_cast<kovar::ui::LineEdit *>(focusWidget());
        if (left == target)
            return;
        kovar::ui::LineEdit::ExitHandler handler = left ? left->takeExitHandler() : nullptr;
        target->setFocus(Qt::OtherFocusReason);
        if (left)
            left->setExitHandler(handler);
    });
}

void TF_Detalhe_Solicitacao_Compra_Usuario::refuse(const SaveRefusal &refusal)
{
    presentRefusal(refusal);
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
    return nullptr;
}

// --- record helpers

void TF_Detalhe_Solicitacao_Compra_Usuario::runExit(kovar::ui::LineEdit *edit)
{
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
    if (!MainTable || !MainTable->active() || !MainTable->findField(name))
        return;
    ensureEditing();
    if (value.isNull())
        MainTable->fieldByName(name)->clear();
    else
        MainTable->setFieldValue(name, value);
}

QVariant TF_Detalhe_Solicitacao_Compra_Usuario::fieldValue(const QString &name) const
{
    if (!MainTable || !MainTable->active() || !MainTable->findField(name))
        return QVariant();
    return MainTable->fieldValue(name);
}

bool TF_Detalhe_Solicitacao_Compra_Usuario::inserting() const
{
    return MainTable && MainTable->state() == kovar::db::DataSetState::Insert;
}

bool TF_Detalhe_Solicitacao_Compra_Usuario::editingRecord() const
{
    return MainTable && kovar::framework::DetailOperations::isEditing(*MainTable);
}

int TF_Detalhe_Solicitacao_Compra_Usuario::tipoValue() const
{
    const int index = m_radio->itemIndex();
    return index < 0 ? 0 : index + 1;
}

} // namespace kovar::purchasing
