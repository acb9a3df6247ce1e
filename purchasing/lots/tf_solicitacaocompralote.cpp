/*
 * Builds the request lot browser: a read-only banded grid over the list query, above a panel of
 * company, period and situation filters, and each filter change reopens the list. The list mixes
 * loose requests and lots. Change and delete route by the row's origin to the request editor or to
 * the lot detail screen, and their commands stay off while that companion is missing. Saving a
 * changed lot, run in the list query's before-post event, locks the lot row, recounts its requests
 * and copies a changed header onto them. Band and column captions follow the session's language
 * dispatcher.
 */
#include "tf_solicitacaocompralote.h"

#include <purchasing/records/lotbrowsercompanions.h>
#include "lotbrowserstatements.h"
#include "lotrules.h"
#include <purchasing/records/requestcodes.h>
#include <purchasing/records/requestsituation.h>
#include <purchasing/records/situationcolours.h>
#include <purchasing/records/situationfilter.h>

#include <platform/db/datasource.h>
#include <platform/db/field.h>
#include <platform/db/query.h>
#include <platform/db/updatesql.h>
#include <platform/ui/abort.h>
#include <platform/ui/dateedit.h>
#include <platform/ui/dblookupcombo.h>
#include <platform/ui/exceptionguard.h>
#include <platform/ui/flatbutton.h>
#include <platform/ui/grid.h>
#include <platform/ui/gridband.h>
#include <platform/ui/gridcolumn.h>
#include <platform/ui/languagedispatcher.h>
#include <platform/ui/gridstyle.h>
#include <platform/ui/messageservice.h>
#include <platform/ui/popupmenu.h>
#include <platform/ui/translationtable.h>
#include <session/helperroutines.h>
#include <session/tdatamodule_library.h>

#include <QAction>
#include <QCheckBox>
#include <QDateTime>
#include <QFrame>
#include <QLabel>
#include <QVBoxLayout>

namespace kovar::purchasing {

namespace {

// Bands and columns are named with this prefix plus a suffix; the translation table and the
// column() look-up find them by that name.
const QString ViewPrefix = QStringLiteral("cxGridPrincipalDBBandedTableView1");
const QString Alias = QStringLiteral("Data_Base");

// The lot header values that every request of the lot carries.
const QStringList HeaderFields = {QStringLiteral("CODIGO_FUNCIONARIO"), QStringLiteral("CODIGO_ALMOXARIFADO"),
                                  QStringLiteral("PRIORIDADE"), QStringLiteral("SEQUENCIAL_ORDEM_SERVICO"),
                                  QStringLiteral("TIPO"), QStringLiteral("USO_INTERNO")};

// The counters a lot save copies from the recount query; each name must be a field of both that
// query and the list.
const QStringList CounterFields = {QStringLiteral("quantidade_solicitacao"), QStringLiteral("aguardando_aprovacao"),
                                   QStringLiteral("aprovadas"), QStringLiteral("reprovadas"),
                                   QStringLiteral("em_compras"), QStringLiteral("compradas"),
                                   QStringLiteral("baixadas")};

// suffix names the column object (after ViewPrefix) and its translation entry. field is the list
// column it shows, which can differ from the suffix: ORIGEM shows DESC_ORIGEM. band indexes the
// four bands added in buildGrid.
struct ColumnSpec
{
    const char *suffix;
    const char *caption;
    const char *field;
    int width;
    int band;
    bool visible;
};

// Bands: 0 "Solicitação Compra", 1 "Fechamento", 2 "Aprovação", 3 "Solicitações Relacionadas".
// The widths show a date with its time and "Aplicação Direta" whole, and keep the printed listing
// of the grid within a landscape page up to the quantity column.
const ColumnSpec Columns[] = {
    {"CODIGO_EMPRESA", "Empresa", "CODIGO_EMPRESA", 56, 0, true},
    {"CHAVE_SOLICITACAO", "Chave", "CHAVE_SOLICITACAO", 64, 0, true},
    {"ANO_SOLICITACAO", "Ano", "ANO_SOLICITACAO", 52, 0, true},
    {"NUMERO_SOLICITACAO", "Nº Solicitação", "NUMERO_SOLICITACAO", 90, 0, true},
    {"DATA_SOLICITACAO", "Data", "DATA_SOLICITACAO", 126, 0, true},
    {"DESCRICAO", "Descrição", "DESCRICAO", 171, 0, true},
    {"ORIGEM", "Origem", "DESC_ORIGEM", 65, 0, true},
    {"TIPO", "Tipo", "DESC_TIPO", 104, 0, true},
    {"MATERIAIS", "Material", "MATERIAIS", 398, 0, true},
    {"APROVADO", "APROVADO", "APROVADO", 64, 0, false},
    {"NUMERO_PROCESSO", "NUMERO_PROCESSO", "NUMERO_PROCESSO", 64, 0, false},
    {"ORDEM_COMPRA", "ORDEM_COMPRA", "ORDEM_COMPRA", 64, 0, false},
    {"DATA_BAIXA", "DATA_BAIXA", "DATA_BAIXA", 64, 0, false},
    {"DATA_FECHAMENTO", "Data", "DATA_FECHAMENTO", 140, 1, true},
    {"USUARIO_FECHAMENTO", "Usuário", "USUARIO_FECHAMENTO", 194, 1, true},
    {"DATAAPROVACAO", "Data", "DATA_APROVACAO", 140, 2, true},
    {"USUARIOAPROVACAO", "Usuário", "USUARIO_APROVACAO", 212, 2, true},
    {"QUANTIDADE_SOLICITACAO", "Qtde", "QUANTIDADE_SOLICITACAO", 79, 3, true},
    {"AGUARDANDO_APROVACAO", "Ag. Aprovação", "AGUARDANDO_APROVACAO", 99, 3, true},
    {"APROVADAS", "Aprovadas", "APROVADAS", 79, 3, true},
    {"REPROVADAS", "Reprovadas", "REPROVADAS", 90, 3, true},
    {"EM_COMPRAS", "Em Compra", "EM_COMPRAS", 88, 3, true},
    {"COMPRADAS", "Compradas", "COMPRADAS", 85, 3, true},
    {"BAIXADAS", "Baixadas", "BAIXADAS", 79, 3, true},
};

// In Edit or Insert the current row holds unsaved values, which the scroll handler and the
// colouring leave alone.
bool editing(const kovar::db::Query &query)
{
    return query.state() == kovar::db::DataSetState::Edit || query.state() == kovar::db::DataSetState::Insert;
}

} // namespace

QString TF_SolicitacaoCompraLote::descricaoObrigatoriaMessage()
{
    return LotRules::descricaoObrigatoriaMessage();
}

TF_SolicitacaoCompraLote::TF_SolicitacaoCompraLote(QWidget *parent)
    : TF_EntryGrid5(parent)
{
    setObjectName(QStringLiteral("F_SolicitacaoCompraLote"));
    setWindowTitle(QStringLiteral("Solicitação de Compra"));
    resize(1104, 469);

    // The tool bar shows neither filter nor print; the filter is still offered by the context
    // menu and Ctrl+F, and applies to the list through the marker lines of its statement.
    B_Filtro()->hide();
    B_Filtro()->setEnabled(false);
    B_Print()->hide();
    B_Print()->setEnabled(false);

    // The order matters. The panel's combo lists m_dsEmpresa, which buildQueries creates. The grid
    // is added to the client area after the panel, so it sits below it. The translations need the
    // grid's bands and columns to exist.
    buildQueries();
    buildParameterPanel();
    buildGrid();
    buildTranslations();

    // FormCreate: the lot detail screen lives as long as the browser.
    if (const auto &factory = LotBrowserCompanions::lotDetailFactory())
        m_loteDetalhe = factory(this);
    // Called once here so that New, Change and Delete reflect which companions exist before the
    // list first opens.
    enableCompanionCommands();
}

// Connection lifetimes (house style, rule 17): MainTable belongs to the template and outlives this
// class's part of the screen; its scrolls must no longer reach the buttons' rules.
TF_SolicitacaoCompraLote::~TF_SolicitacaoCompraLote()
{
    disconnect(MainTable(), nullptr, this, nullptr);
}

void TF_SolicitacaoCompraLote::buildQueries()
{
    using kovar::db::UpdateKind;
    // The list and the lot writes share MainTable, so a lot save posted on the list runs
    // loteInsert, loteModify or loteDelete.
    MainTable()->setSql(LotBrowserStatements::mainTable());
    UPD_MainTable()->setSql(UpdateKind::Insert, LotBrowserStatements::loteInsert());
    UPD_MainTable()->setSql(UpdateKind::Modify, LotBrowserStatements::loteModify());
    UPD_MainTable()->setSql(UpdateKind::Delete, LotBrowserStatements::loteDelete());
    // The template's insert and post raise these events. beforePost can throw Abort to cancel the
    // save.
    MainTable()->events().afterInsert = [this](kovar::db::Query &) { MainTableAfterInsert(); };
    MainTable()->events().beforePost = [this](kovar::db::Query &) { MainTableBeforePost(); };
    // Which companion change and delete need depends on the current row.
    connect(MainTable(), &kovar::db::Query::scrolled, this, [this] {
        // Skipped while the list is closed or a row is being edited, so the commands are not
        // recomputed in the middle of an edit.
        if (!MainTable()->active() || editing(*MainTable()))
            return;
        Ativa_Desativa_Botoes();
        enableCompanionCommands();
    });

    // The company query feeds the combo; it is first opened in FormShow.
    m_qEmpresa = new kovar::db::Query(Alias, this);
    m_qEmpresa->setObjectName(QStringLiteral("Q_Empresa"));
    m_qEmpresa->setSql(LotBrowserStatements::empresa());
    m_dsEmpresa = new kovar::db::DataSource(m_qEmpresa, this);
    m_dsEmpresa->setObjectName(QStringLiteral("DS_Empresa"));

    // The recount query is opened only inside a lot save, by recountLot.
    m_qSolicitacaoRelacionada = new kovar::db::Query(Alias, this);
    m_qSolicitacaoRelacionada->setObjectName(QStringLiteral("Q_SolicitacaoRelacionada"));
    m_qSolicitacaoRelacionada->setSql(LotBrowserStatements::solicitacaoRelacionada());

    m_updSolicitacaoCompraPadrao = new kovar::db::UpdateSql(this);
    m_updSolicitacaoCompraPadrao->setObjectName(QStringLiteral("UPD_SolicitacaoCompraPadrao"));
    m_updSolicitacaoCompraPadrao->setSql(UpdateKind::Insert, LotBrowserStatements::solicitacaoCompraPadraoInsert());
    m_updSolicitacaoCompraPadrao->setSql(UpdateKind::Modify, LotBrowserStatements::solicitacaoCompraPadraoModify());
    m_updSolicitacaoCompraPadrao->setSql(UpdateKind::Delete, LotBrowserStatements::solicitacaoCompraPadraoDelete());
    m_qSolicitacaoCompraPadrao = new kovar::db::Query(Alias, this);
    m_qSolicitacaoCompraPadrao->setObjectName(QStringLiteral("Q_SolicitacaoCompraPadrao"));
    m_qSolicitacaoCompraPadrao->setSql(LotBrowserStatements::solicitacaoCompraPadrao());
    // With cached updates, the loose request's changes are held until applied and are then written
    // through m_updSolicitacaoCompraPadrao's insert, modify and delete statements.
    m_qSolicitacaoCompraPadrao->setCachedUpdates(true);
    m_qSolicitacaoCompraPadrao->setUpdateObject(m_updSolicitacaoCompraPadrao);
}

QCheckBox *TF_SolicitacaoCompraLote::addSituationBox(const QString &name, const QString &caption,
                                                     const QColor &color, bool checked)
{
    auto *box = new QCheckBox(caption, m_pnlParametros);
    box->setObjectName(name);
    box->setChecked(checked);
    QPalette palette = box->palette();
    palette.setColor(QPalette::WindowText, color);
    palette.setColor(QPalette::ButtonText, color);
    box->setPalette(palette);
    // Every click on a box reruns the whole search, so the list follows the boxes at once.
    kovar::ui::guardedConnect(box, &QCheckBox::clicked, this, [this] { B_LocalizaClick(); });
    return box;
}

void TF_SolicitacaoCompraLote::buildParameterPanel()
{
    m_pnlParametros = new QFrame(clientArea());
    m_pnlParametros->setObjectName(QStringLiteral("PnlParametros"));
    m_pnlParametros->setFixedHeight(93);
    m_pnlParametros->setFrameShape(QFrame::StyledPanel);
    clientArea()->layout()->addWidget(m_pnlParametros);

    m_lblEmpresa = new QLabel(QStringLiteral("Empresa"), m_pnlParametros);
    m_lblEmpresa->setObjectName(QStringLiteral("lblEmpresa"));
    m_lblEmpresa->setGeometry(8, 6, 120, 16);
    m_dbComboBoxEmpresa = new kovar::ui::DbLookupCombo(m_pnlParametros);
    m_dbComboBoxEmpresa->setObjectName(QStringLiteral("DBComboBoxEmpresa"));
    m_dbComboBoxEmpresa->setListSource(m_dsEmpresa);
    m_dbComboBoxEmpresa->setKeyField(QStringLiteral("CODIGO_EMPRESA"));
    m_dbComboBoxEmpresa->setListField(QStringLiteral("RAZAO_SOCIAL"));
    m_dbComboBoxEmpresa->setGeometry(8, 22, 408, 22);
    kovar::ui::guardedConnect(m_dbComboBoxEmpresa, &kovar::ui::DbLookupCombo::closeUp, this,
                              [this] { DBComboBoxEmpresaCloseUp(); });

    m_lblPeriodo = new QLabel(QStringLiteral("Período"), m_pnlParametros);
    m_lblPeriodo->setObjectName(QStringLiteral("lblPeriodo"));
    m_lblPeriodo->setGeometry(428, 6, 120, 16);
    m_edtDataInicial = new kovar::ui::DateEdit(m_pnlParametros);
    m_edtDataInicial->setObjectName(QStringLiteral("edtDataInicial"));
    m_edtDataInicial->setGeometry(428, 22, 100, 22);
    m_edtDataInicial->setExitHandler([this] {
        edtDataInicialExit();
        return true;
    });
    m_edtDataFinal = new kovar::ui::DateEdit(m_pnlParametros);
    m_edtDataFinal->setObjectName(QStringLiteral("edtDataFinal"));
    m_edtDataFinal->setGeometry(536, 22, 100, 22);
    m_edtDataFinal->setExitHandler([this] {
        edtDataFinalExit();
        return true;
    });

    m_lblSituacao = new QLabel(QStringLiteral("Situação"), m_pnlParametros);
    m_lblSituacao->setObjectName(QStringLiteral("lblSituacao"));
    m_lblSituacao->setGeometry(8, 50, 120, 16);
    // By default the list shows requests waiting, approved and in purchase; not approved, bought
    // and incomplete start unchecked.
    m_chkAguardaAprovacao = addSituationBox(QStringLiteral("chkAguardaAprovacao"), QStringLiteral("Aguardando Aprovação"),
                                            SituationColours::purple(), true);
    m_chkAprovadas = addSituationBox(QStringLiteral("chkAprovadas"), QStringLiteral("Aprovadas"),
                                     SituationColours::green(), true);
    m_chkNaoAprovadas = addSituationBox(QStringLiteral("chkNaoAprovadas"), QStringLiteral("Não Aprovadas"),
                                        SituationColours::red(), false);
    m_chkEmCompras = addSituationBox(QStringLiteral("chkEmCompras"), QStringLiteral("Em Compras"),
                                     SituationColours::blue(), true);
    m_chkCompradas = addSituationBox(QStringLiteral("chkCompradas"), QStringLiteral("Compradas"),
                                     SituationColours::black(), false);
    m_chkIncompletas = addSituationBox(QStringLiteral("chkIncompletas"), QStringLiteral("Incompletas"),
                                       SituationColours::black(), false);
    // The boxes are placed in one row starting at x=8, each as wide as its text plus 12, with a
    // gap of 8. For example, a hint of 100 gives width 112 and puts the next box at 128.
    int x = 8;
    for (QCheckBox *box : {m_chkAguardaAprovacao, m_chkAprovadas, m_chkNaoAprovadas, m_chkEmCompras, m_chkCompradas,
                           m_chkIncompletas}) {
        const int width = box->sizeHint().width() + 12;
        box->setGeometry(x, 66, width, 20);
        x += width + 8;
    }
}

void TF_SolicitacaoCompraLote::buildGrid()
{
    m_cxGridPrincipal = new kovar::ui::Grid(clientArea());
    m_cxGridPrincipal->setObjectName(QStringLiteral("cxGridPrincipal"));
    clientArea()->layout()->addWidget(m_cxGridPrincipal);
    m_cxGridPrincipal->setGridStyle(kovar::ui::GridStyle::standard()); // Default2, "Windows Standard"
    m_cxGridPrincipal->setReadOnly(true);
    m_cxGridPrincipal->addBand(ViewPrefix + QStringLiteral("Band1"), QStringLiteral("Solicitação Compra"));
    m_cxGridPrincipal->addBand(ViewPrefix + QStringLiteral("Band2"), QStringLiteral("Fechamento"));
    m_cxGridPrincipal->addBand(ViewPrefix + QStringLiteral("Band3"), QStringLiteral("Aprovação"));
    m_cxGridPrincipal->addBand(ViewPrefix + QStringLiteral("Band4"), QStringLiteral("Solicitações Relacionadas"));
    // Every column is read-only, like the grid. APROVADO, NUMERO_PROCESSO, ORDEM_COMPRA and
    // DATA_BAIXA are hidden but hold the fields the text colour is computed from.
    for (const ColumnSpec &spec : Columns) {
        kovar::ui::GridColumn *column =
            m_cxGridPrincipal->addColumn(ViewPrefix + QLatin1String(spec.suffix), QString::fromUtf8(spec.caption),
                                         QLatin1String(spec.field), spec.width, spec.band);
        column->setVisible(spec.visible);
        column->setReadOnly(true);
    }
    column(QStringLiteral("MATERIAIS"))->setMultiLine(true);
    m_cxGridPrincipal->setDataSource(DS_MainTable());
    m_cxGridPrincipal->setContextMenu(PopupMenu1());
    // The colour is decided per row, so every cell of a row gets the same colour; the column
    // argument is ignored.
    m_cxGridPrincipal->setTextColorFunction(
        [this](int row, int) { return cxGridPrincipalDBBandedTableView1CustomDrawCell(row); });
    // A double click acts as Altera only while that command is enabled, so it never bypasses
    // enableCompanionCommands.
    kovar::ui::guardedConnect(m_cxGridPrincipal, &QAbstractItemView::doubleClicked, this,
                              [this] { cxGridPrincipalDBBandedTableView1CellDblClick(); });
}

void TF_SolicitacaoCompraLote::buildTranslations()
{
    m_siLang = new kovar::ui::TranslationTable(this);
    m_siLang->setObjectName(QStringLiteral("siLang_F_SolicitacaoCompraLote"));
    using T = kovar::ui::TranslationTable;
    // Only the texts this screen has in other languages; every other caption keeps its
    // Portuguese text in every language (a null text means "keep the original").
    const QString keep;
    m_siLang->add(objectName(), T::Caption, QStringLiteral("Solicitação de Compra"),
                  QStringLiteral("Solicitação de Compra Lote"), keep);
    m_siLang->add(QStringLiteral("lblEmpresa"), T::Caption, QStringLiteral("Empresa"), QStringLiteral("Empresa"), keep);
    m_siLang->add(QStringLiteral("lblPeriodo"), T::Caption, QStringLiteral("Período"), QStringLiteral("Período"), keep);

    // Bands and columns are not widgets: their captions are kept as named strings and set on
    // every change of language.
    const auto caption = [this](const QString &suffix, const QString &pt, const QString &es, const QString &en) {
        m_siLang->addString(ViewPrefix + suffix, pt, es, en);
    };
    caption(QStringLiteral("Band1"), QStringLiteral("Solicitação Compra"), keep, keep);
    caption(QStringLiteral("Band2"), QStringLiteral("Fechamento"), keep, keep);
    caption(QStringLiteral("Band3"), QStringLiteral("Aprovação"), keep, keep);
    caption(QStringLiteral("Band4"), QStringLiteral("Solicitações Relacionadas"), keep, keep);
    // Every column is registered with its Portuguese caption for all languages. The counter
    // columns are then registered again with their Spanish texts.
    for (const ColumnSpec &spec : Columns)
        caption(QString::fromLatin1(spec.suffix), QString::fromUtf8(spec.caption), keep, keep);
    caption(QStringLiteral("QUANTIDADE_SOLICITACAO"), QStringLiteral("Qtde"), QStringLiteral("Cantidad"), keep);
    caption(QStringLiteral("AGUARDANDO_APROVACAO"), QStringLiteral("Ag. Aprovação"), QStringLiteral("Es. Aprobación"),
            keep);
    caption(QStringLiteral("APROVADAS"), QStringLiteral("Aprovadas"), QStringLiteral("Aprobadas"), keep);
    caption(QStringLiteral("REPROVADAS"), QStringLiteral("Reprovadas"), QStringLiteral("Reprobadas"), keep);
    caption(QStringLiteral("EM_COMPRAS"), QStringLiteral("Em Compra"), QStringLiteral("En Compra"), keep);
    caption(QStringLiteral("COMPRADAS"), QStringLiteral("Compradas"), QStringLiteral("Compradas "), keep);
    caption(QStringLiteral("BAIXADAS"), QStringLiteral("Baixadas"), QStringLiteral("Descargado"), keep);

    // Portuguese is applied at once, so the grid has captions even without the session's data
    // module. With the module, the active language is applied next, and each later change of
    // language is applied as well.
    applyGridTranslations(kovar::ui::LanguageDispatcher::Portuguese);
    if (kovar::session::DataModule_Library) {
        kovar::ui::LanguageDispatcher &dispatcher = kovar::session::DataModule_Library->siLangDispatcher_Main();
        m_siLang->attach(this, &dispatcher);
        applyGridTranslations(dispatcher.activeLanguage());
        kovar::ui::guardedConnect(&dispatcher, &kovar::ui::LanguageDispatcher::languageChanged, this,
                                  [this](int language) { applyGridTranslations(language); });
    }
}

void TF_SolicitacaoCompraLote::applyGridTranslations(int language)
{
    // A language without texts of its own (outside 1 to 3) keeps the captions as they are.
    if (language < kovar::ui::LanguageDispatcher::Portuguese || language > kovar::ui::LanguageDispatcher::English)
        return;
    // Bands always take the stored text, while a column keeps its current caption when the stored
    // text is empty.
    for (kovar::ui::GridBand *band : m_cxGridPrincipal->bands())
        band->setCaption(m_siLang->string(band->objectName(), language));
    for (kovar::ui::GridColumn *column : m_cxGridPrincipal->gridColumns()) {
        const QString text = m_siLang->string(column->objectName(), language);
        if (!text.isEmpty())
            column->setCaption(text);
    }
}

kovar::ui::GridColumn *TF_SolicitacaoCompraLote::column(const QString &suffix) const
{
    return m_cxGridPrincipal->columnByName(ViewPrefix + suffix);
}

int TF_SolicitacaoCompraLote::utilizaBaixa() const
{
    // A null setting reads as 0, write-offs not used; the BAIXADAS column is shown only when the
    // setting is exactly 1.
    return utiliza_baixa.isNull() ? 0 : utiliza_baixa.toInt();
}

QVariant TF_SolicitacaoCompraLote::empresaSelecionada() const
{
    // An empty company list reads as 0, which the list statement takes as every company.
    if (!m_qEmpresa->active() || m_qEmpresa->isEmpty())
        return 0;
    return m_qEmpresa->fieldValue(QStringLiteral("CODIGO_EMPRESA"));
}

void TF_SolicitacaoCompraLote::FormShow()
{
    TF_EntryGrid5::FormShow();

    // Closing before opening makes the company list be read again each time the screen is shown.
    m_qEmpresa->close();
    m_qEmpresa->open();
    m_dbComboBoxEmpresa->setKeyValue(kovar::session::EmpresaAtual());

    // The period runs from 30 days before the server's date up to that date; the workstation's
    // clock is not used.
    const QDate today = kovar::session::DataHoraServidor().date();
    m_edtDataFinal->setDate(today);
    m_edtDataInicial->setDate(today.addDays(-30));

    // The setting is read on each show, so a changed configuration takes effect the next time the
    // screen is shown.
    utiliza_baixa = kovar::session::ValorConfig(QStringLiteral("Utiliza_Baixa_Solicit_Compra"));
    column(QStringLiteral("BAIXADAS"))->setVisible(utilizaBaixa() == 1);

    // Opens the list with the defaults just set.
    B_LocalizaClick();
}

void TF_SolicitacaoCompraLote::setSituationParams()
{
    kovar::db::Query &q = *MainTable();
    const auto box = [&q](const char *name, const QCheckBox *check) {
        // Each box is bound as the text that SituationFilter gives for checked or unchecked, under
        // the parameter name the list statement expects.
        q.paramByName(QLatin1String(name)).setAsString(SituationFilter::parameterValue(check->isChecked()));
    };
    box("aguardando", m_chkAguardaAprovacao);
    box("aprovada", m_chkAprovadas);
    box("nao_aprovada", m_chkNaoAprovadas);
    box("em_compra", m_chkEmCompras);
    box("comprada", m_chkCompradas);
    box("incompleta", m_chkIncompletas);
}

void TF_SolicitacaoCompraLote::B_LocalizaClick()
{
    // The parameters are set while the query is closed, and all of them are bound again, so the
    // list reflects the whole panel.
    TF_EntryGrid5::B_LocalizaClick();
    kovar::db::Query &q = *MainTable();
    q.close();
    q.paramByName(QStringLiteral("CODIGO_EMPRESA")).setValue(empresaSelecionada());
    q.paramByName(QStringLiteral("UTILIZA_BAIXA")).setAsInteger(utilizaBaixa());
    q.paramByName(QStringLiteral("DATA_INICIAL")).setAsDate(m_edtDataInicial->date());
    q.paramByName(QStringLiteral("DATA_FINAL")).setAsDate(m_edtDataFinal->date());
    setSituationParams();
    q.open();
}

void TF_SolicitacaoCompraLote::DBComboBoxEmpresaCloseUp()
{
    kovar::db::Query &q = *MainTable();
    q.close();
    // Only the company is rebound. The dates and boxes keep the values of the last search, so
    // edits to them since then apply only at the next search.
    q.paramByName(QStringLiteral("codigo_empresa")).setValue(empresaSelecionada());
    q.open();
}

void TF_SolicitacaoCompraLote::refillEmptyDate(kovar::ui::DateEdit *edit)
{
    // An emptied date edit is refilled with the server's date when it is left, so the search does
    // not bind an invalid date.
    if (!edit->date().isValid())
        edit->setDate(kovar::session::DataHoraServidor().date());
}

void TF_SolicitacaoCompraLote::edtDataInicialExit()
{
    refillEmptyDate(m_edtDataInicial);
}

void TF_SolicitacaoCompraLote::edtDataFinalExit()
{
    refillEmptyDate(m_edtDataFinal);
}

void TF_SolicitacaoCompraLote::MainTableAfterOpen()
{
    // After each open the commands are recomputed for the first row, and the loose-request query
    // moves to that row.
    TF_EntryGrid5::MainTableAfterOpen();
    enableCompanionCommands();
    openSolicitacaoCompraPadrao();
}

void TF_SolicitacaoCompraLote::MainTableAfterPost()
{
    TF_EntryGrid5::MainTableAfterPost();
    enableCompanionCommands();
}

void TF_SolicitacaoCompraLote::MainTableAfterDelete()
{
    TF_EntryGrid5::MainTableAfterDelete();
    enableCompanionCommands();
}

void TF_SolicitacaoCompraLote::enableCompanionCommands()
{
    // New makes a lot, so it needs the lot detail screen. Change and delete need the screen of the
    // current row: the lot detail screen for a lot, the request editor for a loose request. The
    // commands stay off without it, whatever the template decided.
    const bool lotDetail = m_loteDetalhe != nullptr;
    const bool editor = static_cast<bool>(LotBrowserCompanions::requestEditorFactory());
    const kovar::db::Query &q = *MainTable();
    // A row is a lot when its trimmed origin equals codes::OrigemLote; any other origin is handled
    // as a loose request.
    const bool lotRow = q.active() && !q.isEmpty()
                        && q.fieldValue(QStringLiteral("origem")).toString().trimmed() == codes::OrigemLote;
    // This only disables. Enabling stays with the template, so a command the template turned off
    // stays off here too.
    if (!lotDetail)
        B_Novo()->setEnabled(false);
    if (!(lotRow ? lotDetail : editor)) {
        B_Altera()->setEnabled(false);
        B_Exclui()->setEnabled(false);
    }
    // The context menu items mirror the buttons' final state, so the menu offers no command the
    // tool bar refuses.
    menuItem(QStringLiteral("Novo1"))->setEnabled(B_Novo()->isEnabled());
    menuItem(QStringLiteral("Altera1"))->setEnabled(B_Altera()->isEnabled());
    menuItem(QStringLiteral("Exclui1"))->setEnabled(B_Exclui()->isEnabled());
}

void TF_SolicitacaoCompraLote::openSolicitacaoCompraPadrao()
{
    m_qSolicitacaoCompraPadrao->close();
    // With no current row the parameter is bound as an integer null, so the query opens with no
    // row.
    const QVariant id = MainTable()->active() && !MainTable()->isEmpty()
                            ? MainTable()->fieldValue(QStringLiteral("id_solicitacao_compra"))
                            : QVariant();
    kovar::db::Param &param = m_qSolicitacaoCompraPadrao->paramByName(QStringLiteral("id_solicitacao_compra"));
    if (id.isNull())
        param.setNull(kovar::db::DataType::Integer);
    else
        param.setValue(id);
    m_qSolicitacaoCompraPadrao->open();
}

void TF_SolicitacaoCompraLote::B_NovoClick()
{
    if (!m_loteDetalhe)
        return;
    // NovoRegistro works on the list query itself. The search afterwards rereads the list with the
    // current filters.
    m_loteDetalhe->NovoRegistro(*MainTable());
    B_LocalizaClick();
}

void TF_SolicitacaoCompraLote::B_AlteraClick()
{
    changeOrDelete(false);
}

void TF_SolicitacaoCompraLote::B_ExcluiClick()
{
    changeOrDelete(true);
}

void TF_SolicitacaoCompraLote::cxGridPrincipalDBBandedTableView1CellDblClick()
{
    if (B_Altera()->isEnabled())
        B_AlteraClick();
}

void TF_SolicitacaoCompraLote::changeOrDelete(bool deleting)
{
    kovar::db::Query &q = *MainTable();
    if (!q.active() || q.isEmpty())
        return;
    const QString origem = q.fieldValue(QStringLiteral("origem")).toString().trimmed();
    // The row's origin picks the companion: a loose request goes to a fresh request editor, and a
    // lot goes to the lot detail screen.
    if (origem != codes::OrigemLote) {
        const auto &factory = LotBrowserCompanions::requestEditorFactory();
        if (!factory)
            return;
        // The loose request is reread for the current row just before editing, because its modify
        // and delete match only the values it was read with.
        openSolicitacaoCompraPadrao();
        // One editor per change or deletion, released on every way out.
        std::unique_ptr<SingleRequestEditor> editor = factory();
        // The editor is told it handles a loose request, origin OrigemPadrao, before it is given
        // the row.
        editor->setOrigem(codes::OrigemPadrao);
        if (deleting)
            editor->ExcluiRegistro(*m_qSolicitacaoCompraPadrao);
        else
            editor->AlteraRegistro(*m_qSolicitacaoCompraPadrao);
    } else {
        if (!m_loteDetalhe)
            return;
        if (deleting) {
            m_loteDetalhe->ExcluiRegistro(q, true);
        } else {
            // The write-off switch is handed over before each change, so the detail screen uses
            // the browser's current setting.
            m_loteDetalhe->setUtilizaBaixa(utilizaBaixa());
            m_loteDetalhe->AlteraRegistro(q);
        }
    }
    // The list is reread after each change or deletion, even a cancelled one, so its rows and
    // counters match what is stored.
    B_LocalizaClick();
}

QColor TF_SolicitacaoCompraLote::cxGridPrincipalDBBandedTableView1CustomDrawCell(int row) const
{
    const kovar::db::Query &q = *MainTable();
    // While a row is being edited every cell gets an invalid QColor, the default colour.
    if (editing(q))
        return QColor();
    const kovar::ui::DataSetModel *model = m_cxGridPrincipal->dataSetModel();
    // A null DATA_BAIXA becomes an empty string. The approval flag is passed trimmed, and a null
    // process or order number reads as 0.
    const QVariant baixa = model->value(row, QStringLiteral("DATA_BAIXA"));
    return SituationColours::browserTextColour(model->value(row, QStringLiteral("APROVADO")).toString().trimmed(),
                                               model->value(row, QStringLiteral("NUMERO_PROCESSO")).toDouble(),
                                               model->value(row, QStringLiteral("ORDEM_COMPRA")).toDouble(),
                                               baixa.isNull() ? QString() : baixa.toString(), utilizaBaixa());
}

void TF_SolicitacaoCompraLote::MainTableAfterInsert()
{
    // Defaults use the selected company; when the list shows every company (0), LotRules falls
    // back to the session's company.
    LotRules::applyDefaults(*MainTable(), empresaSelecionada());
}

void TF_SolicitacaoCompraLote::MainTableBeforePost()
{
    kovar::db::Query &q = *MainTable();
    // A blank description shows the warning and throws Abort, which cancels the post before any
    // lock or request write.
    if (const auto refusal = LotRules::checkBeforePost(q)) {
        kovar::ui::MessageService::warning(refusal->message, this);
        throw kovar::ui::Abort();
    }
    // Only a change to an existing lot locks, recounts and rewrites requests; an insert returns
    // here.
    if (q.state() != kovar::db::DataSetState::Edit)
        return;
    lockLotRow();
    recountLot();
    rewriteLotHeaderOnRequests();
}

void TF_SolicitacaoCompraLote::lockLotRow()
{
    // The save holds the lot's row before it touches the requests: every writer of the lot's
    // requests (a request save, a new request) holds the lot's row first too, so the two wait for
    // each other instead of deadlocking, and a request added meanwhile gets the new header.
    kovar::db::Query lock(QStringLiteral("data_base"));
    lock.setSql(LotBrowserStatements::bloqueioDoLote());
    lock.paramByName(QStringLiteral("id_solicitacao_lote")).setValue(MainTable()->fieldValue(QStringLiteral("id_solicitacao_lote")));
    // Opening runs the locking select. Closing the cursor does not release the lock, which lasts
    // until the transaction ends.
    lock.open();
    lock.close();
}

void TF_SolicitacaoCompraLote::recountLot()
{
    kovar::db::Query &q = *MainTable();
    m_qSolicitacaoRelacionada->close();
    // The counters are recomputed from the stored requests, so the save writes the current counts
    // rather than those read with the list.
    m_qSolicitacaoRelacionada->paramByName(QStringLiteral("ID_SOLICITACAO_LOTE"))
        .setValue(q.fieldValue(QStringLiteral("ID_SOLICITACAO_LOTE")));
    m_qSolicitacaoRelacionada->paramByName(QStringLiteral("UTILIZA_BAIXA")).setAsInteger(utilizaBaixa());
    m_qSolicitacaoRelacionada->open();
    // When the recount returns no row, the counters keep the values the list read.
    if (!m_qSolicitacaoRelacionada->isEmpty()) {
        for (const QString &name : CounterFields)
            q.setFieldValue(name, m_qSolicitacaoRelacionada->fieldValue(name));
    }
    m_qSolicitacaoRelacionada->close();
}

void TF_SolicitacaoCompraLote::rewriteLotHeaderOnRequests()
{
    kovar::db::Query &q = *MainTable();
    bool changed = false;
    for (const QString &name : HeaderFields) {
        const kovar::db::Field *field = q.fieldByName(name);
        // A field counts as changed when its value differs from the value read, or when it became
        // null or stopped being null.
        if (field->value() != field->oldValue() || field->isNull() != field->oldValue().isNull())
            changed = true;
    }
    if (!changed)
        return;
    // Runs inside the lot detail screen's save, so it commits or rolls back with the lot. Values
    // are bound as the lot row holds them (an empty value stays null).
    kovar::db::Query update(QStringLiteral("data_base"));
    update.setSql(LotBrowserStatements::cabecalhoDoLoteNasSolicitacoes());
    // The six header fields are bound by their own names, then the lot number that selects the
    // requests.
    for (const QString &name : HeaderFields)
        update.paramByName(name).setValue(q.fieldValue(name));
    update.paramByName(QStringLiteral("id_solicitacao_lote")).setValue(q.fieldValue(QStringLiteral("id_solicitacao_lote")));
    // One statement rewrites the header of every request of the lot, whether or not that request
    // differed from the old header.
    update.execSql();
}

} // namespace kovar::purchasing
