/*
 * Runs a list screen that owns its main query, an in-memory criterion query and a popup menu
 * mirroring the toolbar. Building sets up the top panel and client area, the buttons and menu,
 * both queries, the translations, and a key preview that starts off. Each non-spontaneous show
 * opens the criterion query, reads the permission flags and opens the main query. The query's
 * open, post and delete events keep the buttons and menu items in step. Filtering copies criterion
 * rows into the filter dialog and back on OK, and printing builds a report from the first grid
 * set. Every close, Esc included, runs FormClose through closeEvent.
 */
#include "tf_entrygrid5.h"

#include "criterionfilterdialog.h"
#include "enterkeyrule.h"
#include "gridkind.h"
#include "keypreview.h"
#include "permissionflags.h"
#include "tf_listagem5.h"
#include "titlesort.h"
#include "toolbarstrip.h"

#include <platform/db/datasource.h>
#include <platform/db/field.h>
#include <platform/db/query.h>
#include <platform/db/updatesql.h>
#include <platform/ui/abort.h>
#include <platform/ui/exceptionguard.h>
#include <platform/ui/flatbutton.h>
#include <QMenu> // grid.h holds a QPointer<QMenu> on a forward declaration
#include <platform/ui/grid.h>
#include <platform/ui/gridcolumn.h>
#include <platform/ui/languagedispatcher.h>
#include <platform/ui/popupmenu.h>
#include <platform/ui/screenreadiness.h>
#include <platform/ui/translationtable.h>
#include <session/tdatamodule_library.h>

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QShowEvent>
#include <QVBoxLayout>

#include <memory>

namespace kovar::framework {

namespace {
// The panel keeps this fixed height; the toolbar strip sits at its top and a stretch fills the
// rest.
constexpr int TemplatePanelHeight = 41;
const QSize ButtonSize(65, 26);
} // namespace

TF_EntryGrid5::TF_EntryGrid5(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("F_EntryGrid5"));
    setWindowTitle(QStringLiteral("EntryGrid5"));
    QFont formFont = font();
    formFont.setPixelSize(11);
    setFont(formFont);
    resize(619, 323);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_templatePanel1 = new QWidget(this);
    m_templatePanel1->setObjectName(QStringLiteral("Template_Panel1"));
    m_templatePanel1->setFixedHeight(TemplatePanelHeight);
    auto *panelLayout = new QVBoxLayout(m_templatePanel1);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    m_panelToolBar = new ToolBarStrip(m_templatePanel1);
    panelLayout->addWidget(m_panelToolBar);
    panelLayout->addStretch(1);
    layout->addWidget(m_templatePanel1);
    m_clientArea = new QWidget(this);
    m_clientArea->setObjectName(QStringLiteral("ClientArea"));
    auto *clientLayout = new QVBoxLayout(m_clientArea);
    clientLayout->setContentsMargins(0, 0, 0, 0);
    // Stretch factor 1 gives the client area all the height the fixed panel leaves.
    layout->addWidget(m_clientArea, 1);

    buildToolBar();
    buildMenu();
    buildData();
    buildTranslations();

    // The preview callback receives the focused widget and the key, and returns FormKeyPress's
    // answer as whether the key is swallowed. It is disabled until setKeyPreview(true).
    m_keyPreview = new KeyPreview(this, [this](QWidget *focused, QKeyEvent *event) {
        return FormKeyPress(focused, event);
    });
    m_keyPreview->setEnabled(false);
}

TF_EntryGrid5::~TF_EntryGrid5()
{
    // FormDestroy: the main query closes with the screen.
    m_mainTable->close();
}

void TF_EntryGrid5::buildToolBar()
{
    using kovar::ui::Glyphs;
    ToolBarStrip *strip = m_panelToolBar;
    m_bNovo = strip->addFlatButton(QStringLiteral("B_Novo"), QStringLiteral("&Novo"), Glyphs::New,
                                   QStringLiteral("Cria um novo registro"), ButtonSize);
    m_bAltera = strip->addFlatButton(QStringLiteral("B_Altera"), QStringLiteral("&Altera"), Glyphs::Edit,
                                     QStringLiteral("Altera o registro corrente"), ButtonSize);
    m_bExclui = strip->addFlatButton(QStringLiteral("B_Exclui"), QStringLiteral("&Exclui"), Glyphs::Delete,
                                     QStringLiteral("Exclui o registro corrente"), ButtonSize);
    strip->addDivider(QStringLiteral("ToolButton1"), 8);
    m_bLocaliza = strip->addFlatButton(QStringLiteral("B_Localiza"), QStringLiteral("&Localiza"), Glyphs::Find,
                                       QStringLiteral("Localiza um registro"), ButtonSize);
    m_bFiltro = strip->addFlatButton(QStringLiteral("B_Filtro"), QStringLiteral("&Filtro"), Glyphs::Filter,
                                     QStringLiteral("Filtra os dados"), ButtonSize);
    m_bPrint = strip->addFlatButton(QStringLiteral("B_Print"), QStringLiteral("&Imprime"), Glyphs::Print,
                                    QStringLiteral("Imprime relatório de conferência"), ButtonSize);
    strip->addDivider(QStringLiteral("ToolButton2"), 8);
    m_bSair = strip->addFlatButton(QStringLiteral("B_Sair"), QStringLiteral("&Sair"), Glyphs::Exit,
                                   QStringLiteral("Fechar a janela"), ButtonSize);

    using kovar::ui::guardedConnect;
    guardedConnect(m_bNovo, &QToolButton::clicked, this, [this] { B_NovoClick(); });
    guardedConnect(m_bAltera, &QToolButton::clicked, this, [this] { B_AlteraClick(); });
    guardedConnect(m_bExclui, &QToolButton::clicked, this, [this] { B_ExcluiClick(); });
    guardedConnect(m_bLocaliza, &QToolButton::clicked, this, [this] { B_LocalizaClick(); });
    guardedConnect(m_bFiltro, &QToolButton::clicked, this, [this] { B_FiltroClick(); });
    guardedConnect(m_bPrint, &QToolButton::clicked, this, [this] { B_PrintClick(); });
    guardedConnect(m_bSair, &QToolButton::clicked, this, [this] { B_SairClick(); });
}

void TF_EntryGrid5::buildMenu()
{
    m_popupMenu1 = new kovar::ui::PopupMenu(this);
    m_popupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    auto *menu = m_popupMenu1;
    // Each item clicks its button whatever the button's state; the item's own enabled state is
    // what stops it.
    menu->addItem(QStringLiteral("Novo1"), QStringLiteral("&Novo"), QKeySequence(Qt::Key_Insert), m_bNovo);
    menu->addItem(QStringLiteral("Altera1"), QStringLiteral("&Altera"), QKeySequence(Qt::ALT | Qt::Key_Return),
                  m_bAltera);
    menu->addItem(QStringLiteral("Exclui1"), QStringLiteral("&Exclui"), QKeySequence(Qt::CTRL | Qt::Key_Delete),
                  m_bExclui);
    menu->addNamedSeparator(QStringLiteral("N1"));
    menu->addItem(QStringLiteral("Filtro1"), QStringLiteral("&Filtro"), QKeySequence(Qt::CTRL | Qt::Key_F), m_bFiltro);
    menu->addItem(QStringLiteral("Imprime1"), QStringLiteral("&Imprime"), QKeySequence(Qt::CTRL | Qt::Key_P),
                  m_bPrint);
    menu->addNamedSeparator(QStringLiteral("N2"));
    menu->addItem(QStringLiteral("Sair1"), QStringLiteral("&Sair"), QKeySequence(Qt::ALT | Qt::Key_F4), m_bSair);
    // Attaching makes the menu's shortcuts and popup work on this dialog.
    menu->attachTo(this);
}

void TF_EntryGrid5::buildData()
{
    const QString alias = QStringLiteral("Data_Base");
    m_updMainTable = new kovar::db::UpdateSql(this);
    m_updMainTable->setObjectName(QStringLiteral("UPD_MainTable"));
    m_mainTable = new kovar::db::Query(alias, this);
    m_mainTable->setObjectName(QStringLiteral("MainTable"));
    m_mainTable->setCachedUpdates(true);
    m_mainTable->setUpdateObject(m_updMainTable);
    // Every open, post and delete of the main query recalculates the enabled state of buttons and
    // menu items.
    m_mainTable->events().afterOpen = [this](kovar::db::Query &) { MainTableAfterOpen(); };
    m_mainTable->events().afterPost = [this](kovar::db::Query &) { MainTableAfterPost(); };
    m_mainTable->events().afterDelete = [this](kovar::db::Query &) { MainTableAfterDelete(); };
    m_dsMainTable = new kovar::db::DataSource(m_mainTable, this);
    m_dsMainTable->setObjectName(QStringLiteral("DS_MainTable"));

    // The criterion rows live in memory only: the update statements are comments.
    m_updCriterio = new kovar::db::UpdateSql(this);
    m_updCriterio->setObjectName(QStringLiteral("Upd_Criterio"));
    m_updCriterio->setSql(kovar::db::UpdateKind::Modify, {QStringLiteral("/* inserido para permitir alterar */")});
    m_updCriterio->setSql(kovar::db::UpdateKind::Insert, {QStringLiteral("/* inserido para permitir inserir */")});
    m_updCriterio->setSql(kovar::db::UpdateKind::Delete, {QStringLiteral("/* inserido para permitir excluir */")});
    m_qCriterioFiltro2 = new kovar::db::Query(alias, this);
    m_qCriterioFiltro2->setObjectName(QStringLiteral("Q_Criterio_Filtro2"));
    // "where 1 = 0" makes the statement yield no rows, only the five blank-padded columns that a
    // criterion row needs, so each open starts with an empty criterion.
    m_qCriterioFiltro2->setSql(QStringList{
        QStringLiteral("select  rpad(' ',2) conector,"),
        QStringLiteral("rpad(' ',30) campo,"),
        QStringLiteral("rpad(' ',15) operador,"),
        QStringLiteral("rpad(' ',40) valor1,"),
        QStringLiteral("rpad(' ',40) valor2"),
        QStringLiteral("where 1 = 0"),
    });
    // With cached updates and the comment-only update statements, rows can be appended and posted
    // in memory.
    m_qCriterioFiltro2->setCachedUpdates(true);
    m_qCriterioFiltro2->setUpdateObject(m_updCriterio);
}

void TF_EntryGrid5::buildTranslations()
{
    m_siLang = new kovar::ui::TranslationTable(this);
    m_siLang->setObjectName(QStringLiteral("siLang_F_EntryGrid5"));
    using T = kovar::ui::TranslationTable;
    // Registers one caption set for the button and, when an item name is given, for its menu item
    // too. B_Localiza passes an empty name because it has no menu item.
    const auto both = [this](const QString &button, const QString &item, const QString &pt, const QString &es,
                             const QString &en) {
        m_siLang->add(button, T::Caption, pt, es, en);
        if (!item.isEmpty())
            m_siLang->add(item, T::Caption, pt, es, en);
    };
    both(QStringLiteral("B_Novo"), QStringLiteral("Novo1"), QStringLiteral("&Novo"), QStringLiteral("&Nuevo"),
         QStringLiteral("&New"));
    both(QStringLiteral("B_Altera"), QStringLiteral("Altera1"), QStringLiteral("&Altera"), QStringLiteral("&Edita"),
         QStringLiteral("&Edit"));
    both(QStringLiteral("B_Exclui"), QStringLiteral("Exclui1"), QStringLiteral("&Exclui"), QStringLiteral("&Borra"),
         QStringLiteral("&Delete"));
    both(QStringLiteral("B_Localiza"), QString(), QStringLiteral("&Localiza"), QStringLiteral("En&contra"),
         QStringLiteral("&Find"));
    both(QStringLiteral("B_Filtro"), QStringLiteral("Filtro1"), QStringLiteral("&Filtro"), QStringLiteral("&Filtro"),
         QStringLiteral("&Filter"));
    both(QStringLiteral("B_Print"), QStringLiteral("Imprime1"), QStringLiteral("&Imprime"),
         QStringLiteral("&Imprime"), QStringLiteral("&Print"));
    both(QStringLiteral("B_Sair"), QStringLiteral("Sair1"), QStringLiteral("&Sair"), QStringLiteral("&Salir"),
         QStringLiteral("E&xit"));
    // The Portuguese text ends in a blank because B_PrintClick appends the window title directly
    // to it.
    m_siLang->addString(QStringLiteral("IDS_0"), QStringLiteral("Listagem "), QStringLiteral("Listado"),
                        QStringLiteral("Report"));
    if (kovar::session::DataModule_Library)
        m_siLang->attach(this, &kovar::session::DataModule_Library->siLangDispatcher_Main());
}

QAction *TF_EntryGrid5::menuItem(const QString &name) const
{
    // Ativa_Desativa_Botoes uses the result without a null check, so each name it asks for must
    // have been added in buildMenu.
    return m_popupMenu1->item(name);
}

void TF_EntryGrid5::setKeyPreview(bool on)
{
    m_keyPreview->setEnabled(on);
}

bool TF_EntryGrid5::keyPreview() const
{
    return m_keyPreview->isEnabled();
}

void TF_EntryGrid5::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for example a restore. Skipping them
    // runs FormShow only when the program shows the dialog.
    if (event->spontaneous())
        return;
    kovar::ui::guard([this] { FormShow(); });
    // Whatever the show handlers read, the screen now shows it (an empty grid after a failure).
    kovar::ui::ScreenReadiness::announce(this, m_mainTable->active() ? m_mainTable->recordCount() : 0);
}

void TF_EntryGrid5::FormShow()
{
    // Opened fresh on each showing, since FormClose closes it, so the criterion starts empty every
    // time.
    m_qCriterioFiltro2->open();
    // Let the window paint before the queries run.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    // The flags are read again on every showing, so the buttons follow the session's current
    // permissions.
    const PermissionFlags flags = PermissionFlags::read();
    NO_Insert = flags.NO_Insert;
    NO_Update = flags.NO_Update;
    NO_Delete = flags.NO_Delete;
    m_mainTable->open();
    Ativa_Desativa_Botoes();
}

void TF_EntryGrid5::closeEvent(QCloseEvent *event)
{
    kovar::ui::guard([this] { FormClose(); });
    // During the base closeEvent, reject() sees this flag and does the plain rejection instead of
    // calling close() again.
    m_closing = true;
    QDialog::closeEvent(event); // rejects the dialog, which ends a modal showing
    m_closing = false;
}

void TF_EntryGrid5::reject()
{
    // Esc (and any other rejection) closes the screen as its close command does, so FormClose
    // and a descendant's close handling run; the rejection itself comes from closeEvent.
    if (m_closing)
        QDialog::reject();
    else
        close();
}

void TF_EntryGrid5::FormClose()
{
    // The criterion rows are discarded with the showing; the main statement keeps its filter.
    m_qCriterioFiltro2->close();
}

void TF_EntryGrid5::MainTableAfterOpen()
{
    Ativa_Desativa_Botoes();
}

void TF_EntryGrid5::MainTableAfterPost()
{
    Ativa_Desativa_Botoes();
}

void TF_EntryGrid5::MainTableAfterDelete()
{
    Ativa_Desativa_Botoes();
}

void TF_EntryGrid5::enableIfVisible(kovar::ui::FlatButton *button, bool enabled)
{
    // A hidden button keeps whatever state it has.
    if (!button->isHidden())
        button->setEnabled(enabled);
}

void TF_EntryGrid5::Ativa_Desativa_Botoes()
{
    m_bNovo->setEnabled(!NO_Insert);
    // An inactive or empty query, for example active with 0 records, disables Altera, Exclui and
    // Imprime. Exclui also needs NO_Delete to be false.
    const bool hasRecords = m_mainTable->active() && m_mainTable->recordCount() > 0;
    enableIfVisible(m_bAltera, hasRecords);
    enableIfVisible(m_bExclui, hasRecords && !NO_Delete);
    enableIfVisible(m_bPrint, hasRecords);

    // Menu items copy their buttons' state, so a hidden button's kept state carries over to its
    // item. Filtro and Sair always stay enabled.
    menuItem(QStringLiteral("Novo1"))->setEnabled(m_bNovo->isEnabled());
    menuItem(QStringLiteral("Altera1"))->setEnabled(m_bAltera->isEnabled());
    menuItem(QStringLiteral("Exclui1"))->setEnabled(m_bExclui->isEnabled());
    menuItem(QStringLiteral("Imprime1"))->setEnabled(m_bPrint->isEnabled());
    menuItem(QStringLiteral("Filtro1"))->setEnabled(true);
    menuItem(QStringLiteral("Sair1"))->setEnabled(true);
}

void TF_EntryGrid5::B_LocalizaClick()
{
    QWidget *focused = focusWidget();
    if (!focused)
        return;
    focused->clearFocus();
    // An exit check that refused took the focus back: the search must not go on.
    if (focused->hasFocus())
        throw kovar::ui::Abort();
}

void TF_EntryGrid5::copyCriterion(kovar::db::Query &source, kovar::db::Query &target)
{
    // Closing and reopening the target makes the copy start from a fresh open.
    target.close();
    target.open();
    source.first();
    while (!source.eof()) {
        target.append();
        // Fields are copied by position up to the smaller field count: with five source columns
        // and three target columns, only the first three are copied. An empty source leaves the
        // target open with no appended rows.
        const int columns = std::min(source.fieldCount(), target.fieldCount());
        for (int i = 0; i < columns; ++i)
            target.field(i)->setValue(source.field(i)->value());
        target.post();
        source.next();
    }
}

void TF_EntryGrid5::B_FiltroClick()
{
    const CriterionFilterDialog::Factory &factory = CriterionFilterDialog::factory();
    // With no factory registered, the filter button does nothing.
    if (!factory)
        return;
    std::unique_ptr<CriterionFilterDialog> dialog = factory(this);
    // The global pointer refers to the dialog only while it exists. It is cleared on both the
    // normal and the exception path before the unique_ptr destroys the dialog.
    F_FiltroGlobal2 = dialog.get();
    try {
        copyCriterion(*m_qCriterioFiltro2, dialog->Q_Criterio());
        dialog->Filtro(*m_mainTable);
        // Only an OK stores the edited criterion. Cancelling keeps the earlier rows for the next
        // filter.
        if (dialog->OK())
            copyCriterion(dialog->Q_Criterio(), *m_qCriterioFiltro2);
    } catch (...) {
        F_FiltroGlobal2 = nullptr;
        throw;
    }
    F_FiltroGlobal2 = nullptr;
}

void TF_EntryGrid5::B_PrintClick()
{
    kovar::ui::Grid *grid = nullptr;
    TF_Listagem5::GridKind kind = TF_Listagem5::GridKind::Plain;
    // The first grid that is set wins, in the order Grid, cxGridTV, cxGridBandTV; with none set
    // nothing is printed.
    if (Grid) {
        grid = Grid;
    } else if (cxGridTV) {
        grid = cxGridTV;
        kind = TF_Listagem5::GridKind::Table;
    } else if (cxGridBandTV) {
        grid = cxGridBandTV;
        kind = TF_Listagem5::GridKind::Banded;
    }
    if (!grid)
        return;
    // The report has qApp as its parent and is deleted by the unique_ptr when this method returns
    // after Preview.
    auto report = std::make_unique<TF_Listagem5>(qApp);
    report->CriaRelatorio(grid, kind);
    // With the Portuguese text and window title "Clientes", the caption reads "Listagem Clientes".
    report->item(QStringLiteral("QRLabel1"))
        ->setCaption(m_siLang->string(QStringLiteral("IDS_0")) + windowTitle());
    report->Preview();
}

void TF_EntryGrid5::B_SairClick()
{
    close();
}

void TF_EntryGrid5::CliqueTitulo(kovar::ui::Grid *grid, kovar::ui::GridColumn *column)
{
    kovar::db::Query *query = TitleSort::queryOf(grid);
    if (!query || !column)
        return;
    TitleSort::sort(*query, TitleSort::Rule::ListScreen, column->fieldName());
}

void TF_EntryGrid5::CliqueTituloCxGrid(kovar::ui::Grid *view, kovar::ui::GridColumn *column, Qt::SortOrder order)
{
    kovar::db::Query *query = TitleSort::queryOf(view);
    if (!query || !column)
        return;
    // The classic-grid path in CliqueTitulo passes no direction; this one passes the view's sort
    // order as ASC or DESC.
    const QString direction = order == Qt::AscendingOrder ? QStringLiteral("ASC") : QStringLiteral("DESC");
    TitleSort::sort(*query, TitleSort::Rule::ListScreen, column->fieldName(), direction);
}

bool TF_EntryGrid5::FormKeyPress(QWidget *focused, QKeyEvent *event)
{
    // Returns whether the list-screen Enter rule consumed the key; true stops the key from
    // reaching the dialog.
    return EnterKeyRule::apply(EnterKeyRule::ListScreen, this, focused, event);
}

void TF_EntryGrid5::keyPressEvent(QKeyEvent *event)
{
    // Without key preview the form sees a key only when no control has the focus.
    if (!keyPreview() && EnterKeyRule::isEnter(event) && (!focusWidget() || focusWidget() == this)) {
        bool swallowed = false;
        // swallowed starts false, so if FormKeyPress fails inside the guard, the key still goes on
        // to QDialog.
        kovar::ui::guard([&] { swallowed = FormKeyPress(this, event); });
        if (swallowed)
            return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace kovar::framework
