/*
 * Holds the dialog part shared by the search dialogs: a query on the database alias, its data
 * source and a grid, laid out under a tool bar and a search panel. search() has SearchWordCheck
 * vet the word, WordSearch build the condition and SearchStatement splice it into the statement's
 * marker lines. It then binds the word as the parameter, reopens the query and calls afterSearch.
 * A title click re-sorts the current statement the same way. Variants change the behaviour only
 * through the virtual hooks, and the key handler sends Enter either to the search or to OK.
 */
#include "wordsearchdialog.h"

#include "searchstatement.h"
#include "searchwordcheck.h"
#include "waitcursor.h"

#include <platform/db/datasource.h>
#include <platform/db/field.h>
#include <platform/db/query.h>
#include <platform/ui/abort.h>
#include <platform/ui/datasetmodel.h>
#include <platform/ui/exceptionguard.h>
#include <platform/ui/grid.h>
#include <platform/ui/messageservice.h>
#include <platform/ui/windowfit.h>

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRadioButton>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace kovar::framework {

namespace {

// The connection alias on which the dialog's query is created.
const char *const DatabaseAlias = "Data_Base";

QToolButton *toolButton(const QString &name, const QString &caption, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(name);
    button->setText(caption);
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setAutoRaise(true);
    return button;
}

QRadioButton *radio(const QString &name, const QString &caption, QWidget *parent)
{
    auto *button = new QRadioButton(caption, parent);
    button->setObjectName(name);
    return button;
}

} // namespace

// Passes no grid, so the other constructor builds its own and treats the columns as following the
// query's fields.
WordSearchDialog::WordSearchDialog(const QString &formName, const QStringList &operators, QWidget *parent)
    : WordSearchDialog(formName, operators, nullptr, parent)
{
}

WordSearchDialog::WordSearchDialog(const QString &formName, const QStringList &operators, ui::Grid *grid,
                                   QWidget *parent)
    : QDialog(parent)
{
    setObjectName(formName);
    setWindowTitle(QStringLiteral("Pesquisa "));
    setModal(true);

    m_query = new db::Query(QString::fromLatin1(DatabaseAlias), this);
    m_query->setObjectName(QStringLiteral("Query"));
    m_query->setSql(QStringList{QString()});
    m_dataSource = new db::DataSource(m_query, this);
    m_dataSource->setObjectName(QStringLiteral("DataSource1"));
    // Taken before grid is replaced below, so it records whether the caller supplied the grid.
    const bool fixedColumns = grid != nullptr;
    if (!grid) {
        // Columns created from the query's fields, each sized from its field.
        grid = new ui::Grid;
        grid->setObjectName(QStringLiteral("DBGrid1"));
        grid->setReadOnly(true);
    }
    m_model = grid->dataSetModel();
    grid->setDataSource(m_dataSource);

    // buildWidgets creates the operator list and sets m_grid. The operators can therefore be
    // filled, and the grid connected, only after it.
    buildWidgets(grid);
    m_operators->addItems(operators);
    connectGrid(fixedColumns);
}

// Connection lifetimes (house style, rule 17): the query, its data source and the grid's model are
// children, deleted by QWidget's destructor after this class's part is gone; the query's removal
// resets the model, which must no longer reach hideRowIdColumns().
WordSearchDialog::~WordSearchDialog()
{
    disconnect(m_model, nullptr, this, nullptr);
}

QTableView *WordSearchDialog::DBGrid1() const
{
    return m_grid;
}

// Kept for showEvent as the smallest width the dialog opens at; the resize applies it at once.
void WordSearchDialog::setDesignSize(const QSize &size)
{
    m_designSize = size;
    resize(size);
}

void WordSearchDialog::buildWidgets(ui::Grid *grid)
{
    m_mainLayout = new QVBoxLayout(this);
    m_toolBarLayout = new QHBoxLayout;
    m_ok = toolButton(QStringLiteral("B_OK"), QStringLiteral("&OK"), this);
    m_cancel = toolButton(QStringLiteral("B_Cancela"), QStringLiteral("&Cancela"), this);
    m_table = toolButton(QStringLiteral("B_Tabela"), QStringLiteral("&Tabela"), this);
    m_table->setVisible(false);
    m_toolBarLayout->addWidget(m_ok);
    m_toolBarLayout->addWidget(m_cancel);
    m_toolBarLayout->addWidget(m_table);
    m_mainLayout->addLayout(m_toolBarLayout);

    m_panel = new QWidget(this);
    m_panel->setObjectName(QStringLiteral("Panel1"));
    m_panelLayout = new QHBoxLayout(m_panel);
    m_columns = new QComboBox(m_panel);
    m_columns->setObjectName(QStringLiteral("ComboBox1"));
    m_operators = new QComboBox(m_panel);
    m_operators->setObjectName(QStringLiteral("ComboBox2"));
    m_word = new QLineEdit(m_panel);
    m_word->setObjectName(QStringLiteral("Word_Search"));
    // Room for a word of a name or a code, however narrow the dialog starts.
    m_word->setMinimumWidth(160);
    m_upper = radio(QStringLiteral("RadioMaiuscula"), QStringLiteral("&Maiúsculas"), m_panel);
    m_lower = radio(QStringLiteral("RadioMinuscula"), QStringLiteral("Mi&núsculas"), m_panel);
    m_identical = radio(QStringLiteral("RadioIdentico"), QStringLiteral("&Idêntico"), m_panel);
    // Upper is the default, so both the column and the word go through Upper and a fresh dialog
    // searches regardless of case.
    m_upper->setChecked(true);
    for (QWidget *widget : {static_cast<QWidget *>(m_columns), static_cast<QWidget *>(m_operators),
                            static_cast<QWidget *>(m_word), static_cast<QWidget *>(m_upper),
                            static_cast<QWidget *>(m_lower), static_cast<QWidget *>(m_identical)})
        m_panelLayout->addWidget(widget);
    m_mainLayout->addWidget(m_panel);

    // Reparented to the dialog, so a grid passed in by a variant is deleted with the dialog too.
    grid->setParent(this);
    m_grid = grid;
    m_mainLayout->addWidget(m_grid, 1);

    m_searchAction = new QAction(QStringLiteral("&Pesquisar"), this);
    m_searchAction->setObjectName(QStringLiteral("Pesquisar1"));
    m_searchAction->setShortcut(QKeySequence(Qt::Key_F3));
    // WindowShortcut lets F3 search wherever the focus is within the dialog.
    m_searchAction->setShortcutContext(Qt::WindowShortcut);
    addAction(m_searchAction);

    connect(m_ok, &QToolButton::clicked, this, &QDialog::accept);
    connect(m_cancel, &QToolButton::clicked, this, &QDialog::reject);
    // search() throws ui::Abort when it refuses a word, so the trigger goes through
    // ui::guardedConnect, as the double click does.
    ui::guardedConnect(m_searchAction, &QAction::triggered, this, [this] { search(); });
}

// Clicking the button rather than calling accept() runs the same path a click on OK would.
void WordSearchDialog::gridDoubleClicked()
{
    m_ok->click();
}

void WordSearchDialog::connectGrid(bool fixedColumns)
{
    ui::guardedConnect(m_grid, &QTableView::doubleClicked, this, [this] { gridDoubleClicked(); });
    // A grid of fixed columns follows the dataset by itself and leaves its columns to its owner.
    if (fixedColumns)
        return;
    // A header section with no field behind it does nothing.
    ui::guardedConnect(m_grid->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) {
        if (const db::Field *field = m_model->fieldOf(column))
            DBGrid1TitleClick(field->fieldName());
    });
    // The grid keeps its cursor and the dataset's current record together by itself.
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] { hideRowIdColumns(); });
    connect(m_model, &QAbstractItemModel::layoutChanged, this, [this] { hideRowIdColumns(); });
    connect(m_model, &QAbstractItemModel::columnsInserted, this, [this] { hideRowIdColumns(); });
}

// Hides every column whose field name is ROWID in any letter case, unless the variant shows it. It
// then puts the view's current index back on the dataset's current record.
void WordSearchDialog::hideRowIdColumns()
{
    bool hidden = false;
    for (int column = 0; column < m_model->columnCount(); ++column) {
        const db::Field *field = m_model->fieldOf(column);
        const bool rowId = field && field->fieldName().toUpper() == QLatin1String("ROWID");
        m_grid->setColumnHidden(column, rowId && !showsRowId());
        hidden = hidden || (rowId && !showsRowId());
    }
    // The width left over goes to a column the user sees.
    if (hidden)
        m_grid->fitColumnsToFields();
    // A model reset clears the view's current index; restoring it from the model keeps the grid's
    // cursor on the record that the dataset holds.
    if (m_model->currentRow() >= 0)
        m_grid->setCurrentIndex(m_model->index(m_model->currentRow(), 0));
}

void WordSearchDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    ui::WindowFit::toGrid(this, m_grid, m_designSize);
}

WordSearch::CaseMode WordSearchDialog::caseMode() const
{
    if (m_upper->isChecked())
        return WordSearch::CaseMode::Upper;
    if (m_lower->isChecked())
        return WordSearch::CaseMode::Lower;
    return WordSearch::CaseMode::Identical;
}

// Example: fields ROWID, CODIGO and NOME with defaultField 2 select index 1 (CODIGO). Removing
// ROWID at index 0 then leaves CODIGO still selected. A defaultField of 0 or past the end selects
// nothing.
void WordSearchDialog::fillLists(int defaultField, int defaultOperator, bool listRowId)
{
    m_columns->clear();
    int rowId = -1;
    const QStringList names = m_query->fieldNames();
    for (int i = 0; i < names.size(); ++i) {
        m_columns->addItem(names.at(i));
        if (names.at(i).toUpper() == QLatin1String("ROWID"))
            rowId = i;
    }
    // The default position counts the ROWID column, as the list had it before the removal.
    m_columns->setCurrentIndex(defaultField - 1 < names.size() ? defaultField - 1 : -1);
    if (rowId >= 0 && !listRowId)
        m_columns->removeItem(rowId);
    // The same 1-based bound applies to the operators; with variant 5's list, 3 selects index 2.
    m_operators->setCurrentIndex(defaultOperator - 1 < m_operators->count() ? defaultOperator - 1 : -1);
}

// resultField is 1-based: ResultField 1 reads field 0. A closed or empty query, a missing field
// and a null cell all give a null QVariant.
QVariant WordSearchDialog::currentValue(int resultField) const
{
    if (!m_query->active() || m_query->isEmpty())
        return QVariant();
    const db::Field *field = m_query->field(resultField - 1);
    if (!field || field->isNull())
        return QVariant();
    return field->value();
}

QStringList WordSearchDialog::statementToSearch() const
{
    return m_query->sql();
}

void WordSearchDialog::search()
{
    WaitCursor wait;
    // With the query closed, no field is looked up, so the word is read as Text and checked
    // against type oid 0.
    const db::Field *searched = m_query->active() ? m_query->findField(m_columns->currentText()) : nullptr;
    const WordSearch::ValueKind kind = searched ? WordSearch::kindOf(searched->dataType()) : WordSearch::ValueKind::Text;
    // A word the column cannot be compared with is refused here, in the user's words, instead
    // of failing on the server with its error text.
    const SearchWordCheck::Verdict verdict = SearchWordCheck::check(
        m_operators->currentText(), m_word->text(), caseMode(), searched ? searched->typeOid() : 0);
    // A refused word ends the action through ui::Abort before the query is touched, so the grid
    // keeps the previous result.
    if (!verdict.refusal.isEmpty()) {
        ui::MessageService::error(verdict.refusal, this);
        m_word->setFocus();
        throw ui::Abort();
    }
    const WordSearch::Condition condition = WordSearch::condition(
        m_columns->currentText(), m_operators->currentText(), verdict.word, caseMode(), kind);
    // The variant's statement and extra lines are combined here, so a variant can search a
    // different statement than the one now open.
    const QStringList lines = SearchStatement::withCondition(statementToSearch(),
                                                             QStringList{condition.line} + lineAfterCondition());
    m_query->close();
    m_query->setSql(lines);
    // Bound after setSql, because the parameter belongs to the statement just set.
    m_query->paramByName(WordSearch::parameterName()).setAsString(condition.value);
    m_query->open();
    afterSearch();
}

// No row leaves the dialog as it is. One row confirms through OK. Two or more move to the first
// row and stop the action silently with Abort.
void WordSearchDialog::confirmSingleMatch()
{
    if (m_query->isEmpty())
        return;
    m_query->first();
    if (m_query->recordCount() > 1)
        throw ui::Abort();
    m_ok->click();
}

void WordSearchDialog::DBGrid1TitleClick(const QString &fieldName)
{
    // The wait cursor is restored even when reopening with the new sort throws.
    WaitCursor wait;
    const QStringList lines = SearchStatement::withSort(m_query->sql(), fieldName);
    m_query->close();
    m_query->setSql(lines);
    m_query->open();
}

// The focus moves to the grid only after a completed search that left the dialog visible.
// afterSearch may have confirmed through OK and closed it.
void WordSearchDialog::searchFromKeyboard()
{
    const bool completed = ui::guard([this] { search(); });
    if (completed && isVisible())
        m_grid->setFocus();
}

// By default any widget inside the visible panel counts: the lists, the edit and the radio
// buttons.
bool WordSearchDialog::enterSearches(const QWidget *focused) const
{
    return m_panel->isVisible() && m_panel->isAncestorOf(focused);
}

void WordSearchDialog::keyPressEvent(QKeyEvent *event)
{
    // Return and Enter are both handled here and never reach QDialog, so its default-button
    // handling does not apply. Escape calls reject() directly.
    switch (event->key()) {
    case Qt::Key_Escape:
        reject();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (enterSearches(focusWidget()))
            searchFromKeyboard();
        else
            m_ok->click();
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}

} // namespace kovar::framework
