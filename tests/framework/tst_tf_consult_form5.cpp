/*
 * Drives TF_Consult_Form5 through a descendant screen over the kovar.fw_item table, with a live
 * database session. init resets the table to three items, catches unhandled exceptions into
 * m_errors and opens a session; cleanup removes the handler and then the session. The tests check
 * the tool bar the template builds, that the locate button first runs the focused edit's exit
 * check and writes pending edit text before the descendant's own search, and that a grid title
 * click rewrites the query's statement through the markers and reopens it sorted ascending. Free
 * helpers click a header section, read ids in query order and list tool-bar widgets in layout
 * order.
 */
#include "frameworksession.h"

#include <framework/tf_consult_form5.h>
#include <platform/db/datasource.h>
#include <platform/db/field.h>
#include <platform/db/query.h>
#include <platform/ui/exceptionguard.h>
#include <platform/ui/dbedit.h>
#include <platform/ui/flatbutton.h>
#include <QMenu> // grid.h holds a QPointer<QMenu> on a forward declaration
#include <platform/ui/grid.h>
#include <platform/ui/gridcolumn.h>
#include <platform/ui/lineedit.h>

#include <QApplication>
#include <QFrame>
#include <QHeaderView>
#include <QLayout>
#include <QTest>

#include <memory>

using kovar::framework::TF_Consult_Form5;
using kovar::framework::test::FrameworkSession;

namespace {

// A consultation as a descendant writes one: a material code edit with an exit check, the item
// name in a data-aware edit, and a classic grid over the items whose title click sorts through the
// template. Its own search runs after the template's part of the locate command.
class ItemConsult : public TF_Consult_Form5
{
public:
    // nameField changes only the name column's field, so rows can sort on a quoted alias or on a
    // field that does not exist while dbedtNome stays bound to nome.
    explicit ItemConsult(const QString &nameField = QStringLiteral("nome"))
    {
        setWindowTitle(QStringLiteral("Consulta de itens"));
        Q_Itens.setSql(QStringList{QStringLiteral("select id, nome, valor"), QStringLiteral("from kovar.fw_item")});
        DS_Itens.setDataSet(&Q_Itens);
        QWidget *area = clientArea();
        edtMaterial = new kovar::ui::LineEdit(area);
        edtMaterial->setObjectName(QStringLiteral("edtMaterial"));
        // Each run of the exit check is counted; the returned acceptMaterial decides whether the
        // focus may leave the edit, and a refusal is expected to stop the locate.
        edtMaterial->setExitHandler([this] {
            ++checks;
            return acceptMaterial;
        });
        dbedtNome = new kovar::ui::DbEdit(area);
        dbedtNome->setObjectName(QStringLiteral("dbedtNome"));
        dbedtNome->setDataSource(&DS_Itens);
        dbedtNome->setDataField(QStringLiteral("nome"));
        DBGrid1 = new kovar::ui::Grid(area);
        DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
        DBGrid1->setDataSource(&DS_Itens);
        DBGrid1->addColumn(QStringLiteral("colId"), QStringLiteral("Código"), QStringLiteral("id"), 60);
        DBGrid1->addColumn(QStringLiteral("colNome"), QStringLiteral("Nome"), nameField, 200);
        DBGrid1->addColumn(QStringLiteral("colValor"), QStringLiteral("Valor"), QStringLiteral("valor"), 90);
        // The sort order from the header is dropped and CliqueTitulo gets only the grid and the
        // column, which is why the tests expect every click, repeated ones included, to sort
        // ascending.
        DBGrid1->setSortHandler([this](kovar::ui::GridColumn *column, Qt::SortOrder) { CliqueTitulo(DBGrid1, column); });
        for (QWidget *w : QList<QWidget *>{edtMaterial, dbedtNome, DBGrid1})
            clientLayout()->addWidget(w);
    }

    // The template's part runs first; searches and searchedName change only when that call returns
    // normally, so they record completed searches.
    void B_LocalizaClick() override
    {
        TF_Consult_Form5::B_LocalizaClick();
        // Reads nome from the current row only while the query is open; the pending-text test
        // expects the typed value here, so the template must have written it to the field before
        // this line.
        searchedName = Q_Itens.active() ? Q_Itens.fieldByName(QStringLiteral("nome"))->asString() : QString();
        ++searches;
    }

    // Bound to the Data_Base connection; the constructor gives it a two-line statement with no
    // markers.
    kovar::db::Query Q_Itens{QStringLiteral("Data_Base")};
    kovar::db::DataSource DS_Itens;
    kovar::ui::LineEdit *edtMaterial;
    kovar::ui::DbEdit *dbedtNome;
    kovar::ui::Grid *DBGrid1;
    bool acceptMaterial = true;
    int checks = 0;
    int searches = 0;
    QString searchedName;
};

// Clicks 5 pixels into the column's header section at half height; the section index is the
// column's position in gridColumns, found by its object name.
void clickTitle(kovar::ui::Grid *grid, const QString &columnName)
{
    const int index = int(grid->gridColumns().indexOf(grid->columnByName(columnName)));
    QHeaderView *header = grid->horizontalHeader();
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(index) + 5, header->height() / 2));
}

// Walks the whole query from first to eof, leaving the cursor past the last row, and returns the
// ids in the order the open statement delivers them.
QList<int> ids(kovar::db::Query &query)
{
    QList<int> result;
    for (query.first(); !query.eof(); query.next())
        result << query.fieldByName(QStringLiteral("id"))->asInteger();
    return result;
}

// Only layout items that hold a widget are named; spacers and nested layouts are skipped.
QStringList toolBarOrder(QWidget *toolBar)
{
    QStringList names;
    QLayout *layout = toolBar->layout();
    for (int i = 0; i < layout->count(); ++i) {
        if (QWidget *w = layout->itemAt(i)->widget())
            names << w->objectName();
    }
    return names;
}

// Same texts the statement helpers write; tests count them to prove a marker is never added twice.
const QString WhereMarker = QStringLiteral("/* Clausula WHERE */");
const QString OrderMarker = QStringLiteral("/* Clausula ORDER BY */");

} // namespace

class tst_TF_Consult_Form5 : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void toolBarButtons_data();
    void toolBarButtons();
    void toolBarOrderAndWindow();
    void locateLeavesFieldFirst_data();
    void locateLeavesFieldFirst();
    void locateWritesPendingText();
    void titleClickSortsAscending_data();
    void titleClickSortsAscending();
    void rejectedSortIsReportedAndRecovers();

private:
    std::unique_ptr<FrameworkSession> m_session;
    QStringList m_errors;
};

void tst_TF_Consult_Form5::init()
{
    // Names in the reverse order of the ids and values, so that every column sorts differently.
    FrameworkSession::resetItems(3);
    // With three items, id 1 gets 'C', id 2 'B' and id 3 'A', so sorting by name yields ids 3, 2,
    // 1.
    FrameworkSession::adminExec(QStringLiteral("update kovar.fw_item set nome = chr(ascii('D') - id)"));
    m_errors.clear();
    // Messages that would otherwise be shown are collected, so tests can expect none or exactly
    // one.
    kovar::ui::setUnhandledExceptionHandler([this](const QString &message) { m_errors << message; });
    m_session = std::make_unique<FrameworkSession>();
}

void tst_TF_Consult_Form5::cleanup()
{
    // The handler captures this, so it is cleared before the fixture's members go away.
    kovar::ui::setUnhandledExceptionHandler({});
    m_session.reset();
}

void tst_TF_Consult_Form5::toolBarButtons_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("hint");
    QTest::addColumn<bool>("visible");

    QTest::newRow("exit, with the window's hint") << "B_Sair" << "&Sair" << "Fechar a janela" << true;
    QTest::newRow("locate") << "B_Localiza" << "&Localizar" << "Localiza um registro" << true;
    QTest::newRow("details") << "b_detalhe" << "&Detalhes" << "Exibir detalhes do item selecionado" << true;
    QTest::newRow("print") << "b_imprime" << "&Imprime" << "Imprimir os dados da consulta" << true;
    // The chart button exists with its caption and hint but is hidden; it is the only invisible
    // row.
    QTest::newRow("chart, hidden") << "b_grafico" << "&Gráfico" << "Exibir o gráfico da consulta" << false;
}

void tst_TF_Consult_Form5::toolBarButtons()
{
    QFETCH(QString, name);
    QFETCH(QString, caption);
    QFETCH(QString, hint);
    QFETCH(bool, visible);

    ItemConsult screen;
    screen.show();
    // isVisible is only meaningful on a shown window, so the test waits for exposure first.
    QVERIFY(QTest::qWaitForWindowExposed(&screen));
    auto *button = screen.findChild<kovar::ui::FlatButton *>(name);
    QVERIFY(button);
    QCOMPARE(button->parentWidget(), screen.ToolBar1());
    QCOMPARE(button->text(), caption);
    QCOMPARE(button->hint(), hint);
    QCOMPARE(button->size(), QSize(65, 26));
    QCOMPARE(button->isVisible(), visible);
    QVERIFY(button->font().bold());
    // Tool-bar buttons leave the focus where it is, so an edit's exit check runs only when asked.
    QCOMPARE(button->focusPolicy(), Qt::NoFocus);
}

void tst_TF_Consult_Form5::toolBarOrderAndWindow()
{
    ItemConsult screen;
    // The object name comes from the template even though the descendant set its own window title.
    QCOMPARE(screen.objectName(), QStringLiteral("F_Consult_Form5"));
    QCOMPARE(toolBarOrder(screen.ToolBar1()),
             (QStringList{QStringLiteral("Panel_Separator_1"), QStringLiteral("B_Sair"), QStringLiteral("ToolButton1"),
                          QStringLiteral("B_Localiza"), QStringLiteral("b_detalhe"), QStringLiteral("b_imprime"),
                          QStringLiteral("b_grafico")}));
    // ToolButton1 sits between B_Sair and B_Localiza at a fixed width of 8 pixels.
    QCOMPARE(screen.ToolButton1()->width(), 8);

    const Qt::WindowFlags flags = screen.windowFlags();
    QVERIFY(flags & Qt::WindowMinimizeButtonHint);
    QVERIFY(flags & Qt::WindowMaximizeButtonHint);
    QVERIFY(flags & Qt::WindowSystemMenuHint);

    // The inherited exit still closes the consultation, from its grid as well.
    screen.show();
    // Waits for activation, since keyboard focus and key events only reach widgets of the active
    // window.
    QVERIFY(QTest::qWaitForWindowActive(&screen));
    screen.DBGrid1->setFocus();
    // Escape pressed inside the grid must still reach the template's exit, so the grid does not
    // keep it.
    QTest::keyClick(screen.DBGrid1, Qt::Key_Escape);
    QVERIFY(!screen.isVisible());
}

void tst_TF_Consult_Form5::locateLeavesFieldFirst_data()
{
    QTest::addColumn<bool>("editFocused");
    QTest::addColumn<bool>("accept");
    QTest::addColumn<int>("checks");
    QTest::addColumn<int>("searches");
    QTest::addColumn<bool>("editKeepsFocus");

    // Columns: focus on the edit, exit check result, expected check and search counts, and whether
    // the edit still holds the focus.
    QTest::newRow("accepted check runs once, then the search") << true << true << 1 << 1 << false;
    QTest::newRow("refused check keeps the focus and stops the search") << true << false << 1 << 0 << true;
    QTest::newRow("focus on the grid: no check, the search runs") << false << true << 0 << 1 << false;
}

void tst_TF_Consult_Form5::locateLeavesFieldFirst()
{
    QFETCH(bool, editFocused);
    QFETCH(bool, accept);
    QFETCH(int, checks);
    QFETCH(int, searches);
    QFETCH(bool, editKeepsFocus);

    ItemConsult screen;
    screen.acceptMaterial = accept;
    screen.show();
    QVERIFY(QTest::qWaitForWindowActive(&screen));
    if (editFocused) {
        screen.edtMaterial->setFocus();
        QTest::keyClicks(screen.edtMaterial, QStringLiteral("123"));
    } else {
        screen.DBGrid1->setFocus();
        // Moving the focus away from the edit may already run its exit check, so the count is
        // reset to count only checks made by the click.
        screen.checks = 0;
    }

    // The button takes no focus, so the click leaves the focus where it is and the template has to
    // run the exit check itself.
    QTest::mouseClick(screen.B_Localiza(), Qt::LeftButton);

    QCOMPARE(screen.checks, checks);
    QCOMPARE(screen.searches, searches);
    QCOMPARE(screen.edtMaterial->hasFocus(), editKeepsFocus);
    // After a successful locate no widget of the screen holds the focus, as the template leaves
    // the field entirely.
    if (!editKeepsFocus)
        QCOMPARE(screen.focusWidget(), nullptr);
    // A refusal has shown its own message; nothing further is reported.
    QCOMPARE(m_errors, QStringList());
}

void tst_TF_Consult_Form5::locateWritesPendingText()
{
    ItemConsult screen;
    // Cached updates are turned on before opening, and the name edit is then retyped so it holds
    // text not yet written to the field.
    screen.Q_Itens.setCachedUpdates(true);
    screen.Q_Itens.open();
    screen.show();
    QVERIFY(QTest::qWaitForWindowActive(&screen));
    screen.dbedtNome->setFocus();
    screen.dbedtNome->selectAll();
    QTest::keyClicks(screen.dbedtNome, QStringLiteral("OUTRO"));
    // The text is still only in the edit, so the locate must write it before the descendant reads
    // nome.
    QVERIFY(screen.dbedtNome->isPending());

    QTest::mouseClick(screen.B_Localiza(), Qt::LeftButton);

    QCOMPARE(screen.searches, 1);
    QCOMPARE(screen.searchedName, QStringLiteral("OUTRO"));
    QVERIFY(!screen.dbedtNome->isPending());
}

void tst_TF_Consult_Form5::titleClickSortsAscending_data()
{
    QTest::addColumn<QStringList>("statement");
    QTest::addColumn<QString>("nameField");
    QTest::addColumn<QStringList>("titles");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<QList<int>>("order");

    const QString select = QStringLiteral("select id, nome, valor");
    const QString from = QStringLiteral("from kovar.fw_item");
    const QString nome = QStringLiteral("nome");

    // Names from init sort C, B, A into ids 3, 2, 1.
    QTest::newRow("first click adds both markers and the sort")
        << QStringList{select, from} << nome << QStringList{QStringLiteral("colNome")}
        << QStringList{select, from, WhereMarker, OrderMarker, QStringLiteral("ORDER BY \"nome\"")}
        << QList<int>{3, 2, 1};
    // The second title replaces the name sort with valor, giving ids in rising order 1, 2, 3.
    QTest::newRow("second click replaces only the two sort lines")
        << QStringList{select, from} << nome << QStringList{QStringLiteral("colNome"), QStringLiteral("colValor")}
        << QStringList{select, from, WhereMarker, OrderMarker, QStringLiteral("ORDER BY \"valor\"")}
        << QList<int>{1, 2, 3};
    // Clicking the same title twice does not switch to descending.
    QTest::newRow("the same title twice stays ascending")
        << QStringList{select, from} << nome << QStringList{QStringLiteral("colNome"), QStringLiteral("colNome")}
        << QStringList{select, from, WhereMarker, OrderMarker, QStringLiteral("ORDER BY \"nome\"")}
        << QList<int>{3, 2, 1};
    // The condition drops id 2, leaving 3 and 1 by name; the old descending id sort after the
    // marker is replaced.
    QTest::newRow("condition after the WHERE marker is kept")
        << QStringList{select, from, WhereMarker, QStringLiteral("where id <> 2"), OrderMarker,
                       QStringLiteral("order by id desc")}
        << nome << QStringList{QStringLiteral("colNome")}
        << QStringList{select, from, WhereMarker, QStringLiteral("where id <> 2"), OrderMarker,
                       QStringLiteral("ORDER BY \"nome\"")}
        << QList<int>{3, 1};
    // The alias is declared with a doubled quote, and the sort line must quote the field the same
    // way to match it.
    QTest::newRow("field name with a quotation mark")
        << QStringList{QStringLiteral("select id, nome as \"no\"\"me\", valor"), from} << QStringLiteral("no\"me")
        << QStringList{QStringLiteral("colNome")}
        << QStringList{QStringLiteral("select id, nome as \"no\"\"me\", valor"), from, WhereMarker, OrderMarker,
                       QStringLiteral("ORDER BY \"no\"\"me\"")}
        << QList<int>{3, 2, 1};
}

void tst_TF_Consult_Form5::titleClickSortsAscending()
{
    QFETCH(QStringList, statement);
    QFETCH(QString, nameField);
    QFETCH(QStringList, titles);
    QFETCH(QStringList, expected);
    QFETCH(QList<int>, order);

    ItemConsult screen(nameField);
    // Replaces the statement set in the constructor before the query is opened.
    screen.Q_Itens.setSql(statement);
    screen.Q_Itens.open();
    screen.show();
    QVERIFY(QTest::qWaitForWindowExposed(&screen));

    for (const QString &title : titles)
        clickTitle(screen.DBGrid1, title);

    QCOMPARE(m_errors, QStringList());
    QCOMPARE(screen.Q_Itens.sql(), expected);
    QVERIFY(screen.Q_Itens.active());
    QCOMPARE(ids(screen.Q_Itens), order);
    // The grid's row count must follow the reopened query, shown here by matching the number of
    // ids.
    QCOMPARE(screen.DBGrid1->model()->rowCount(), order.size());
    // No override cursor may remain, so any wait cursor set during the sort has been restored.
    QCOMPARE(QApplication::overrideCursor(), nullptr);
}

void tst_TF_Consult_Form5::rejectedSortIsReportedAndRecovers()
{
    // sem_campo is not in the select list, so the database rejects the sort and the failure is
    // reported through m_errors.
    ItemConsult screen(QStringLiteral("sem_campo"));
    screen.Q_Itens.open();
    screen.show();
    QVERIFY(QTest::qWaitForWindowExposed(&screen));

    clickTitle(screen.DBGrid1, QStringLiteral("colNome"));
    QCOMPARE(m_errors.size(), 1);
    QVERIFY2(m_errors.first().contains(QStringLiteral("sem_campo")), qPrintable(m_errors.first()));
    QCOMPARE(QApplication::overrideCursor(), nullptr);
    // The rejected statement leaves the query closed.
    QVERIFY(!screen.Q_Itens.active());

    // The next title replaces the rejected sort.
    clickTitle(screen.DBGrid1, QStringLiteral("colValor"));
    QCOMPARE(m_errors.size(), 1);
    QCOMPARE(screen.Q_Itens.sql().last(), QStringLiteral("ORDER BY \"valor\""));
    QCOMPARE(screen.Q_Itens.sql().count(WhereMarker), 1);
    QCOMPARE(ids(screen.Q_Itens), (QList<int>{1, 2, 3}));
    QCOMPARE(QApplication::overrideCursor(), nullptr);
}

QTEST_MAIN(tst_TF_Consult_Form5)
#include "tst_tf_consult_form5.moc"
