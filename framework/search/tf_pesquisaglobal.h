#pragma once

#include <QDialog>
#include <QVariant>
#include <QVariantList>

class QAction;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableView;
class QToolButton;
class QWidget;

namespace kovar::db {
class DataSource;
class Query;
} // namespace kovar::db

namespace kovar::ui {
class Grid;
}

namespace kovar::framework {

// The first shared search dialog. Unlike the other variants it runs the caller's own statement
// as written: the caller fills Query() (comparing an upper-cased column with LIKE against the
// parameter :WordSearch when the word search is offered), sets ResultField and WordSearch, and
// calls Open(). GetResults() then gives any column of the confirmed row.
class TF_PesquisaGlobal : public QDialog
{
    Q_OBJECT

public:
    explicit TF_PesquisaGlobal(QWidget *parent = nullptr);
    ~TF_PesquisaGlobal() override;

    kovar::db::Query &Query() const { return *m_query; }

    // 1-based position of the column whose value Open() returns.
    int ResultField() const { return m_resultField; }
    void setResultField(int resultField) { m_resultField = resultField; }
    // Whether the word-search panel is offered.
    bool WordSearch() const { return m_wordSearch; }
    void setWordSearch(bool wordSearch) { m_wordSearch = wordSearch; }

    // Opens the caller's statement and shows the dialog modally. On confirmation returns column
    // ResultField of the current row (Null when empty or when the grid has no row) and keeps
    // every column of that row for GetResults(); otherwise returns Null and keeps the row of the
    // last confirmation. The query is closed in both cases; a statement the server rejects
    // raises to the caller and nothing is shown.
    QVariant Open();
    // Column `index` (1-based) of the last confirmed row; Null outside the row.
    QVariant GetResults(int index) const;

    // Sets :WordSearch from the typed word and the search mode, then reopens the query.
    void B_PesquisaClick();
    // Re-sorts `grid`'s query by the field of `column`: ascending first, then alternating on the
    // same title. When the server rejects the new statement the old one is put back and opened
    // again after the message "Erro no filtro!". Grids that show no query are left alone.
    static void OrdenaGrid(QTableView *grid, int column);

    kovar::ui::Grid *DBGrid1() const { return m_grid; }
    QWidget *Panel1() const { return m_panel; }
    QLineEdit *Word_Search() const { return m_word; }
    QRadioButton *RadioButton1() const { return m_contains; }
    QRadioButton *RadioButton2() const { return m_startsWith; }
    QRadioButton *RadioButton3() const { return m_endsWith; }
    QPushButton *B_Pesquisa() const { return m_pesquisa; }
    QToolButton *B_OK() const { return m_ok; }
    QToolButton *B_Cancela() const { return m_cancel; }
    QAction *Pesquisar1() const { return m_searchAction; }

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void buildWidgets();
    QWidget *buildPanel();
    // What showing the dialog does before the user sees it: clears the word, offers or hides
    // the search, and opens the query with every row (an empty word matches everything).
    void FormShow();
    void setWordParameter();
    QString searchPattern() const;

    kovar::db::Query *m_query = nullptr;
    kovar::db::DataSource *m_dataSource = nullptr;
    kovar::ui::Grid *m_grid = nullptr;
    QWidget *m_panel = nullptr;
    QLineEdit *m_word = nullptr;
    QRadioButton *m_contains = nullptr;
    QRadioButton *m_startsWith = nullptr;
    QRadioButton *m_endsWith = nullptr;
    QPushButton *m_pesquisa = nullptr;
    QToolButton *m_ok = nullptr;
    QToolButton *m_cancel = nullptr;
    QToolButton *m_table = nullptr;
    QAction *m_okAction = nullptr;
    QAction *m_cancelAction = nullptr;
    QAction *m_searchAction = nullptr;
    int m_resultField = 1;
    bool m_wordSearch = false;
    QVariantList m_results;
};

} // namespace kovar::framework
