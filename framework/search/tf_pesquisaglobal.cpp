/*
 * A modal dialog that runs a statement the caller has already placed in its query, lists the rows
 * in a read-only grid and, on confirmation, keeps every column of the current row. Open() calls
 * FormShow(), which binds :WordSearch when the search panel is offered and opens the query before
 * exec() starts. Each search rebinds that parameter from the typed word and the chosen radio mode,
 * then reopens the same statement. Clicking a grid title goes through OrdenaGrid, which rewrites
 * the statement's sort and puts back the old text if the server rejects the new one. keyPressEvent
 * routes Return, Escape and F3 according to whether the grid or the panel has the focus.
 */
#include "tf_pesquisaglobal.h"

#include "searchstatement.h"
#include "waitcursor.h"
#include "wordsearch.h"

#include <platform/db/datasource.h>
#include <platform/db/field.h>
#include <platform/db/query.h>
#include <platform/ui/abort.h>
#include <platform/ui/datasetmodel.h>
#include <platform/ui/exceptionguard.h>
#include <platform/ui/grid.h>
#include <platform/ui/gridcolumn.h>
#include <platform/ui/messageservice.h>
#include <platform/ui/windowfit.h>

#include <QAction>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace kovar::framework {

namespace {

// Name of the query parameter that searchPattern() is bound to; the caller's statement has to use
// it whenever WordSearch is set.
const QString WordSearchParameter = QStringLiteral("WordSearch");
// Size the dialog is laid out for: the constructor resizes to it, and showEvent hands it to
// WindowFit::toGrid.
const QSize DesignSize(426, 336);

// Builds an auto-raised tool button as a child of `parent`, so Qt deletes it along with its
// parent.
QToolButton *toolButton(const QString &name, const QString &caption, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(name);
    button->setText(caption);
    button->setAutoRaise(true);
    return button;
}

QRadioButton *radio(const QString &name, const QString &caption, const QString &hint, QWidget *parent)
{
    auto *button = new QRadioButton(caption, parent);
    button->setObjectName(name);
    button->setToolTip(hint);
    return button;
}

// Adding the action to `owner` is what puts it in the owner's right-click menu when the owner uses
// Qt::ActionsContextMenu.
QAction *menuEntry(const QString &name, const QString &caption, const QKeySequence &key, QWidget *owner)
{
    auto *action = new QAction(caption, owner);
    action->setObjectName(name);
    action->setShortcut(key);
    // The keys are read by the dialog itself (they act only while the grid has the focus); the
    // shortcut is shown in the grid's menu.
    action->setShortcutContext(Qt::WidgetShortcut);
    owner->addAction(action);
    return action;
}

} // namespace

TF_PesquisaGlobal::TF_PesquisaGlobal(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("F_PesquisaGlobal"));
    setWindowTitle(QStringLiteral("Pesquisa "));
    setModal(true);

    // The query and its data source are children of the dialog and die with it; the SQL starts as
    // a single empty line until the caller fills it through Query().
    m_query = new db::Query(QStringLiteral("Data_Base"), this);
    m_query->setObjectName(QStringLiteral("Query"));
    m_query->setSql(QStringList{QString()});
    m_dataSource = new db::DataSource(m_query, this);
    m_dataSource->setObjectName(QStringLiteral("DataSource1"));

    // The data source must already exist here, because the grid binds to it while the widgets are
    // built.
    buildWidgets();
    resize(DesignSize);
}

TF_PesquisaGlobal::~TF_PesquisaGlobal() = default;

void TF_PesquisaGlobal::buildWidgets()
{
    auto *layout = new QVBoxLayout(this);
    auto *toolBar = new QHBoxLayout;
    m_ok = toolButton(QStringLiteral("B_OK"), QStringLiteral("&OK"), this);
    m_cancel = toolButton(QStringLiteral("B_Cancela"), QStringLiteral("&Cancela"), this);
    m_table = toolButton(QStringLiteral("B_Tabela"), QStringLiteral("&Tabela"), this);
    m_table->setVisible(false);
    toolBar->addWidget(m_ok);
    toolBar->addWidget(m_cancel);
    toolBar->addWidget(m_table);
    toolBar->addStretch(1);
    layout->addLayout(toolBar);
    layout->addWidget(buildPanel());

    m_grid = new ui::Grid(this);
    m_grid->setObjectName(QStringLiteral("DBGrid1"));
    m_grid->setReadOnly(true);
    m_grid->setDataSource(m_dataSource);
    // The requested order is ignored: OrdenaGrid decides the direction from the statement's text.
    // The column is found again by field name, since grid and model positions can differ.
    m_grid->setSortHandler([this](ui::GridColumn *column, Qt::SortOrder) {
        OrdenaGrid(m_grid, m_grid->dataSetModel()->columnOf(column->fieldName()));
    });
    // With this policy, the three actions added to the grid below make up its right-click menu.
    m_grid->setContextMenuPolicy(Qt::ActionsContextMenu);
    layout->addWidget(m_grid, 1);

    // The grid's menu: its keys act only while the grid has the focus.
    m_okAction = menuEntry(QStringLiteral("OK1"), QStringLiteral("OK"), QKeySequence(Qt::Key_Return), m_grid);
    m_cancelAction = menuEntry(QStringLiteral("Cancela1"), QStringLiteral("Cancela"), QKeySequence(Qt::Key_Escape),
                               m_grid);
    m_searchAction = menuEntry(QStringLiteral("Pesquisar1"), QStringLiteral("&Pesquisar"), QKeySequence(Qt::Key_F3),
                               m_grid);

    connect(m_ok, &QToolButton::clicked, this, &QDialog::accept);
    connect(m_cancel, &QToolButton::clicked, this, &QDialog::reject);
    // The menu actions and the double click press the tool buttons rather than calling accept or
    // reject directly, so each way of confirming or cancelling goes through the same clicked
    // signal.
    connect(m_okAction, &QAction::triggered, m_ok, &QToolButton::click);
    connect(m_cancelAction, &QAction::triggered, m_cancel, &QToolButton::click);
    // The F3 entry and the panel button both run B_PesquisaClick under ui::guardedConnect.
    ui::guardedConnect(m_searchAction, &QAction::triggered, this, [this] { B_PesquisaClick(); });
    ui::guardedConnect(m_pesquisa, &QPushButton::clicked, this, [this] { B_PesquisaClick(); });
    connect(m_grid, &QTableView::doubleClicked, m_ok, &QToolButton::click);
}

QWidget *TF_PesquisaGlobal::buildPanel()
{
    m_panel = new QWidget(this);
    m_panel->setObjectName(QStringLiteral("Panel1"));
    auto *layout = new QHBoxLayout(m_panel);
    layout->setContentsMargins(2, 2, 2, 2);
    auto *label = new QLabel(QStringLiteral("Modo de Pesquisa:"), m_panel);
    // The initial "%" only lasts until FormShow clears the field before each showing.
    m_word = new QLineEdit(QStringLiteral("%"), m_panel);
    m_word->setObjectName(QStringLiteral("Word_Search"));
    // Room for a word of a name or a code, however narrow the dialog starts.
    m_word->setMinimumWidth(160);
    m_contains = radio(QStringLiteral("RadioButton1"), QStringLiteral("Conteúdo"),
                       QStringLiteral("Considera o conteúdo do campo para executar a pesquisa"), m_panel);
    m_startsWith = radio(QStringLiteral("RadioButton2"), QStringLiteral("Iniciado por"),
                         QStringLiteral("Considera o início do campo para executar a pesquisa"), m_panel);
    m_endsWith = radio(QStringLiteral("RadioButton3"), QStringLiteral("Finalizado por"),
                       QStringLiteral("Considera o final do campo para executar a pesquisa"), m_panel);
    m_contains->setChecked(true);
    m_pesquisa = new QPushButton(QStringLiteral("&Pesquisar"), m_panel);
    m_pesquisa->setObjectName(QStringLiteral("B_Pesquisa"));
    // Without auto-default, Return in the line edit does not press this button; keyPressEvent
    // handles Return instead.
    m_pesquisa->setAutoDefault(false);
    layout->addWidget(label);
    layout->addWidget(m_word, 1);
    layout->addWidget(m_contains);
    layout->addWidget(m_startsWith);
    layout->addWidget(m_endsWith);
    layout->addWidget(m_pesquisa);
    return m_panel;
}

// The word is upper-cased and trimmed, and the mode decides where "%" goes. For example, " ab "
// gives "AB%" with Iniciado por, "%AB" with Finalizado por and "%AB%" with Conteúdo; an empty word
// with Conteúdo gives "%%", which matches every row.
QString TF_PesquisaGlobal::searchPattern() const
{
    // The typed word's own wildcards are looked for literally; only the mode adds any.
    const QString word = WordSearch::escapedForLike(m_word->text().toUpper().trimmed());
    const QString percent = QStringLiteral("%");
    if (m_startsWith->isChecked())
        return word + percent;
    if (m_endsWith->isChecked())
        return percent + word;
    return percent + word + percent;
}

void TF_PesquisaGlobal::setWordParameter()
{
    m_query->paramByName(WordSearchParameter).setValue(searchPattern());
}

void TF_PesquisaGlobal::B_PesquisaClick()
{
    WaitCursor wait;
    setWordParameter();
    // Closing before opening makes the query run again with the new parameter value, and the grid
    // reloads.
    m_query->close();
    m_query->open();
}

void TF_PesquisaGlobal::FormShow()
{
    // F3 is available only in word-search mode; keyPressEvent also checks this flag before
    // triggering.
    m_searchAction->setEnabled(m_wordSearch);
    m_word->clear();
    m_panel->setVisible(m_wordSearch);
    // Without word search the parameter is never touched, so the caller's statement does not need
    // :WordSearch.
    if (m_wordSearch)
        setWordParameter();
    m_query->close();
    m_query->open();
}

void TF_PesquisaGlobal::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // This runs after the base showEvent, so the dialog has been laid out before it is fitted
    // around the grid.
    ui::WindowFit::toGrid(this, m_grid, DesignSize);
    if (m_wordSearch)
        m_word->setFocus();
    else
        m_grid->setFocus();
}

QVariant TF_PesquisaGlobal::Open()
{
    // Closes the query on every way out of Open, including a return after rejection and an
    // exception thrown by FormShow or exec.
    struct CloseOnExit
    {
        db::Query &query;
        ~CloseOnExit() { query.close(); }
    } closeOnExit{*m_query};

    // Opening before the window shows lets a rejected statement reach the caller, with nothing
    // shown, as the other variants do.
    FormShow();
    if (exec() != QDialog::Accepted)
        return QVariant();

    // When the query is inactive or empty, each column becomes Null, but the list still holds one
    // entry per field, so GetResults keeps the same positions.
    const bool hasRow = m_query->active() && !m_query->isEmpty();
    QVariantList row;
    for (const db::Field *field : m_query->fields())
        row.append(hasRow && !field->isNull() ? field->value() : QVariant());
    // m_results is replaced only here, after acceptance; a rejected Open returns earlier and
    // leaves the previous row in place.
    m_results = row;
    // The value is 1-based: ResultField 1 reads entry 0. A value of 0, or one past the field
    // count, falls outside the list and gives a Null QVariant.
    return m_results.value(m_resultField - 1);
}

QVariant TF_PesquisaGlobal::GetResults(int index) const
{
    return m_results.value(index - 1);
}

void TF_PesquisaGlobal::OrdenaGrid(QTableView *grid, int column)
{
    // Works for any QTableView whose model is a ui::DataSetModel; any other grid, or a column
    // without a field, leaves the statement unchanged.
    auto *model = grid ? qobject_cast<ui::DataSetModel *>(grid->model()) : nullptr;
    db::Query *query = model ? model->dataSet() : nullptr;
    const db::Field *field = model ? model->fieldOf(column) : nullptr;
    if (!query || !field)
        return;

    WaitCursor wait;
    const QStringList oldLines = query->sql();
    // The parameter values are copied before the statement changes and reassigned after setSql, so
    // bound values such as :WordSearch carry over to the re-sorted statement.
    const db::Params kept = query->params();
    QString text;
    // Each line ends with a newline so toggledSort sees the whole text. For example, {"SELECT A",
    // "FROM T"} becomes "SELECT A\nFROM T\n", and splitting it back yields a trailing empty line.
    for (const QString &line : oldLines)
        text += line + QLatin1Char('\n');
    const QString sorted = SearchStatement::toggledSort(text, field->fieldName());

    auto reopen = [&](const QStringList &lines) {
        query->close();
        query->setSql(lines);
        query->params().assignValues(kept);
        query->open();
    };
    try {
        reopen(sorted.split(QLatin1Char('\n')));
    } catch (const ui::Abort &) {
        throw;
    } catch (const std::exception &) {
        ui::MessageService::error(QStringLiteral("Erro no filtro!"), grid);
        reopen(oldLines);
    }
}

void TF_PesquisaGlobal::keyPressEvent(QKeyEvent *event)
{
    // The dialog's focus child, so that the keys follow the focus also while another window is active.
    const bool inGrid = focusWidget() == m_grid;
    // The panel counts only while it is shown, so focus left inside a hidden panel is treated as
    // neither case.
    const bool inPanel = m_panel->isVisible() && m_panel->isAncestorOf(focusWidget());
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (inPanel) {
            // "&Localizar" of the search panel: search, then continue in the grid.
            if (ui::guard([this] { B_PesquisaClick(); }) && isVisible())
                m_grid->setFocus();
        } else if (inGrid) {
            m_okAction->trigger();
        }
        // Return is consumed even outside the grid and the panel, so QDialog never turns it into a
        // default-button press.
        return;
    case Qt::Key_Escape:
        if (inGrid)
            m_cancelAction->trigger();
        // Escape is consumed outside the grid as well, so QDialog's own Escape handling never
        // rejects the dialog from the panel.
        return;
    case Qt::Key_F3:
        if (inGrid && m_searchAction->isEnabled())
            m_searchAction->trigger();
        return;
    default:
        // Every other key keeps QDialog's handling.
        QDialog::keyPressEvent(event);
    }
}

} // namespace kovar::framework
