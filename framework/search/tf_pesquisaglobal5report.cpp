#include "tf_pesquisaglobal5report.h"

#include "searchstatement.h"

#include <platform/db/field.h>
#include <platform/db/query.h>
#include <platform/db/updatesql.h>
#include <platform/db/valueconvert.h>
#include <platform/ui/abort.h>
#include <platform/ui/exceptionguard.h>
#include <platform/ui/grid.h>
#include <platform/ui/gridcolumn.h>
#include <platform/ui/messageservice.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QShowEvent>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <stdexcept>

namespace kovar::framework {

namespace {

// Grid layout: column 0 holds the mark, columns 1 to 9 hold data and column 10 holds the hidden
// active field.
constexpr int GridColumns = 11;
constexpr int MarkGridColumn = 0;
constexpr int ActiveGridColumn = 10;
// Smallest width kept for grid column 1, the first data column, when widths follow the contents.
constexpr int FirstDataColumnMinWidth = 50;
// Field that carries each row's mark (1 or 0) when multiple selection is on.
const QString MarkFieldName = QStringLiteral("SEL");

QToolButton *flatButton(const QString &name, const QString &caption, const QString &hint, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(name);
    button->setText(caption);
    button->setToolTip(hint);
    button->setAutoRaise(true);
    return button;
}

// Ends a bulk change of the marks on every way out, so the grid reloads once.
struct ControlsDisabled
{
    // disableControls runs in the constructor and enableControls in the destructor, so they always
    // come in pairs, even when a mark update throws.
    explicit ControlsDisabled(db::Query &query) : query(query) { query.disableControls(); }
    ~ControlsDisabled() { query.enableControls(); }
    db::Query &query;
};

} // namespace

TF_PesquisaGlobal5Report::TF_PesquisaGlobal5Report(QWidget *parent)
    : WordSearchDialog(QStringLiteral("F_PesquisaGlobal5Report"), WordSearch::operatorsVariant5(),
                       new ui::Grid, parent)
{
    m_cxGrid = static_cast<ui::Grid *>(DBGrid1());
    m_cxGrid->setObjectName(QStringLiteral("cxGrid1"));
    // Marks are kept in memory only: cached updates through an update object without statements.
    m_updateObject = new db::UpdateSql(this);
    m_updateObject->setObjectName(QStringLiteral("UpdateSQL1"));
    Query().setCachedUpdates(true);
    Query().setUpdateObject(m_updateObject);

    addGridColumns();
    buildExtraWidgets();
    setDesignSize(QSize(526, 380));
    // A fresh TParametrosPesquisa means each use starts from the defaults until the caller fills
    // it.
    LimpaParametros();
}

// Connection lifetimes (house style, rule 17): the grid and its model outlive this class's part
// of the dialog, and the query's removal resets the model; neither fitColumns() nor rowColor()
// may be reached from then on.
TF_PesquisaGlobal5Report::~TF_PesquisaGlobal5Report()
{
    disconnect(m_cxGrid->dataSetModel(), nullptr, this, nullptr);
    m_cxGrid->setTextColorFunction({});
}

QString TF_PesquisaGlobal5Report::missingSituationMessage()
{
    return QStringLiteral("Informe uma das situações, \"Ativo\" ou \"Inativo\" !");
}

void TF_PesquisaGlobal5Report::addGridColumns()
{
    ui::GridColumn *mark = m_cxGrid->addColumn(QStringLiteral("grdColunSelecionado"), QString(), QString(), 24);
    // The mark column is an editable checkbox that writes "1" or "0" to its field.
    mark->setCheckBox(QStringLiteral("1"), QStringLiteral("0"));
    mark->setReadOnly(false);
    m_columnsOfGrid << mark;
    // Names Column2 to Column10 go to grid columns 1 to 9.
    for (int i = 2; i <= 10; ++i) {
        // Width 0: the widths follow the grid or the contents, as fitColumns decides.
        m_columnsOfGrid << m_cxGrid->addColumn(QStringLiteral("cxGrid1DBTableView1Column%1").arg(i), QString(),
                                               QString(), 0);
    }
    ui::GridColumn *active = m_cxGrid->addColumn(QStringLiteral("grdAtivo"), QString(), QString(), 0);
    active->setVisible(false);
    m_columnsOfGrid << active;

    m_cxGrid->setTextColorFunction([this](int row, int) { return rowColor(row); });
    // Each model reset, which happens every time the query reopens, refits the column widths to
    // the newly listed fields.
    connect(m_cxGrid->dataSetModel(), &QAbstractItemModel::modelReset, this, [this] { fitColumns(); });
}

void TF_PesquisaGlobal5Report::buildExtraWidgets()
{
    m_localiza = flatButton(QStringLiteral("B_Localiza"), QStringLiteral("&Localizar"),
                            QStringLiteral("Localiza um registro"), this);
    m_localiza->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    m_localiza->setEnabled(false);
    toolBarLayout()->insertWidget(2, m_localiza);
    Pesquisar1()->setText(QStringLiteral("&Localizar"));
    connect(Word_Search(), &QLineEdit::textChanged, this,
            [this](const QString &text) { m_localiza->setEnabled(!text.isEmpty()); });
    ui::guardedConnect(m_localiza, &QToolButton::clicked, this, [this] { B_LocalizaClick(); });

    m_pnlAtivo = new QWidget(this);
    m_pnlAtivo->setObjectName(QStringLiteral("pnlAtivo"));
    auto *activeLayout = new QHBoxLayout(m_pnlAtivo);
    activeLayout->setContentsMargins(0, 0, 0, 0);
    m_chkAtivos = new QCheckBox(QStringLiteral("Ativos"), m_pnlAtivo);
    m_chkAtivos->setObjectName(QStringLiteral("chkAtivos"));
    m_chkAtivos->setChecked(true);
    m_chkInativos = new QCheckBox(QStringLiteral("Inativos"), m_pnlAtivo);
    m_chkInativos->setObjectName(QStringLiteral("chkInativos"));
    activeLayout->addWidget(m_chkAtivos);
    activeLayout->addWidget(m_chkInativos);
    toolBarLayout()->addStretch(1);
    toolBarLayout()->addWidget(m_pnlAtivo);
    // Clicking either box searches again at once; leaving both unchecked makes search() show a
    // message and abort.
    ui::guardedConnect(m_chkAtivos, &QCheckBox::clicked, this, [this] { B_LocalizaClick(); });
    ui::guardedConnect(m_chkInativos, &QCheckBox::clicked, this, [this] { B_LocalizaClick(); });

    m_pnlMultiplasSelecao = new QWidget(this);
    m_pnlMultiplasSelecao->setObjectName(QStringLiteral("pnlMultiplasSelecao"));
    auto *marksLayout = new QHBoxLayout(m_pnlMultiplasSelecao);
    marksLayout->setContentsMargins(0, 0, 0, 0);
    m_selectAll = flatButton(QStringLiteral("b_SelecionarTodos"), QStringLiteral("Todos"),
                             QStringLiteral("Selecionar Todos"), m_pnlMultiplasSelecao);
    m_unmarkAll = flatButton(QStringLiteral("b_DesmarcarTodos"), QStringLiteral("Nenhum"),
                             QStringLiteral("Desmarcar Todos"), m_pnlMultiplasSelecao);
    m_invert = flatButton(QStringLiteral("b_InverterSelecao"), QStringLiteral("Inverter"),
                          QStringLiteral("Inverter Seleção"), m_pnlMultiplasSelecao);
    marksLayout->addWidget(m_selectAll);
    marksLayout->addWidget(m_unmarkAll);
    marksLayout->addWidget(m_invert);
    marksLayout->addStretch(1);
    // The marks panel goes at the end of the main layout, after the grid.
    mainLayout()->addWidget(m_pnlMultiplasSelecao);
    ui::guardedConnect(m_selectAll, &QToolButton::clicked, this, [this] { b_SelecionarTodosClick(); });
    ui::guardedConnect(m_unmarkAll, &QToolButton::clicked, this, [this] { b_DesmarcarTodosClick(); });
    ui::guardedConnect(m_invert, &QToolButton::clicked, this, [this] { b_InverterSelecaoClick(); });
}

void TF_PesquisaGlobal5Report::LimpaParametros()
{
    parametrosPesquisa = TParametrosPesquisa();
}

void TF_PesquisaGlobal5Report::MontaConsulta()
{
    Query().close();
    Query().setSql(SearchStatement::wrappedForReport(parametrosPesquisa.Sql));
    Query().open();
}

std::optional<QStringList> TF_PesquisaGlobal5Report::Open()
{
    // result stays empty unless the dialog is accepted; acceptance yields a list, which may be
    // empty.
    std::optional<QStringList> result;
    try {
        prepare();
        if (exec() == QDialog::Accepted) {
            result.emplace();
            *result = confirmedTexts();
            // The parameters are reset after confirmation here and after rejection in done(), so
            // every use ends with the defaults.
            LimpaParametros();
        }
        Query().close();
    } catch (const std::exception &) {
        // Whatever fails here ends the use quietly: the settings are reset and the caller gets
        // what was built so far.
        LimpaParametros();
        // The query is closed under ui::guard, so a second failure while closing does not leave
        // the handler.
        ui::guard([this] { Query().close(); });
    }
    return result;
}

void TF_PesquisaGlobal5Report::prepare()
{
    TParametrosPesquisa &p = parametrosPesquisa;
    const bool multiple = p.utilizaMultiplasSelecao;
    m_pnlMultiplasSelecao->setVisible(multiple);
    m_columnsOfGrid.at(MarkGridColumn)->setVisible(multiple);

    // Without a configured name, any "ATIVO" in the upper-cased SQL selects that column name. For
    // example, "select codigo, nome, ativo from t" gives "ATIVO".
    if (p.nomeCampoAtivo.isEmpty() && p.Sql.toUpper().contains(QLatin1String("ATIVO")))
        p.nomeCampoAtivo = QStringLiteral("ATIVO");
    m_pnlAtivo->setVisible(!p.nomeCampoAtivo.isEmpty());
    m_columnsOfGrid.at(ActiveGridColumn)->setFieldName(p.nomeCampoAtivo);
    m_chkAtivos->setVisible(!p.EscondeCheckAtivoInativo);
    m_chkInativos->setVisible(!p.EscondeCheckAtivoInativo);

    MontaConsulta();

    m_localiza->setVisible(true);
    Panel1()->setVisible(true);
    Pesquisar1()->setEnabled(true);
    bindColumns();

    // The active field is removed from the combo so it cannot be chosen as a search field.
    if (m_activeColumn >= 0)
        ComboBox1()->removeItem(m_activeColumn);
    // The active column is expected last and the mark column first: the columns are hidden by
    // position from the number of listed fields on.
    const int shown = ComboBox1()->count() + (multiple ? 0 : 1);
    // For example, with single selection and fields CODIGO, NOME, ATIVO, those go to grid columns
    // 1 to 3; the combo keeps 2 entries, so shown is 3 and only columns 1 and 2 stay visible.
    for (int i = 1; i < ActiveGridColumn; ++i)
        m_columnsOfGrid.at(i)->setVisible(i < shown);
    // bindColumns captioned the mark column "SEL"; the checkbox column is shown without a title.
    if (multiple)
        m_columnsOfGrid.at(MarkGridColumn)->setCaption(QString());
    fitColumns();

    // The mark's index shifts down by one if the active field was removed from an earlier
    // position. For example, ATIVO at 0 and SEL at 2 means removing entry 1.
    if (m_markColumn >= 0)
        ComboBox1()->removeItem(m_activeColumn >= 0 && m_activeColumn < m_markColumn ? m_markColumn - 1
                                                                                     : m_markColumn);
    // DefaultField and DefaultOperator are 1-based; an empty value, "0" or a value past the list
    // end leaves the combo with no selection (index -1).
    const int defaultField = p.DefaultField.toInt() - 1;
    const int defaultOperator = p.DefaultOperator.toInt() - 1;
    ComboBox1()->setCurrentIndex(defaultField < ComboBox1()->count() ? defaultField : -1);
    ComboBox2()->setCurrentIndex(defaultOperator < ComboBox2()->count() ? defaultOperator : -1);
    // m_tag set to 1 makes FormShow put the focus in the word field.
    m_tag = 1;
}

void TF_PesquisaGlobal5Report::bindColumns()
{
    const bool multiple = parametrosPesquisa.utilizaMultiplasSelecao;
    // Only columns 0 to 9 are cleared here; the active column's field is set in prepare.
    for (int i = 0; i < ActiveGridColumn; ++i)
        m_columnsOfGrid.at(i)->setFieldName(QString());
    ComboBox1()->clear();
    m_activeColumn = -1;
    m_markColumn = -1;

    const QStringList names = Query().fieldNames();
    for (int i = 0; i < names.size(); ++i) {
        const QString &name = names.at(i);
        ComboBox1()->addItem(name);
        // Matching compares against the upper-cased field name, so nomeCampoAtivo matches only
        // when it is given in upper case.
        if (name.toUpper() == parametrosPesquisa.nomeCampoAtivo)
            m_activeColumn = i;
        if (multiple && name.toUpper() == MarkFieldName)
            m_markColumn = i;
        // The grid has a fixed set of columns: a statement with more fields cannot be shown.
        const int gridColumn = multiple ? i : i + 1;
        // Single selection shifts each field one column right, past the mark column. The field at
        // i=10 therefore maps to 11 and throws; with multiple selection, i=11 is the first to
        // throw.
        if (gridColumn >= GridColumns)
            throw std::out_of_range("the search grid has no column for field " + name.toStdString());
        ui::GridColumn *column = m_columnsOfGrid.at(gridColumn);
        column->setFieldName(name);
        column->setCaption(name);
    }
}

void TF_PesquisaGlobal5Report::fitColumns()
{
    // The columns listed are those the grid shows (the mark column among them with multiple
    // selection): up to three share the grid's width; more each take the width of their content,
    // and the user can widen any.
    // Read from the grid's own columns: the grid still stands when its model resets while the
    // dialog is being destroyed.
    const QList<ui::GridColumn *> columns = m_cxGrid->gridColumns();
    int listed = 0;
    for (int i = 0; i < ActiveGridColumn && i < columns.size(); ++i)
        listed += columns.at(i)->isVisible() ? 1 : 0;
    QHeaderView *header = m_cxGrid->horizontalHeader();
    // For example, two visible data columns stretch across the grid, while four are sized to their
    // contents.
    if (listed <= 3) {
        header->setSectionResizeMode(QHeaderView::Stretch);
        return;
    }
    header->setSectionResizeMode(QHeaderView::Interactive);
    m_cxGrid->resizeColumnsToContents();
    // Grid column 1 is the first data column in both modes.
    if (m_cxGrid->columnWidth(1) < FirstDataColumnMinWidth)
        m_cxGrid->setColumnWidth(1, FirstDataColumnMinWidth);
}

QStringList TF_PesquisaGlobal5Report::confirmedTexts()
{
    QStringList texts;
    db::Query &query = Query();
    auto wholeRow = [&] {
        // Takes every field of the query's current row, which is the row the grid has focused.
        for (const db::Field *field : query.fields())
            texts << field->asString();
    };
    if (!parametrosPesquisa.utilizaMultiplasSelecao) {
        wholeRow();
        return texts;
    }
    // With multiple selection, a result of exactly one row returns that whole row, whether or not
    // it is marked.
    query.first();
    if (query.recordCount() == 1) {
        wholeRow();
        return texts;
    }
    // ResultField is passed straight to field(), which elsewhere in this class takes a 0-based
    // position.
    const int resultField = parametrosPesquisa.ResultField.toInt();
    // The loop leaves the cursor at the end of the data set.
    for (; !query.eof(); query.next()) {
        if (query.fieldByName(MarkFieldName)->asInteger() == 1)
            texts << query.field(resultField)->asString();
    }
    return texts;
}

bool TF_PesquisaGlobal5Report::activeFilterOffered() const
{
    // isHidden reflects the choice prepare made even before the window appears, which matters
    // while FormShow runs the first search.
    return !m_pnlAtivo->isHidden();
}

QString TF_PesquisaGlobal5Report::activeColumnName() const
{
    // If the active index falls outside the current fields, the configured name is used instead.
    if (m_activeColumn >= 0 && m_activeColumn < Query().fieldCount())
        return Query().field(m_activeColumn)->fieldName();
    return parametrosPesquisa.nomeCampoAtivo;
}

void TF_PesquisaGlobal5Report::search()
{
    // The message is followed by ui::Abort, so a search with no situation chosen never reaches the
    // base search.
    if (activeFilterOffered() && !m_chkAtivos->isChecked() && !m_chkInativos->isChecked()) {
        ui::MessageService::information(missingSituationMessage(), this);
        throw ui::Abort();
    }
    WordSearchDialog::search();
}

void TF_PesquisaGlobal5Report::B_LocalizaClick()
{
    search();
}

QStringList TF_PesquisaGlobal5Report::statementToSearch() const
{
    // Every search starts again from the caller's statement.
    return SearchStatement::wrappedForReport(parametrosPesquisa.Sql);
}

QStringList TF_PesquisaGlobal5Report::lineAfterCondition() const
{
    if (!activeFilterOffered())
        return {};
    const bool active = m_chkAtivos->isChecked();
    const bool inactive = m_chkInativos->isChecked();
    // Two checked or two unchecked boxes give one empty line, which adds no condition; a hidden
    // panel gives no lines at all. For example, Ativos alone adds " AND " + quoted(ATIVO) + " = 1
    // ".
    if (active == inactive)
        return {QString()};
    // The column is named as the statement delivers it, quoted like every other column.
    return {QStringLiteral(" AND ") + SearchStatement::quoted(activeColumnName())
            + (active ? QStringLiteral(" = 1 ") : QStringLiteral(" = 0 "))};
}

void TF_PesquisaGlobal5Report::afterSearch()
{
    // m_showing is true only during the first search that FormShow runs.
    if (!m_showing) {
        confirmSingleMatch();
        return;
    }
    // While the window is being shown it cannot close yet: the only match is confirmed as soon
    // as the dialog runs.
    if (Query().isEmpty())
        return;
    Query().first();
    if (Query().recordCount() == 1)
        QTimer::singleShot(0, this, [this] {
            if (isVisible())
                B_OK()->click();
        });
}

void TF_PesquisaGlobal5Report::gridDoubleClicked()
{
    if (!Query().active() || Query().isEmpty())
        return;
    if (parametrosPesquisa.utilizaMultiplasSelecao) {
        // In multiple mode, the double-clicked row is marked so that confirmedTexts includes it.
        Query().edit();
        Query().fieldByName(MarkFieldName)->setAsInteger(1);
        Query().post();
    }
    B_OK()->click();
}

void TF_PesquisaGlobal5Report::setMarks(const std::function<int(int current)> &newMark)
{
    db::Query &query = Query();
    // An inactive query is opened first, so the marks can be set before any search.
    if (!query.active())
        query.open();
    if (query.isEmpty())
        return;
    // The bookmark is restored inside the ControlsDisabled scope, so the grid reloads once and
    // keeps the row it had.
    const db::Bookmark remembered = query.bookmark();
    {
        ControlsDisabled quiet(query);
        for (query.first(); !query.eof(); query.next()) {
            db::Field *mark = query.fieldByName(MarkFieldName);
            query.edit();
            // newMark receives each row's current mark, which lets Inverter flip 1 to 0 and
            // anything else to 1.
            mark->setAsInteger(newMark(int(mark->asInteger())));
            query.post();
        }
        query.gotoBookmark(remembered);
    }
}

void TF_PesquisaGlobal5Report::b_SelecionarTodosClick()
{
    setMarks([](int) { return 1; });
}

void TF_PesquisaGlobal5Report::b_DesmarcarTodosClick()
{
    setMarks([](int) { return 0; });
}

void TF_PesquisaGlobal5Report::b_InverterSelecaoClick()
{
    setMarks([](int current) { return current == 1 ? 0 : 1; });
}

QColor TF_PesquisaGlobal5Report::rowColor(int row) const
{
    // The focused row keeps the grid's selection colours; the rest are black, inactive ones red.
    if (activeFilterOffered() && m_activeColumn >= 0 && Query().active()
        && db::textOf(Query().valueAt(row, m_activeColumn)) != QLatin1String("1"))
        return QColor(Qt::red);
    return QColor(Qt::black);
}

void TF_PesquisaGlobal5Report::FormShow()
{
    if (m_tag == 1) {
        Word_Search()->setFocus();
        Word_Search()->selectAll();
    } else {
        m_cxGrid->setFocus();
    }
    // Each showing resets the situation to active rows only before the first search runs.
    m_chkInativos->setChecked(false);
    m_chkAtivos->setChecked(true);
    m_showing = true;
    // The first search runs under ui::guard, so a failure or abort there still leaves the dialog
    // on screen.
    ui::guard([this] { search(); });
    m_showing = false;
}

void TF_PesquisaGlobal5Report::showEvent(QShowEvent *event)
{
    WordSearchDialog::showEvent(event);
    // Spontaneous show events, such as the system restoring the window, do not run the first
    // search again.
    if (!event->spontaneous())
        FormShow();
}

void TF_PesquisaGlobal5Report::done(int result)
{
    // Cancel, Escape and closing the window all reach done() with a result other than Accepted, so
    // each of them resets the caller's parameters.
    if (result != QDialog::Accepted)
        LimpaParametros();
    WordSearchDialog::done(result);
}

bool TF_PesquisaGlobal5Report::enterSearches(const QWidget *focused) const
{
    // Return searches only while the word field has the focus and the search panel is shown.
    return Panel1()->isVisible() && focused == Word_Search();
}

} // namespace kovar::framework
