/*
 * Runs the filter dialog. The criterion rows live in an in-memory query; a line of combo boxes and
 * edits is rebuilt from that query whenever its rows change, and each control writes back through
 * setRowValue. Filtro fills the field list from the caller's query and shows the dialog modally.
 * It then cuts the caller's statement at its markers and appends the composed condition. The
 * result is tested on a second query with a false condition added, and only then is the caller's
 * query reopened with the new statement and its parameters rebound.
 */
#include "tf_filtroglobal2.h"

#include "searchstatement.h"

#include <platform/db/field.h>
#include <platform/db/query.h>
#include <platform/db/updatesql.h>
#include <platform/ui/exceptionguard.h>
#include <platform/ui/messageservice.h>

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace kovar::framework {

namespace {

// The columns of a criterion row; the titles above use the same widths, so each stands over its
// column.
constexpr int ConnectorWidth = 50;
constexpr int FieldWidth = 170;
constexpr int OperatorWidth = 118;
constexpr int ValueWidth = 104;
constexpr int ColumnSpacing = 4;
constexpr int RowMargin = 2;

// Operator texts compared with a row's Operador value: NULO takes no value, and ENTRE is the only
// operator that takes a second one.
const QString Nulo = QStringLiteral("NULO");
const QString Entre = QStringLiteral("ENTRE");

QString invalidDateMessage()
{
    return QStringLiteral("Data Inválida!") + QLatin1Char('\n') + QLatin1Char('\r')
        + QStringLiteral("Formato válido : DD/MM/AAAA");
}

QToolButton *toolButton(const QString &name, const QString &caption, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(name);
    button->setText(caption);
    button->setAutoRaise(true);
    return button;
}

// Moves the criterion table to the row whose control takes the focus, as a row grid does.
class RowFocus : public QObject
{
public:
    // row is 0-based while recNo is 1-based, hence the +1 in both uses below.
    RowFocus(db::Query *table, int row, QObject *parent) : QObject(parent), m_table(table), m_row(row) {}

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Only a focus-in on a row other than the current one moves the table; the event is passed
        // on in every case.
        if (event->type() == QEvent::FocusIn && m_table->active() && m_table->recNo() != m_row + 1)
            ui::guard([this] { m_table->setRecNo(m_row + 1); });
        return QObject::eventFilter(watched, event);
    }

private:
    db::Query *m_table;
    int m_row;
};

} // namespace

TF_FiltroGlobal2::TF_FiltroGlobal2(QWidget *owner)
    : QDialog(owner, Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("F_FiltroGlobal2"));
    setWindowTitle(QStringLiteral("Filtro"));
    setModal(true);

    m_criterio = new db::Query(QStringLiteral("Data_Base"), this);
    m_criterio->setObjectName(QStringLiteral("Q_Criterio"));
    m_criterio->setSql(criterionStatement());
    // Rows live in memory only: the update statements are comments, so nothing is written.
    m_updCriterio = new db::UpdateSql(this);
    m_updCriterio->setObjectName(QStringLiteral("Upd_Criterio"));
    m_updCriterio->setSql(db::UpdateKind::Modify, {QStringLiteral("/* inserido para permitir alterar */")});
    m_updCriterio->setSql(db::UpdateKind::Insert, {QStringLiteral("/* inserido para permitir inserir */")});
    m_updCriterio->setSql(db::UpdateKind::Delete, {QStringLiteral("/* inserido para permitir excluir */")});
    m_criterio->setCachedUpdates(true);
    m_criterio->setUpdateObject(m_updCriterio);
    // Defaults for each new row: connector E, operator IGUAL and, when no field is set,
    // m_campoDefault, which Filtro fills from the caller's first field before it opens the table.
    m_criterio->events().onNewRecord = [this](db::Query &table) {
        table.field(Conector)->setAsString(QStringLiteral("E"));
        table.field(Operador)->setAsString(QStringLiteral("IGUAL"));
        if (table.field(Campo)->isNull() || table.field(Campo)->asString().isEmpty())
            table.field(Campo)->setAsString(m_campoDefault);
    };

    m_qryTeste = new db::Query(QStringLiteral("Data_Base"), this);
    m_qryTeste->setObjectName(QStringLiteral("QryTeste"));

    buildWidgets();
    // Every change to the table's rows redraws the row widgets; rebuildRows ignores calls made
    // while m_rebuilding is set.
    connect(m_criterio, &db::Query::dataSetChanged, this, [this] { rebuildRows(); });
    connect(m_criterio, &db::Query::rowInserted, this, [this] { rebuildRows(); });
    connect(m_criterio, &db::Query::rowRemoved, this, [this] { rebuildRows(); });
    connect(m_criterio, &db::Query::opened, this, [this] { rebuildRows(); });
    connect(m_criterio, &db::Query::closed, this, [this] { rebuildRows(); });
    setFixedSize(602, 309);
}

// Connection lifetimes (house style, rule 17): the criteria query is a child that outlives this
// class's part of the dialog; its signals must no longer reach rebuildRows().
TF_FiltroGlobal2::~TF_FiltroGlobal2()
{
    disconnect(m_criterio, nullptr, this, nullptr);
}

void TF_FiltroGlobal2::registerFactory()
{
    CriterionFilterDialog::setFactory([](QWidget *owner) -> std::unique_ptr<CriterionFilterDialog> {
        // Each call builds a new dialog whose Qt parent is owner.
        return std::make_unique<TF_FiltroGlobal2>(owner);
    });
}

QStringList TF_FiltroGlobal2::criterionStatement()
{
    // WHERE 1 = 0 opens the five columns with no rows. VALOR1 and VALOR2 hold 40 characters, the
    // same limit that rebuildRows sets on the value edits.
    return {QStringLiteral("SELECT CAST(NULL AS varchar(2)) AS CONECTOR, CAST(NULL AS varchar(30)) AS CAMPO,"),
            QStringLiteral("       CAST(NULL AS varchar(15)) AS OPERADOR, CAST(NULL AS varchar(40)) AS VALOR1,"),
            QStringLiteral("       CAST(NULL AS varchar(40)) AS VALOR2"),
            QStringLiteral("WHERE 1 = 0")};
}

void TF_FiltroGlobal2::buildWidgets()
{
    auto *layout = new QVBoxLayout(this);
    auto *toolBar = new QHBoxLayout;
    auto *ok = toolButton(QStringLiteral("B_OK"), QStringLiteral("&OK"), this);
    auto *cancel = toolButton(QStringLiteral("B_Cancela"), QStringLiteral("&Cancela"), this);
    toolBar->addWidget(ok);
    toolBar->addWidget(cancel);
    toolBar->addStretch(1);
    layout->addLayout(toolBar);
    connect(ok, &QToolButton::clicked, this, &QDialog::accept);
    connect(cancel, &QToolButton::clicked, this, &QDialog::reject);

    layout->addLayout(buildHeader());

    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("DBCtrlGrid1"));
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_rowsWidget = new QWidget(scroll);
    m_rowsLayout = new QVBoxLayout(m_rowsWidget);
    m_rowsLayout->setContentsMargins(0, 0, 0, 0);
    m_rowsLayout->setSpacing(1);
    m_rowsLayout->addStretch(1);
    scroll->setWidget(m_rowsWidget);
    layout->addWidget(scroll, 1);
}

QGridLayout *TF_FiltroGlobal2::buildHeader()
{
    // First line: the title of the criterion and the navigator; second line: the column titles,
    // each over its column of the rows below (offset by the row grid's frame and row margin).
    auto *header = new QGridLayout;
    const int indent = RowMargin + 1;
    header->setContentsMargins(indent, 0, indent, 0);
    header->setHorizontalSpacing(ColumnSpacing);
    header->setVerticalSpacing(2);
    const auto title = [this](const QString &name, const QString &caption, int width) {
        auto *label = new QLabel(caption, this);
        label->setObjectName(name);
        if (width > 0)
            label->setFixedWidth(width);
        return label;
    };
    QLabel *criterion = title(QStringLiteral("lblCriterioSelecao"), QStringLiteral("Critério de Seleção"), 0);
    QFont bold = criterion->font();
    bold.setBold(true);
    criterion->setFont(bold);
    header->addWidget(criterion, 0, 0, 1, 3, Qt::AlignLeft | Qt::AlignVCenter);
    header->addWidget(title(QStringLiteral("lblCampo"), QStringLiteral("Campo"), FieldWidth), 1, 1);
    header->addWidget(title(QStringLiteral("lblOperador"), QStringLiteral("Operador"), OperatorWidth), 1, 2);
    // The value title spans columns 3 and 4: 2 × 104 + 4 = 212 pixels, the width of both value
    // edits plus the gap between them.
    header->addWidget(title(QStringLiteral("lblValor"), QStringLiteral("Valor"), 2 * ValueWidth + ColumnSpacing), 1,
                      3, 1, 2);
    for (const auto &[column, width] : {std::pair{0, ConnectorWidth}, std::pair{1, FieldWidth},
                                        std::pair{2, OperatorWidth}, std::pair{3, ValueWidth}, std::pair{4, ValueWidth}})
        header->setColumnMinimumWidth(column, width);
    // The stretch in column 5 keeps columns 0 to 4 at their minimum widths, in line with the rows
    // below.
    header->setColumnStretch(5, 1);

    auto *navigator = new QWidget(this);
    navigator->setObjectName(QStringLiteral("DBNavigator1"));
    auto *navigatorLayout = new QHBoxLayout(navigator);
    navigatorLayout->setContentsMargins(0, 0, 0, 0);
    auto *insert = toolButton(QStringLiteral("nbInsert"), QStringLiteral("+"), navigator);
    auto *remove = toolButton(QStringLiteral("nbDelete"), QStringLiteral("-"), navigator);
    navigatorLayout->addWidget(insert);
    navigatorLayout->addWidget(remove);
    header->addWidget(navigator, 0, 3, 1, 2, Qt::AlignRight | Qt::AlignVCenter);
    ui::guardedConnect(insert, &QToolButton::clicked, this, [this] { insertRow(); });
    ui::guardedConnect(remove, &QToolButton::clicked, this, [this] { deleteRow(); });
    return header;
}

void TF_FiltroGlobal2::rebuildRows()
{
    // A rebuild while a row's control is writing would delete the widget whose signal is still
    // running, and a nested call would delete rows that the outer loop is still building.
    if (m_rebuilding)
        return;
    m_rebuilding = true;
    for (const RowWidgets &row : std::as_const(m_rows))
        delete row.conector->parentWidget();
    m_rows.clear();

    // A closed table shows no rows.
    const int count = m_criterio->active() ? m_criterio->recordCount() : 0;
    for (int r = 0; r < count; ++r) {
        auto *line = new QWidget(m_rowsWidget);
        auto *lineLayout = new QHBoxLayout(line);
        lineLayout->setContentsMargins(RowMargin, 1, RowMargin, 1);
        lineLayout->setSpacing(ColumnSpacing);
        RowWidgets widgets{new QComboBox(line), new QComboBox(line), new QComboBox(line), new QLineEdit(line),
                           new QLineEdit(line)};
        widgets.conector->setObjectName(QStringLiteral("DBComboBox3"));
        widgets.campo->setObjectName(QStringLiteral("DBComboBox1"));
        widgets.operador->setObjectName(QStringLiteral("DBComboBox2"));
        widgets.valor1->setObjectName(QStringLiteral("DBEdit1"));
        widgets.valor2->setObjectName(QStringLiteral("DBEdit2"));
        widgets.conector->addItems(FilterCriterion::connectors());
        widgets.campo->addItems(m_campos);
        widgets.operador->addItems(FilterCriterion::operators());
        widgets.valor1->setMaxLength(40);
        widgets.valor2->setMaxLength(40);
        widgets.conector->setFixedWidth(ConnectorWidth);
        widgets.campo->setFixedWidth(FieldWidth);
        widgets.operador->setFixedWidth(OperatorWidth);
        widgets.valor1->setFixedWidth(ValueWidth);
        widgets.valor2->setFixedWidth(ValueWidth);
        auto show = [&](QComboBox *box, int column) {
            // findText gives -1 for a value that is not among the items, which leaves the box
            // blank; a stored field name missing from m_campos is one such case.
            box->setCurrentIndex(box->findText(m_criterio->valueAt(r, column).toString()));
        };
        show(widgets.conector, Conector);
        show(widgets.campo, Campo);
        show(widgets.operador, Operador);
        widgets.valor1->setText(m_criterio->valueAt(r, Valor1).toString());
        widgets.valor2->setText(m_criterio->valueAt(r, Valor2).toString());

        auto *focus = new RowFocus(m_criterio, r, line);
        for (QWidget *w : {static_cast<QWidget *>(widgets.conector), static_cast<QWidget *>(widgets.campo),
                           static_cast<QWidget *>(widgets.operador), static_cast<QWidget *>(widgets.valor1),
                           static_cast<QWidget *>(widgets.valor2)}) {
            lineLayout->addWidget(w);
            w->installEventFilter(focus);
        }
        lineLayout->addStretch(1);
        // Each control is tied to its row through r, captured by value; this stays correct because
        // the rows are rebuilt whenever a row is added or removed.
        auto combo = [this, r](QComboBox *box, int column) {
            ui::guardedConnect(box, &QComboBox::textActivated, this,
                               [this, r, column](const QString &text) { setRowValue(r, column, text); });
        };
        combo(widgets.conector, Conector);
        combo(widgets.campo, Campo);
        combo(widgets.operador, Operador);
        ui::guardedConnect(widgets.valor1, &QLineEdit::textEdited, this,
                           [this, r](const QString &text) { setRowValue(r, Valor1, text); });
        ui::guardedConnect(widgets.valor2, &QLineEdit::textEdited, this,
                           [this, r](const QString &text) { setRowValue(r, Valor2, text); });
        // Inserted at r, ahead of the stretch added in buildWidgets, so the rows stay packed at
        // the top.
        m_rowsLayout->insertWidget(r, line);
        m_rows.append(widgets);
        updateRowEditability(r);
    }
    m_rebuilding = false;
}

void TF_FiltroGlobal2::updateRowEditability(int row)
{
    const RowWidgets &widgets = m_rows.at(row);
    const QString op = m_criterio->valueAt(row, Operador).toString();
    // Only a value that the row rules changed (an operator that clears it) is written back:
    // rewriting the text being typed would move the cursor to its end.
    for (const auto &[edit, column] : {std::pair{widgets.valor1, Valor1}, std::pair{widgets.valor2, Valor2}}) {
        const QString value = m_criterio->valueAt(row, column).toString();
        if (edit->text() != value)
            edit->setText(value);
    }
    const bool firstReadOnly = op == Nulo;
    const bool secondReadOnly = op != Entre;
    widgets.valor1->setReadOnly(firstReadOnly);
    widgets.valor1->setCursor(firstReadOnly ? Qt::ForbiddenCursor : Qt::IBeamCursor);
    widgets.valor2->setReadOnly(secondReadOnly);
    widgets.valor2->setCursor(secondReadOnly ? Qt::ForbiddenCursor : Qt::IBeamCursor);
}

void TF_FiltroGlobal2::setRowValue(int row, int column, const QString &value)
{
    // Moves the table to the row first, so that edit and post act on that record.
    if (m_criterio->recNo() != row + 1)
        m_criterio->setRecNo(row + 1);
    // Set for the whole write, so that the table's change signals during edit and post do not
    // rebuild the rows and delete the control that called. Done clears the flag on every way out,
    // an exception included.
    m_rebuilding = true;
    struct Done
    {
        bool &flag;
        ~Done() { flag = false; }
    } done{m_rebuilding};
    m_criterio->edit();
    m_criterio->field(column)->setAsString(value);
    // Example: choosing NULO clears both values, since NULO is not ENTRE; choosing ENTRE keeps
    // both; any other operator clears only the second.
    if (column == Operador) {
        if (value == Nulo)
            m_criterio->field(Valor1)->clear();
        if (value != Entre)
            m_criterio->field(Valor2)->clear();
    }
    m_criterio->post();
    // Skipped when m_rows holds no widgets for this row.
    if (row < m_rows.size())
        updateRowEditability(row);
}

void TF_FiltroGlobal2::insertRow()
{
    if (!m_criterio->active())
        m_criterio->open();
    m_criterio->append();
    // Posting at once stores the defaults from onNewRecord in the new row before it is drawn.
    m_criterio->post();
    rebuildRows();
}

void TF_FiltroGlobal2::deleteRow()
{
    // There is nothing to delete in a closed or empty table.
    if (!m_criterio->active() || m_criterio->isEmpty())
        return;
    m_criterio->deleteRecord();
    rebuildRows();
}

QList<FilterCriterion::Row> TF_FiltroGlobal2::readRows()
{
    // A pending edit is posted first, so the last value written is part of the rows read.
    if (m_criterio->state() == db::DataSetState::Edit || m_criterio->state() == db::DataSetState::Insert)
        m_criterio->post();
    QList<FilterCriterion::Row> rows;
    const int count = m_criterio->active() ? m_criterio->recordCount() : 0;
    for (int r = 0; r < count; ++r) {
        auto text = [&](int column) { return m_criterio->valueAt(r, column).toString(); };
        rows.append({text(Conector), text(Campo), text(Operador), text(Valor1), text(Valor2)});
    }
    return rows;
}

FilterCriterion::FieldKind TF_FiltroGlobal2::kindOf(const db::Query &table, const QString &campo)
{
    // Strings are compared as text, dates and date-times as dates; every other type is Other.
    switch (table.fieldByName(campo)->dataType()) {
    case db::DataType::String:
        return FilterCriterion::FieldKind::Text;
    case db::DataType::Date:
    case db::DataType::DateTime:
        return FilterCriterion::FieldKind::DateTime;
    default:
        return FilterCriterion::FieldKind::Other;
    }
}

void TF_FiltroGlobal2::Filtro(db::Query &MTable)
{
    // The field names fill every row's field box, and the first one becomes the new-row default.
    m_campos = MTable.fieldNames();
    m_campoDefault = m_campos.value(0);
    m_parametersValues = MTable.params();
    struct ClearParameters
    {
        db::Params &params;
        // Clears the kept parameter values on every return from Filtro, a cancel and errors
        // included.
        ~ClearParameters() { params = db::Params(); }
    } clearParameters{m_parametersValues};

    QStringList S = MTable.sql();
    QStringList T;
    if (!m_criterio->active())
        m_criterio->open();
    rebuildRows();
    m_criterio->first();
    // Reset before the dialog is shown, so a cancel, an invalid date or a failed test leaves OK()
    // false.
    m_ok = false;
    if (exec() != QDialog::Accepted)
        return;

    // A marker on the very first line is not taken as one.
    const qsizetype where = SearchStatement::lastLineContaining(S, SearchStatement::whereMarker());
    const qsizetype orderBy = SearchStatement::lastLineContaining(S, SearchStatement::orderByMarker());
    if (orderBy > 0) {
        // T keeps the ORDER BY marker and the sort after it, so they come back after the new
        // condition.
        T = S.mid(orderBy);
        S.resize(orderBy);
    }
    // where < S.size() holds only for a WHERE marker that lies before the ORDER BY cut; cutting
    // there drops that marker and the earlier condition.
    if (where > 0 && where < S.size())
        S.resize(where);

    const QList<FilterCriterion::Row> rows = readRows();
    FilterCriterion::Composition composition;
    try {
        // kindOf tells compose how each row's field is typed in the caller's query. An invalid
        // date raises InvalidDate and ends the filter with the caller's query untouched.
        composition = FilterCriterion::compose(rows, [&MTable](const QString &campo) { return kindOf(MTable, campo); });
    } catch (const FilterCriterion::InvalidDate &) {
        ui::MessageService::error(invalidDateMessage(), this);
        return;
    }
    S += composition.lines;

    QStringList test = S;
    // The added false condition lets the server parse the statement, with every parameter bound,
    // while it returns no rows. It is a bare WHERE when no row was given and an AND after the
    // composed lines otherwise.
    test << (rows.isEmpty() ? QStringLiteral("WHERE 1 = 0") : QStringLiteral("AND 1 = 0"));
    if (!testStatement(test, composition.parameters)) {
        ui::MessageService::error(QStringLiteral("Erro no Critério de Seleção!"), this);
        return;
    }
    // The caller's query is closed only once the test has passed, so any failure above leaves it
    // as it was.
    MTable.close();
    MTable.setSql(S + T);
    bindParameters(MTable.params(), composition.parameters);
    MTable.open();
    m_ok = true;
}

void TF_FiltroGlobal2::bindParameters(db::Params &target, const QList<FilterCriterion::Parameter> &criterion) const
{
    // The caller's values go back by name, so that parameters of an earlier criterion, which
    // may have stood before them, cannot shift them.
    for (const db::Param &stored : m_parametersValues) {
        db::Param *param = target.findParam(stored.name());
        if (!param)
            continue;
        // A null keeps its data type, so the parameter stays typed.
        if (stored.isNull())
            param->setNull(stored.dataType());
        else
            param->setValue(stored.value());
    }
    // Set after the caller's values, so a criterion parameter that has the same name as one of the
    // caller's takes the criterion's value.
    for (const FilterCriterion::Parameter &parameter : criterion)
        target.paramByName(parameter.name).setValue(parameter.value);
}

bool TF_FiltroGlobal2::testStatement(const QStringList &lines, const QList<FilterCriterion::Parameter> &criterion)
{
    bool opened = false;
    try {
        // Closed before setSql in case an earlier test left it open.
        m_qryTeste->close();
        m_qryTeste->setSql(lines);
        bindParameters(m_qryTeste->params(), criterion);
        m_qryTeste->open();
        opened = m_qryTeste->active();
    } catch (const std::exception &) {
        opened = false; // the test's own error is not shown: the caller gets one message
    }
    try {
        // Closed inside its own try, so an error while closing does not change the test's result.
        m_qryTeste->close();
    } catch (const std::exception &) {
    }
    return opened;
}

} // namespace kovar::framework
