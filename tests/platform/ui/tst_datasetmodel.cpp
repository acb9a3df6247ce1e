/*
 * Tests DataSetModel, the item model that presents a data source's rows and fields to Qt views,
 * alone and through Grid. Without GridColumns it makes one column per field. With GridColumns it
 * matches them to fields by name regardless of case. Cells show the fields' display texts, using a
 * decimal comma, dates and any display format. The model tester follows inserts, cancels, deletes
 * and a close to confirm the row signals stay consistent. Grid keeps its current row and the
 * dataset's record in step in both directions. Editing through setData and check boxes writes into
 * the query. init installs a fresh MessageRecorder, and cleanup fails the test if any message box
 * was requested.
 */
#include "uifixture.h"

#include <platform/db/field.h>
#include <platform/ui/datasetmodel.h>
#include <platform/ui/grid.h>
#include <platform/ui/gridcolumn.h>
#include <platform/ui/messagerecorder.h>

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace kovar::ui;
using kovar::db::DataSetState;

class tst_DataSetModel : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { m_db = std::make_unique<kovar::test::UiFixture>(); }
    // The previous recorder is released before the new one is made, so two recorders never exist
    // at once.
    void init()
    {
        m_db->reopen();
        m_messages.reset();
        m_messages = std::make_unique<MessageRecorder>();
    }
    void cleanup()
    {
        // Nothing here should ever reach a message box.
        const QList<MessageRequest> shown = m_messages->shown();
        m_messages.reset();
        for (const MessageRequest &request : shown)
            qWarning() << "message box:" << request.text;
        QVERIFY(shown.isEmpty());
    }
    void cleanupTestCase() { m_db.reset(); }

    void automaticColumnsShowEveryField();
    void cellsShowDisplayTexts_data();
    void cellsShowDisplayTexts();
    void columnsAreMatchedByFieldName();
    void passesModelTesterThroughEdits();
    void gridFollowsDataSet();
    void dataSetFollowsGrid();
    void editingACellWritesTheField();
    void checkBoxColumnPostsAtTheClick();
    void textColourCallback();
    void closedDataSetIsEmpty();

private:
    std::unique_ptr<kovar::test::UiFixture> m_db;
    std::unique_ptr<MessageRecorder> m_messages;
};

void tst_DataSetModel::automaticColumnsShowEveryField()
{
    DataSetModel model;
    model.setDataSource(&m_db->source());
    // The fixture holds four rows of seven fields. An automatic column's caption is the field
    // name, and the numeric codigo column is right-aligned.
    QCOMPARE(model.rowCount(), 4);
    QCOMPARE(model.columnCount(), 7);
    QCOMPARE(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("descricao"));
    QCOMPARE(model.index(0, 0).data(Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignRight,
             Qt::AlignRight);
}

void tst_DataSetModel::cellsShowDisplayTexts_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("text");
    // Expected texts use a decimal comma whatever the format's own separators. A null value shows
    // empty even when a format is set.
    QTest::newRow("text") << 1 << "descricao" << "" << "porca, sextavada";
    QTest::newRow("number with decimal comma") << 0 << "quantidade" << "" << "10,5";
    QTest::newRow("number with format") << 3 << "quantidade" << "#,##0.00" << "100,00";
    QTest::newRow("date at midnight shows the date only") << 0 << "data" << "" << "01/03/2024";
    QTest::newRow("date-time") << 1 << "data" << "" << "02/03/2024 10:30:00";
    QTest::newRow("date-time with format") << 1 << "data" << "dd/mm/yyyy hh:nn" << "02/03/2024 10:30";
    QTest::newRow("null is empty") << 2 << "quantidade" << "#,##0.00" << "";
}

void tst_DataSetModel::cellsShowDisplayTexts()
{
    QFETCH(int, row);
    QFETCH(QString, field);
    QFETCH(QString, format);
    QFETCH(QString, text);
    // The format is set on the field before the model is attached, so the model reads the
    // formatted text from the start.
    m_db->query().fieldByName(field)->setDisplayFormat(format);
    DataSetModel model;
    model.setDataSource(&m_db->source());
    const int column = model.columnOf(field);
    QCOMPARE(model.index(row, column).data().toString(), text);
}

void tst_DataSetModel::columnsAreMatchedByFieldName()
{
    // The field names are written in other cases than the query's columns. The nao_existe column
    // still occupies a position and shows empty cells.
    GridColumn quantity(QStringLiteral("colQtde"), QStringLiteral("Qtde"), QStringLiteral("QUANTIDADE"), 60);
    GridColumn missing(QStringLiteral("colX"), QStringLiteral("X"), QStringLiteral("nao_existe"), 60);
    GridColumn code(QStringLiteral("colCodigo"), QStringLiteral("Código"), QStringLiteral("Codigo"), 60);
    DataSetModel model;
    model.setColumns({&quantity, &missing, &code});
    model.setDataSource(&m_db->source());
    QCOMPARE(model.columnCount(), 3);
    QCOMPARE(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Qtde"));
    QCOMPARE(model.index(3, 0).data().toString(), QStringLiteral("100"));
    QCOMPARE(model.index(3, 1).data().toString(), QString());
    QCOMPARE(model.index(3, 2).data().toString(), QStringLiteral("4"));
    // value() reads any field by name, including one with no column, for the given row.
    QCOMPARE(model.value(1, QStringLiteral("DESCRICAO")).toString(), QStringLiteral("porca, sextavada"));

    // The header follows a caption changed after setColumns, without calling setColumns again.
    quantity.setCaption(QStringLiteral("Quantidade"));  // as a translation does
    QCOMPARE(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Quantidade"));
}

void tst_DataSetModel::passesModelTesterThroughEdits()
{
    DataSetModel model;
    // In QtTest mode the tester fails the test on any inconsistent signal the model emits during
    // the edits below.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.setDataSource(&m_db->source());
    kovar::db::Query &q = m_db->query();

    q.first();
    q.insert();  // a new row appears in the middle
    q.fieldByName("codigo")->setAsInteger(9);
    q.fieldByName("descricao")->setAsString("novo");
    q.post();
    QCOMPARE(model.rowCount(), 5);
    // The model row of the new record equals the query's currentRow, wherever the insert put it.
    QCOMPARE(model.index(q.currentRow(), 1).data().toString(), QStringLiteral("novo"));

    q.append();
    q.cancel();  // an appended row that vanishes again
    QCOMPARE(model.rowCount(), 5);

    // recNo is 1-based and model rows are 0-based, so record 3 is model row 2.
    q.setRecNo(3);
    const QString removed = model.index(2, 1).data().toString();
    q.deleteRecord();
    QCOMPARE(model.rowCount(), 4);
    for (int row = 0; row < model.rowCount(); ++row)
        QVERIFY(model.index(row, 1).data().toString() != removed);

    // After cancelUpdates the model still reports four rows, the same count as after the delete.
    q.cancelUpdates();
    QCOMPARE(model.rowCount(), 4);
    q.close();
    QCOMPARE(model.rowCount(), 0);
    q.open();
    QCOMPARE(model.rowCount(), 4);
}

void tst_DataSetModel::gridFollowsDataSet()
{
    Grid grid;
    grid.setDataSource(&m_db->source());
    grid.addColumn(QStringLiteral("colCodigo"), QStringLiteral("Código"), QStringLiteral("codigo"), 50);
    grid.addColumn(QStringLiteral("colDescricao"), QStringLiteral("Descrição"), QStringLiteral("descricao"), 150);
    grid.show();
    // The grid starts on row 0. After last() its current row is 3 and that whole row is selected.
    // After prior() it is row 2 while recNo reads 3, so syncing the view does not push a move back
    // into the dataset.
    QCOMPARE(grid.currentIndex().row(), 0);
    m_db->query().last();
    QCOMPARE(grid.currentIndex().row(), 3);
    QVERIFY(grid.selectionModel()->isRowSelected(3, QModelIndex()));
    m_db->query().prior();
    QCOMPARE(grid.currentIndex().row(), 2);
    QCOMPARE(m_db->query().recNo(), 3);  // following never moves the dataset again
}

void tst_DataSetModel::dataSetFollowsGrid()
{
    Grid grid;
    grid.setDataSource(&m_db->source());
    grid.addColumn(QStringLiteral("colCodigo"), QStringLiteral("Código"), QStringLiteral("codigo"), 50);
    grid.show();
    // The spy counts record changes that the grid's navigation causes in the data source.
    QSignalSpy scrolls(&m_db->source(), &kovar::db::DataSource::recordChanged);
    // Choosing row 2 in the grid moves the dataset to record 3, whose codigo is 3.
    grid.setCurrentIndex(grid.model()->index(2, 0));
    QCOMPARE(m_db->query().recNo(), 3);
    QCOMPARE(m_db->query().fieldValue("codigo").toInt(), 3);
    // The first Down arrow goes to the viewport before the grid has focus. The grid is then
    // focused and a second Down moves the dataset to the record with codigo 4. Only "at least two"
    // changes are asserted.
    QTest::keyClick(grid.viewport(), Qt::Key_Down);
    grid.setFocus();
    QTest::keyClick(&grid, Qt::Key_Down);
    QCOMPARE(m_db->query().fieldValue("codigo").toInt(), 4);
    QVERIFY(scrolls.count() >= 2);
}

void tst_DataSetModel::editingACellWritesTheField()
{
    Grid grid;
    grid.setDataSource(&m_db->source());
    GridColumn *text = grid.addColumn(QStringLiteral("colDescricao"), QStringLiteral("Descrição"),
                                      QStringLiteral("descricao"), 150);
    GridColumn *quantity = grid.addColumn(QStringLiteral("colQtde"), QStringLiteral("Qtde"),
                                          QStringLiteral("quantidade"), 60);
    // Columns added this way are read-only until the column is opened for editing.
    QVERIFY(!(grid.model()->flags(grid.model()->index(0, 0)) & Qt::ItemIsEditable));  // read-only by default
    text->setReadOnly(false);
    quantity->setReadOnly(false);
    // Editing row 1 moves the dataset to record 2 and leaves it in Edit, not posted. "1.234,5"
    // reads a dot as the thousands separator and a comma as the decimal, giving 1234.5. With no
    // display format, the cell shows it back as "1234,5".
    QVERIFY(grid.model()->setData(grid.model()->index(1, 0), QStringLiteral("porca nova")));
    QVERIFY(grid.model()->setData(grid.model()->index(1, 1), QStringLiteral("1.234,5")));
    QCOMPARE(m_db->query().recNo(), 2);
    QCOMPARE(m_db->query().state(), DataSetState::Edit);
    QCOMPARE(m_db->query().fieldValue("descricao").toString(), QStringLiteral("porca nova"));
    QCOMPARE(m_db->query().fieldByName("quantidade")->asFloat(), 1234.5);
    QCOMPARE(grid.model()->index(1, 1).data().toString(), QStringLiteral("1234,5"));

    // Read-only on the grid overrides the columns that were opened for editing.
    grid.setReadOnly(true);
    QVERIFY(!(grid.model()->flags(grid.model()->index(0, 0)) & Qt::ItemIsEditable));
}

void tst_DataSetModel::checkBoxColumnPostsAtTheClick()
{
    Grid grid;
    grid.setDataSource(&m_db->source());
    GridColumn *flag = grid.addColumn(QStringLiteral("colPrioridade"), QStringLiteral("Prioridade"),
                                      QStringLiteral("prioridade"), 60);
    // "1" means checked and "0" unchecked. Row 0 holds "1" and row 1 does not, and a check-box
    // cell has no display text.
    flag->setCheckBox(QStringLiteral("1"), QStringLiteral("0"));
    flag->setReadOnly(false);
    QAbstractItemModel *model = grid.model();
    QCOMPARE(model->index(0, 0).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
    QCOMPARE(model->index(1, 0).data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
    QVERIFY(model->index(0, 0).data(Qt::DisplayRole).isNull());
    QVERIFY(model->flags(model->index(1, 0)) & Qt::ItemIsUserCheckable);

    // Unlike a text edit, a check click posts at once. The dataset is back in Browse, while
    // updatesPending shows the change is still cached and not applied.
    QVERIFY(model->setData(model->index(1, 0), Qt::Checked, Qt::CheckStateRole));
    QCOMPARE(m_db->query().state(), DataSetState::Browse);  // posted
    QCOMPARE(m_db->query().fieldValue("prioridade").toString(), QStringLiteral("1"));
    QVERIFY(m_db->query().updatesPending());
    QCOMPARE(model->index(1, 0).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
}

void tst_DataSetModel::textColourCallback()
{
    DataSetModel model;
    model.setDataSource(&m_db->source());
    // Rows coloured by a hidden-to-the-user field read in place, as the situation colours are.
    model.setTextColorFunction([&model](int row, int) {
        return model.value(row, QStringLiteral("prioridade")).toString() == QLatin1String("1") ? QColor(Qt::red)
                                                                                               : QColor();
    });
    QCOMPARE(model.index(0, 1).data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));
    QVERIFY(!model.index(1, 1).data(Qt::ForegroundRole).isValid());
}

void tst_DataSetModel::closedDataSetIsEmpty()
{
    DataSetModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    // Without a data source the model has no rows. After a close it has no rows, no current row
    // (-1), and refuses edits.
    QCOMPARE(model.rowCount(), 0);
    model.setDataSource(&m_db->source());
    QCOMPARE(model.rowCount(), 4);
    m_db->query().close();
    QCOMPARE(model.rowCount(), 0);
    QCOMPARE(model.currentRow(), -1);
    QVERIFY(!model.setData(model.index(0, 0), QStringLiteral("x")));
}

QTEST_MAIN(tst_DataSetModel)
#include "tst_datasetmodel.moc"
