/*
 * Tests how grid column widths are chosen, from the character count a field implies to pixel
 * widths on a live Grid, and how wide a window should be for its columns. ColumnWidth::characters
 * gives a character count from a column's type, declared length, display width and format.
 * ColumnWidth::of measures that count, the sample values and the caption with the cell and header
 * font metrics, then caps the result at ColumnWidth::bound. The Grid tests check the fitted widths
 * together: the last text column absorbs the spare viewport width, a dragged width survives a
 * reopen of the same fields, and preset widths stay as given. WindowFit::width is checked on its
 * own.
 */
#include "uifixture.h"

#include <platform/db/field.h>
#include <platform/ui/columnwidth.h>
#include <platform/ui/grid.h>
#include <platform/ui/gridstyle.h>
#include <platform/ui/windowfit.h>

#include <QHeaderView>
#include <QMap>
#include <QTest>

#include <memory>

using kovar::db::DataType;
using kovar::ui::ColumnWidth;
using kovar::ui::Grid;
using kovar::ui::WindowFit;

// QtTest slots. One UiFixture is shared by every test and reopened before each one, so tests start
// from the same rows whatever the previous test moved or edited.
class tst_ColumnWidth : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { m_db = std::make_unique<kovar::test::UiFixture>(); }
    void init() { m_db->reopen(); }
    void cleanupTestCase() { m_db.reset(); }

    void charactersFromTheField_data();
    void charactersFromTheField();
    void widthWithinTheBound_data();
    void widthWithinTheBound();
    void lastTextColumnTakesTheLeftOver();
    void draggedWidthStaysWhileTheFieldsComeBack();
    void fixedColumnsKeepTheirWidths();
    void windowWidth_data();
    void windowWidth();

private:
    std::unique_ptr<kovar::test::UiFixture> m_db;
};

void tst_ColumnWidth::charactersFromTheField_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("declaredLength");
    QTest::addColumn<int>("displayWidth");
    QTest::addColumn<QString>("format");
    QTest::addColumn<int>("expected");
    QTest::newRow("text of a declared length") << int(DataType::String) << 40 << 0 << QString() << 40;
    QTest::newRow("text without a declared length") << int(DataType::String) << 0 << 0 << QString() << 0;
    QTest::newRow("integer without a format") << int(DataType::Integer) << 0 << 0 << QString() << 10;
    QTest::newRow("integer with a format") << int(DataType::Integer) << 0 << 0 << QStringLiteral("0") << 9;
    QTest::newRow("amount with thousands and decimals")
        << int(DataType::Numeric) << 0 << 0 << QStringLiteral(" ,0.00;- ,0.00") << 14; // "- 9.999.999,99"
    QTest::newRow("amount without a format") << int(DataType::Float) << 0 << 0 << QString() << 14;
    // Both date expectations equal the length of their format: "dd/mm/yyyy" is 10 characters and
    // "dd/mm/yyyy hh:nn" is 16. A date-time without a format expects the same 10 as a bare date.
    QTest::newRow("date with its format") << int(DataType::Date) << 0 << 0 << QStringLiteral("dd/mm/yyyy") << 10;
    QTest::newRow("date-time with hours and minutes")
        << int(DataType::DateTime) << 0 << 0 << QStringLiteral("dd/mm/yyyy hh:nn") << 16;
    QTest::newRow("date-time without a format") << int(DataType::DateTime) << 0 << 0 << QString() << 10;
    // A non-zero display width takes precedence over the declared length: 12 is expected, not 120.
    QTest::newRow("the field's own display width wins") << int(DataType::String) << 120 << 12 << QString() << 12;
}

void tst_ColumnWidth::charactersFromTheField()
{
    QFETCH(int, type);
    QFETCH(int, declaredLength);
    QFETCH(int, displayWidth);
    QFETCH(QString, format);
    QFETCH(int, expected);
    // Only the fields characters() is expected to read are set; caption and values stay default.
    ColumnWidth::Column column;
    column.type = DataType(type);
    column.declaredLength = declaredLength;
    column.displayWidth = displayWidth;
    column.displayFormat = format;
    QCOMPARE(ColumnWidth::characters(column), expected);
}

void tst_ColumnWidth::widthWithinTheBound_data()
{
    QTest::addColumn<int>("declaredLength");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("expected"); // "declared", "value", "bound" or "caption"
    // Each row names the candidate expected to win. Twenty capital Ws are wider than twenty '0'
    // digits, so the measured value beats the declared length. 400 digits, or a 200-character
    // value, run past the bound. A one-character column with a long caption is widened to show the
    // whole title.
    QTest::newRow("short values keep the declared length") << 20 << QStringLiteral("ab") << QStringLiteral("N")
                                                            << QStringLiteral("declared");
    QTest::newRow("a name in capitals wider than its length")
        << 20 << QStringLiteral("WWWWWWWWWWWWWWWWWWWW") << QStringLiteral("N") << QStringLiteral("value");
    QTest::newRow("a long declared length stops at the bound") << 400 << QStringLiteral("ab") << QStringLiteral("N")
                                                               << QStringLiteral("bound");
    QTest::newRow("a long value stops at the bound")
        << 0 << QString(200, QLatin1Char('x')) << QStringLiteral("N") << QStringLiteral("bound");
    QTest::newRow("the title shows whole") << 1 << QStringLiteral("S") << QStringLiteral("Envia p/ Fornecedor")
                                           << QStringLiteral("caption");
}

void tst_ColumnWidth::widthWithinTheBound()
{
    QFETCH(int, declaredLength);
    QFETCH(QString, value);
    QFETCH(QString, caption);
    QFETCH(QString, expected);
    const QFontMetrics cells(kovar::ui::GridStyle::standard().contentFont);
    const QFontMetrics titles(kovar::ui::GridStyle::standard().headerFont);
    // Braced in member order, with the caption and the single sample value last, as the calls
    // above use them.
    ColumnWidth::Column column{DataType::String, declaredLength, 0, QString(), caption, {value}};
    const ColumnWidth::Verdict verdict = ColumnWidth::of(column, cells, titles);
    // A String column must come back flagged as text.
    QVERIFY(verdict.text);
    const int digit = cells.horizontalAdvance(QLatin1Char('0'));
    // The expected widths are computed with the same font metrics the code uses, so the test holds
    // for any installed font. Every candidate except the bound adds ColumnWidth::Padding.
    const QMap<QString, int> widths{
        {QStringLiteral("declared"), declaredLength * digit + ColumnWidth::Padding},
        {QStringLiteral("value"), cells.horizontalAdvance(value) + ColumnWidth::Padding},
        {QStringLiteral("bound"), ColumnWidth::bound(cells)},
        {QStringLiteral("caption"), titles.horizontalAdvance(caption) + ColumnWidth::Padding}};
    QCOMPARE(verdict.width, widths.value(expected));
}

void tst_ColumnWidth::lastTextColumnTakesTheLeftOver()
{
    Grid grid;
    grid.resize(1200, 300);
    // The grid is sized and shown before it gets data, so the fit sees a real viewport width
    // rather than a default one.
    grid.show();
    grid.setDataSource(&m_db->source());
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    // codigo, descricao, quantidade, data, prioridade, tipo, observacao: observacao is the last text.
    const int last = 6;
    // Hidden columns take no space. The sum equalling the viewport width shows that no gap and no
    // overflow is left after the last text column takes the rest.
    int total = 0;
    for (int i = 0; i < grid.model()->columnCount(); ++i)
        total += grid.isColumnHidden(i) ? 0 : grid.columnWidth(i);
    QCOMPARE(total, grid.viewport()->width());
    QVERIFY(grid.columnWidth(last) > grid.columnWidth(1));
    // A narrow grid gives it no less than its own width.
    const int own = grid.columnWidth(last);
    // Shrinking the grid refits the columns asynchronously, hence QTRY. The floor checked is
    // thirty widths of the digit 0 in the grid's font.
    grid.resize(200, 300);
    QTRY_VERIFY(grid.columnWidth(last) < own);
    QVERIFY(grid.columnWidth(last) >= 30 * QFontMetrics(grid.font()).horizontalAdvance(QLatin1Char('0')));
}

void tst_ColumnWidth::draggedWidthStaysWhileTheFieldsComeBack()
{
    Grid grid;
    grid.resize(300, 300);
    grid.show();
    grid.setDataSource(&m_db->source());
    const int fitted = grid.columnWidth(1);
    // resizeSection stands in for a user dragging the header edge.
    grid.horizontalHeader()->resizeSection(1, fitted + 77);
    QCOMPARE(grid.columnWidth(1), fitted + 77);
    // Closing and reopening the same SQL brings the same fields back, and the dragged width of 77
    // extra pixels must remain.
    m_db->query().close();
    m_db->query().open();
    QCOMPARE(grid.columnWidth(1), fitted + 77);
    // Other fields: the chosen width belonged to the columns it was chosen for.
    m_db->query().close();
    // With a different field list, descricao moves to column 0 and gets the plain fitted width
    // again, not the dragged one.
    m_db->query().setSql({QStringLiteral("select descricao, observacao from ui_lines")});
    m_db->query().open();
    QCOMPARE(grid.columnWidth(0), fitted);
}

void tst_ColumnWidth::fixedColumnsKeepTheirWidths()
{
    Grid grid;
    // The last argument is a fixed width. Setting the data source afterwards must not refit these
    // columns.
    grid.addColumn(QStringLiteral("CODIGO"), QStringLiteral("Código"), QStringLiteral("CODIGO"), 56);
    grid.addColumn(QStringLiteral("DESCRICAO"), QStringLiteral("Descrição"), QStringLiteral("DESCRICAO"), 171);
    grid.resize(800, 300);
    grid.show();
    grid.setDataSource(&m_db->source());
    QCOMPARE(grid.columnWidth(0), 56);
    QCOMPARE(grid.columnWidth(1), 171);
}

void tst_ColumnWidth::windowWidth_data()
{
    QTest::addColumn<int>("wanted");
    QTest::addColumn<int>("design");
    QTest::addColumn<int>("screen");
    QTest::addColumn<int>("expected");
    // Expected result is the larger of wanted and design, capped by the screen. For example, 760
    // beats 540, 1900 is cut to 1280, and on a 480 screen even the 540 design is cut to 480.
    QTest::newRow("narrow columns keep the designed size") << 300 << 540 << 1280 << 540;
    QTest::newRow("wide columns widen the window") << 760 << 540 << 1280 << 760;
    QTest::newRow("never wider than the screen") << 1900 << 540 << 1280 << 1280;
    QTest::newRow("a small screen bounds even the designed size") << 900 << 540 << 480 << 480;
}

void tst_ColumnWidth::windowWidth()
{
    QFETCH(int, wanted);
    QFETCH(int, design);
    QFETCH(int, screen);
    QFETCH(int, expected);
    QCOMPARE(WindowFit::width(wanted, design, screen), expected);
}

QTEST_MAIN(tst_ColumnWidth)
#include "tst_columnwidth.moc"
