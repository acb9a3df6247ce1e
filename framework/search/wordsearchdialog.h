#pragma once

#include "wordsearch.h"

#include <QDialog>
#include <QSize>
#include <QStringList>
#include <QVariant>

class QAction;
class QComboBox;
class QHBoxLayout;
class QLineEdit;
class QRadioButton;
class QShowEvent;
class QToolButton;
class QVBoxLayout;
class QWidget;

namespace kovar::db {
class DataSource;
class Query;
} // namespace kovar::db

class QTableView;

namespace kovar::ui {
class DataSetModel;
class Grid;
} // namespace kovar::ui

namespace kovar::framework {

// What the search dialogs with a word-search panel share: the query on "Data_Base" whose
// statement carries the marker lines, the read-only grid with clickable titles, the column and
// operator lists, the case modes, and the keys (Enter searches in the search edit and confirms
// elsewhere, Esc cancels, F3 searches, a double click confirms).
class WordSearchDialog : public QDialog
{
    Q_OBJECT

public:
    ~WordSearchDialog() override;

    kovar::db::Query &Query() const { return *m_query; }
    kovar::db::DataSource &DataSource1() const { return *m_dataSource; }
    QTableView *DBGrid1() const;
    kovar::ui::Grid *grid() const { return m_grid; }
    kovar::ui::DataSetModel &model() const { return *m_model; }
    QWidget *Panel1() const { return m_panel; }
    QComboBox *ComboBox1() const { return m_columns; }
    QComboBox *ComboBox2() const { return m_operators; }
    QLineEdit *Word_Search() const { return m_word; }
    QRadioButton *RadioMaiuscula() const { return m_upper; }
    QRadioButton *RadioMinuscula() const { return m_lower; }
    QRadioButton *RadioIdentico() const { return m_identical; }
    QToolButton *B_OK() const { return m_ok; }
    QToolButton *B_Cancela() const { return m_cancel; }
    QAction *Pesquisar1() const { return m_searchAction; }

    // The word search: replaces the condition between the marker lines by one on the selected
    // column and reopens the query. A failing statement raises; the next search rebuilds from
    // the markers.
    virtual void search();
    // Re-sorts by the clicked column, keeping the condition.
    void DBGrid1TitleClick(const QString &fieldName);

    WordSearch::CaseMode caseMode() const;

protected:
    WordSearchDialog(const QString &formName, const QStringList &operators, QWidget *parent);
    // With a grid of fixed columns (the report variant), which then keeps the dataset's current
    // record and its own current row together and shows only what its columns bind.
    WordSearchDialog(const QString &formName, const QStringList &operators, kovar::ui::Grid *grid,
                     QWidget *parent);

    // Lays the tool bar, the search panel and the grid out; `searchTrigger` sits in the panel
    // (variant 2) or is added to the tool bar by the caller before (variant 5).
    QHBoxLayout *toolBarLayout() const { return m_toolBarLayout; }
    QHBoxLayout *panelLayout() const { return m_panelLayout; }
    QVBoxLayout *mainLayout() const { return m_mainLayout; }

    // Fills the column list with the query's field names and selects the defaults; a ROWID
    // column is left out of the list when `listRowId` is false.
    void fillLists(int defaultField, int defaultOperator, bool listRowId);
    // The value of column `resultField` (1-based) of the current row, Null when there is no row
    // or the cell is empty.
    QVariant currentValue(int resultField) const;

    // Hooks for the variants.
    virtual QStringList statementToSearch() const;
    virtual QStringList lineAfterCondition() const { return {}; }
    // Runs after the query reopened with the new condition; may throw Abort to end the key's
    // action (the focus then stays where it is).
    virtual void afterSearch() {}
    // Variant 5 hides a ROWID column each time the query opens; variant 2 shows it.
    virtual bool showsRowId() const { return true; }
    // A double click on the grid confirms the row.
    virtual void gridDoubleClicked();

    // A search that leaves exactly one row confirms it; two or more go back to the first row
    // and end the action silently.
    void confirmSingleMatch();

    // Whether Enter with the focus on `focused` searches (otherwise it confirms). Variant 2
    // searches from anywhere in its search panel; variant 5 and the report variant only from
    // the search edit.
    virtual bool enterSearches(const QWidget *focused) const;
    void keyPressEvent(QKeyEvent *event) override;
    // Opens as wide as the grid's columns ask, within the screen, never narrower than `size`.
    void showEvent(QShowEvent *event) override;
    void setDesignSize(const QSize &size);

private:
    void buildWidgets(kovar::ui::Grid *grid);
    void connectGrid(bool fixedColumns);
    void searchFromKeyboard();
    void hideRowIdColumns();

    kovar::db::Query *m_query = nullptr;
    kovar::db::DataSource *m_dataSource = nullptr;
    kovar::ui::DataSetModel *m_model = nullptr;
    kovar::ui::Grid *m_grid = nullptr;
    QSize m_designSize;
    QVBoxLayout *m_mainLayout = nullptr;
    QHBoxLayout *m_toolBarLayout = nullptr;
    QHBoxLayout *m_panelLayout = nullptr;
    QWidget *m_panel = nullptr;
    QComboBox *m_columns = nullptr;
    QComboBox *m_operators = nullptr;
    QLineEdit *m_word = nullptr;
    QRadioButton *m_upper = nullptr;
    QRadioButton *m_lower = nullptr;
    QRadioButton *m_identical = nullptr;
    QToolButton *m_ok = nullptr;
    QToolButton *m_cancel = nullptr;
    QToolButton *m_table = nullptr;
    QAction *m_searchAction = nullptr;
};

} // namespace kovar::framework
