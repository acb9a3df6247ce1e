/*
 * Lists the rows of a second data source through its own DataSetModel, using two columns: list
 * text (column 0, shown) and key (column 1). m_key holds the chosen key, and the bound field's
 * value is matched to a list row by comparing the key columns as text. Picking an item moves the
 * list's dataset, puts the bound record into edit state and writes the key. m_reloading stops
 * selections made in code from feeding back as user choices.
 */
#include "dblookupcombo.h"

#include "datasetmodel.h"
#include "exceptionguard.h"
#include "fieldvalue.h"
#include "gridcolumn.h"

#include <platform/db/datasource.h>
#include <platform/db/field.h>

namespace kovar::ui {

namespace {
constexpr int ListColumn = 0;
constexpr int KeyColumn = 1;
} // namespace

DbLookupCombo::DbLookupCombo(QWidget *parent)
    : DataAwareControl<QComboBox>(parent)
    , m_listModel(new DataSetModel(this))
{
    setModel(m_listModel);
    setModelColumn(ListColumn);
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    connect(link(), &FieldLink::reload, this, &DbLookupCombo::reload);
    connect(this, &QComboBox::activated, this, &DbLookupCombo::onActivated);
    // A re-read list keeps the chosen key when it is still there.
    connect(m_listModel, &QAbstractItemModel::modelReset, this, [this] {
        m_reloading = true;
        // rowOfKey gives -1 when the key is gone from the re-read list, which clears the
        // selection.
        setCurrentIndex(rowOfKey(m_key));
        m_reloading = false;
    });
}

// Connection lifetimes (house style, rule 17): the list model is a child that stays bound to the
// list's data source until QObject's destructor; a reset of the list must no longer reach this
// class's members.
DbLookupCombo::~DbLookupCombo()
{
    disconnect(m_listModel, nullptr, this, nullptr);
}

void DbLookupCombo::setListSource(db::DataSource *source)
{
    m_listModel->setDataSource(source);
}

db::DataSource *DbLookupCombo::listSource() const
{
    return m_listModel->dataSource();
}

void DbLookupCombo::setKeyField(const QString &fieldName)
{
    m_keyField = fieldName;
    applyColumns();
}

void DbLookupCombo::setListField(const QString &fieldName)
{
    m_listField = fieldName;
    applyColumns();
}

void DbLookupCombo::applyColumns()
{
    // setColumns disconnects the old columns before deleteLater runs, so their later deletion does
    // not reset the list model again.
    for (GridColumn *column : m_listModel->columns())
        column->deleteLater();
    auto *list = new GridColumn(QStringLiteral("list"), QString(), m_listField, 0, this);
    auto *key = new GridColumn(QStringLiteral("key"), QString(), m_keyField, 0, this);
    m_listModel->setColumns({list, key});
    setCurrentIndex(rowOfKey(m_key));
}

QVariant DbLookupCombo::keyValue() const
{
    return currentIndex() >= 0 ? m_listModel->rawValue(currentIndex(), KeyColumn) : QVariant();
}

int DbLookupCombo::rowOfKey(const QVariant &key) const
{
    // An invalid or null key matches no row.
    if (!key.isValid() || key.isNull())
        return -1;
    const QString wanted = textOfValue(key);
    for (int row = 0; row < m_listModel->rowCount(); ++row) {
        // Keys are compared as text, so an integer key 5 matches a list key "5"; the first
        // matching row wins.
        if (textOfValue(m_listModel->rawValue(row, KeyColumn)) == wanted)
            return row;
    }
    return -1;
}

void DbLookupCombo::moveList(int row)
{
    if (row >= 0)
        m_listModel->setCurrentRow(row);
}

void DbLookupCombo::setKeyValue(const QVariant &key)
{
    const int row = rowOfKey(key);
    // m_key takes the list's own value, so it has the list field's type, or is invalid when
    // nothing matched.
    m_key = row >= 0 ? m_listModel->rawValue(row, KeyColumn) : QVariant();
    m_reloading = true;
    setCurrentIndex(row);
    m_reloading = false;
    moveList(row);
    // Emitted on every call, even when the key did not change.
    emit keyValueChanged(m_key);
}

void DbLookupCombo::reload()
{
    const db::Field *f = link()->field();
    if (!f || m_reloading)
        return;
    m_reloading = true;
    const int row = rowOfKey(f->value());
    m_key = row >= 0 ? m_listModel->rawValue(row, KeyColumn) : QVariant();
    setCurrentIndex(row);
    m_reloading = false;
}

void DbLookupCombo::onActivated(int index)
{
    if (m_reloading)
        return;
    // An index with no list row gives an empty key.
    const QVariant key = m_listModel->rawValue(index, KeyColumn);
    guard([&] {
        m_key = key;
        moveList(index);
        if (db::Field *f = link()->field()) {
            // The edit state this starts must not show the old key again.
            m_reloading = true;
            bool editing = false;
            try {
                editing = link()->edit();
            } catch (...) {
                m_reloading = false;
                throw;
            }
            m_reloading = false;
            if (!editing) {
                // When the record cannot be edited, reload shows the field's key again.
                reload();
                return;
            }
            f->setValue(key);
        }
        // Also emitted when no field is bound, so the combo works as a plain list picker.
        emit keyValueChanged(key);
        emit closeUp();
    });
}

} // namespace kovar::ui
