/*
 * Exercises Grid over the shared UiFixture data source. It covers the banded header and its band
 * geometry, hidden columns, grid line colours, footer sums and counts, header-click sorting
 * through a handler, and Enter navigation between columns. It also covers CSV quoting and export,
 * translatable captions, and rows that grow for multi-line lists. lotGrid builds the two-band grid
 * most tests start from. The fixture is created once and reopened before each test, because some
 * tests change the query's SQL or edit and delete rows that later tests count on. The fixture rows
 * used throughout are codes 1 to 4, with quantities 10.5, 2, null and 100.
 */
#include "uifixture.h"

#include <platform/db/field.h>
#include <platform/ui/bandedheader.h>
#include <platform/ui/csvexporter.h>
#include <platform/ui/desktopservices.h>
#include <platform/ui/grid.h>
#include <platform/ui/gridband.h>
#include <platform/ui/gridcolumn.h>
#include <platform/ui/gridfooter.h>
#include <platform/ui/keynavigation.h>
#include <platform/ui/messagerecorder.h>
#include <platform/ui/multilinecell.h>

#include <QApplication>
#include <QFile>
#include <QHeaderView>
#include <QHelpEvent>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QToolTip>

#include <memory>

using namespace kovar::ui;

class tst_Grid : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { m_db = std::make_unique<kovar::test::UiFixture>(); }
    // footerFollowsEdits deletes a row and footerSumsAndCounts swaps the query's SQL, while later
    // tests such as csvOfGridAsShown still expect all four rows, so every test starts from a
    // reopened fixture.
    void init() { m_db->reopen(); }
    void cleanupTestCase() { m_db.reset(); }

    void bandsSpanTheirVisibleColumns();
    void hiddenColumnsStayInTheModel();
    void cellLinesTakeTheStyleColour();
    void footerSumsAndCounts_data();
    void footerSumsAndCounts();
    void footerFollowsEdits();
    void headerClickSortsThroughHandler();
    void enterMovesToNextColumnAndWraps();
    void csvQuoting_data();
    void csvQuoting();
    void csvOfGridAsShown();
    void exportActionWritesTheChosenFile();
    void columnCaptionsAreTranslatable();
    void multiLineListsMakeTallerRows();

private:
    std::unique_ptr<Grid> lotGrid();
    std::unique_ptr<kovar::test::UiFixture> m_db;
};

// Two bands as the lot browser has them, with a hidden column used only for colouring.
std::unique_ptr<Grid> tst_Grid::lotGrid()
{
    auto grid = std::make_unique<Grid>();
    grid->setObjectName(QStringLiteral("cxGridPrincipal"));
    // Band indexes are taken relative to the bands already in the header, so the first added band
    // is request and the second is request + 1 whatever the header starts with.
    const int request = grid->bandedHeader()->bands().size();
    grid->addBand(QStringLiteral("bandSolicitacao"), QStringLiteral("Solicitação Compra"));
    grid->addBand(QStringLiteral("bandQuantidades"), QStringLiteral("Solicitações Relacionadas"));
    grid->addColumn(QStringLiteral("CODIGO"), QStringLiteral("Código"), QStringLiteral("CODIGO"), 56, request);
    grid->addColumn(QStringLiteral("DESCRICAO"), QStringLiteral("Descrição"), QStringLiteral("DESCRICAO"), 171,
                    request);
    // PRIORIDADE is hidden, yet it stays in the band and in the model; tests check that it takes
    // no width and is skipped by navigation.
    grid->addColumn(QStringLiteral("PRIORIDADE"), QStringLiteral("P"), QStringLiteral("PRIORIDADE"), 30, request)
        ->setVisible(false);
    GridColumn *quantity = grid->addColumn(QStringLiteral("QUANTIDADE"), QStringLiteral("Qtde"),
                                           QStringLiteral("QUANTIDADE"), 79, request + 1);
    quantity->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    grid->setDataSource(&m_db->source());
    // The grid is sized and shown so that the header and viewport have real geometry for the
    // position and pixel checks.
    grid->resize(600, 300);
    grid->show();
    return grid;
}

void tst_Grid::bandsSpanTheirVisibleColumns()
{
    auto grid = lotGrid();
    BandedHeader *header = grid->bandedHeader();
    QVERIFY(header->bandRowHeight() > 0);
    BandedHeader plain;
    // The banded header is exactly one band row taller than a header without bands.
    QCOMPARE(header->sizeHint().height(), plain.sizeHint().height() + header->bandRowHeight());
    const QRect first = header->bandRect(0);
    const QRect second = header->bandRect(1);
    QCOMPARE(first.left(), header->sectionViewportPosition(0));
    QCOMPARE(first.width(), 56 + 171);  // the hidden column takes no room
    // The second band starts on the pixel right after the first band ends, with no gap or overlap.
    QCOMPARE(second.left(), first.right() + 1);
    QCOMPARE(second.width(), 79);

    // Band width follows visibility live: hiding DESCRICAO leaves only CODIGO's 56, and hiding
    // CODIGO too leaves an empty rectangle.
    grid->columnByName(QStringLiteral("DESCRICAO"))->setVisible(false);
    QCOMPARE(header->bandRect(0).width(), 56);
    grid->columnByName(QStringLiteral("CODIGO"))->setVisible(false);
    QVERIFY(header->bandRect(0).isEmpty());

    // The band row is painted in the band colour above the column captions in theirs.
    QImage image(header->viewport()->size(), QImage::Format_ARGB32);
    header->viewport()->render(&image);
    const QRect band = header->bandRect(1);
    // Sampling 3 pixels in from the band's left edge avoids its border; y = 3 falls in the band
    // row and bandRowHeight + 3 falls in the caption row below it.
    QCOMPARE(image.pixelColor(band.left() + 3, 3), GridStyle::standard().band);
    QCOMPARE(image.pixelColor(band.left() + 3, header->bandRowHeight() + 3), GridStyle::standard().header);
}

void tst_Grid::hiddenColumnsStayInTheModel()
{
    auto grid = lotGrid();
    // Hiding only hides the view section: the column keeps its model index, still holds the first
    // row's value 1, and shows again when made visible.
    const int hidden = grid->dataSetModel()->columnOf(QStringLiteral("prioridade"));
    QVERIFY(grid->isColumnHidden(hidden));
    QCOMPARE(grid->dataSetModel()->index(0, hidden).data().toString(), QStringLiteral("1"));
    grid->columnByField(QStringLiteral("prioridade"))->setVisible(true);
    QVERIFY(!grid->isColumnHidden(hidden));
}

// The lines between cells are drawn in the grid style's colour, and a new style redraws them in
// its own; the header, the scroll bars and the cells keep the application's look.
void tst_Grid::cellLinesTakeTheStyleColour()
{
    auto grid = lotGrid();
    const auto lineColourAfterFirstColumn = [&grid] {
        QImage image(grid->viewport()->size(), QImage::Format_ARGB32);
        grid->viewport()->render(&image);
        // The last pixel of column 0's width is where the vertical line is drawn, and the middle
        // of row 1 keeps the sample clear of horizontal lines.
        const int x = grid->columnViewportPosition(0) + grid->columnWidth(0) - 1;
        const int y = grid->rowViewportPosition(1) + grid->rowHeight(1) / 2;
        return image.pixelColor(x, y);
    };
    QCOMPARE(lineColourAfterFirstColumn(), GridStyle::standard().gridLine);

    GridStyle red = GridStyle::standard();
    red.gridLine = QColor(0xFF, 0x00, 0x00);
    grid->setGridStyle(red);
    QCOMPARE(lineColourAfterFirstColumn(), red.gridLine);
    // Setting a grid style recolours the lines only; header and scroll bar keep the application
    // style object.
    QCOMPARE(grid->horizontalHeader()->style(), QApplication::style());
    QCOMPARE(grid->verticalScrollBar()->style(), QApplication::style());
}

void tst_Grid::footerSumsAndCounts_data()
{
    QTest::addColumn<QString>("where");
    QTest::addColumn<QString>("sum");
    QTest::addColumn<QString>("count");
    // The sum and count formats of the pending-requests and inconsistency screens.
    QTest::newRow("all rows, a null counts as zero") << "where codigo < 99" << " 112,50" << "Total:4";
    QTest::newRow("one row") << "where codigo = 4" << " 100,00" << "Total:1";
    QTest::newRow("no rows gives zero") << "where codigo < 0" << " 0,00" << "Total:0";
    // Only row 99 is selected: 1234567.89 under the ",0" grouping becomes " 1.234.567,89", with
    // dots grouping thousands.
    QTest::newRow("thousands are grouped") << "where codigo = 99" << " 1.234.567,89" << "Total:1";
}

void tst_Grid::footerSumsAndCounts()
{
    QFETCH(QString, where);
    QFETCH(QString, sum);
    QFETCH(QString, count);
    // Row 99 is deleted first so the insert never duplicates it, for example after a run that
    // stopped before the final delete.
    m_db->exec(QStringLiteral("delete from ui_lines where codigo = 99"));
    m_db->exec(QStringLiteral("insert into ui_lines (codigo, quantidade) values (99, 1234567.89)"));
    kovar::db::Query &q = m_db->query();
    // The query is closed before its SQL changes and reopened after; the where clause is appended
    // as a second SQL line.
    q.close();
    q.sql() = QStringList{QStringLiteral("select * from ui_lines"), where};
    q.open();
    auto grid = lotGrid();
    // The text before ";" formats positive sums and the text after it formats negative ones; the
    // count format keeps its literal prefix and groups thousands.
    grid->columnByName(QStringLiteral("QUANTIDADE"))->setSummary(GridColumn::Summary::Sum, QStringLiteral(" ,0.00;- ,0.00"));
    grid->columnByName(QStringLiteral("CODIGO"))->setSummary(GridColumn::Summary::Count, QStringLiteral("Total:,0"));
    grid->setFooterVisible(true);
    const int quantity = grid->dataSetModel()->columnOf(QStringLiteral("quantidade"));
    const int code = grid->dataSetModel()->columnOf(QStringLiteral("codigo"));
    QCOMPARE(grid->footer()->text(quantity), sum);
    QCOMPARE(grid->footer()->text(code), count);
    // A column with no summary shows an empty footer cell.
    QCOMPARE(grid->footer()->text(grid->dataSetModel()->columnOf(QStringLiteral("descricao"))), QString());
    // The footer sits under the rows, inside the grid.
    QVERIFY(grid->footer()->isVisible());
    // The footer's top edge sits on the pixel just below the viewport, inside the grid.
    QCOMPARE(grid->footer()->geometry().top(), grid->viewport()->geometry().bottom() + 1);
    // Row 99 is removed again so that later tests see only the four fixture rows.
    m_db->exec(QStringLiteral("delete from ui_lines where codigo = 99"));
}

void tst_Grid::footerFollowsEdits()
{
    auto grid = lotGrid();
    grid->columnByName(QStringLiteral("QUANTIDADE"))->setSummary(GridColumn::Summary::Sum, QStringLiteral("0.00"));
    grid->setFooterVisible(true);
    const int quantity = grid->dataSetModel()->columnOf(QStringLiteral("quantidade"));
    // value returns the raw sum, 112.5, before any formatting.
    QCOMPARE(grid->footer()->value(quantity), 112.5);
    kovar::db::Query &q = m_db->query();
    q.first();
    q.edit();
    // Posting 20 over the first row's 10.5 changes the sum to 112.5 - 10.5 + 20 = 122, and the
    // footer follows without being asked to refresh.
    q.fieldByName("quantidade")->setAsFloat(20);
    q.post();
    // The "0.00" format still shows a comma decimal, so the separator comes from the display
    // formatting rather than the format string.
    QCOMPARE(grid->footer()->text(quantity), QStringLiteral("122,00"));
    // Deleting that same row takes its 20 away: 122 - 20 = 102.
    q.deleteRecord();
    QCOMPARE(grid->footer()->text(quantity), QStringLiteral("102,00"));
}

void tst_Grid::headerClickSortsThroughHandler()
{
    auto grid = lotGrid();
    QList<QPair<QString, Qt::SortOrder>> sorts;
    grid->setSortHandler([&](GridColumn *column, Qt::SortOrder order) { sorts.append({column->fieldName(), order}); });
    BandedHeader *header = grid->bandedHeader();
    const int description = grid->dataSetModel()->columnOf(QStringLiteral("descricao"));
    // The click lands 20 pixels into the DESCRICAO section and 5 pixels above the header's bottom,
    // so it hits the caption row under the band row.
    const QPoint onCaption(header->sectionViewportPosition(description) + 20, header->height() - 5);
    // The first click on a caption asks the handler for ascending order and the second asks for
    // descending; the handler gets the GridColumn, whose fieldName identifies it.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, onCaption);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, onCaption);
    // A click on the band row above is no sort.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(onCaption.x(), 3));
    QCOMPARE(sorts.size(), 2);
    QCOMPARE(sorts.at(0).first, QStringLiteral("DESCRICAO"));
    QCOMPARE(sorts.at(0).second, Qt::AscendingOrder);
    QCOMPARE(sorts.at(1).second, Qt::DescendingOrder);
    // The header's sort indicator moves to the clicked section as well.
    QCOMPARE(header->sortIndicatorSection(), description);
}

void tst_Grid::enterMovesToNextColumnAndWraps()
{
    QWidget window;
    auto *grid = new Grid(&window);
    grid->addColumn(QStringLiteral("A"), QStringLiteral("A"), QStringLiteral("codigo"), 50);
    grid->addColumn(QStringLiteral("B"), QStringLiteral("B"), QStringLiteral("prioridade"), 50)->setVisible(false);
    grid->addColumn(QStringLiteral("C"), QStringLiteral("C"), QStringLiteral("descricao"), 50);
    grid->setDataSource(&m_db->source());
    // The grid is read-only and the window carries a KeyNavigation, the setup in which Enter moves
    // the current column.
    grid->setReadOnly(true);
    KeyNavigation navigation(&window);
    window.show();
    grid->setFocus();
    // Waiting for activation makes sure the synthesised key clicks reach the focused grid.
    QVERIFY(QTest::qWaitForWindowActive(&window));
    grid->setCurrentIndex(grid->model()->index(1, 0));
    QTest::keyClick(grid, Qt::Key_Return);
    // From column 0, Enter goes to column 2 because the hidden column 1 is skipped; from the last
    // column it wraps to column 0 on the same row, and focus stays in the grid.
    QCOMPARE(grid->currentIndex().column(), 2);  // skips the hidden column
    QTest::keyClick(grid, Qt::Key_Return);
    QCOMPARE(grid->currentIndex().column(), 0);  // from the last back to the first
    QCOMPARE(grid->currentIndex().row(), 1);
    QVERIFY(grid->hasFocus());
}

void tst_Grid::csvQuoting_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("written");
    QTest::newRow("plain") << "parafuso" << "parafuso";
    // A field is quoted when it holds a comma, a quote, a line break or a leading blank, and inner
    // quotes are doubled; other text, including accents and the empty field, is written as is.
    QTest::newRow("comma") << "porca, sextavada" << "\"porca, sextavada\"";
    QTest::newRow("quote doubled") << "diz \"urgente\"" << "\"diz \"\"urgente\"\"\"";
    QTest::newRow("line break") << "linha 1\nlinha 2" << "\"linha 1\nlinha 2\"";
    QTest::newRow("leading blank") << " 10,00" << "\" 10,00\"";
    QTest::newRow("accents unchanged") << "Solicitação" << "Solicitação";
    QTest::newRow("empty") << "" << "";
}

void tst_Grid::csvQuoting()
{
    QFETCH(QString, field);
    QFETCH(QString, written);
    QCOMPARE(CsvExporter::quote(field), written);
}

void tst_Grid::csvOfGridAsShown()
{
    auto grid = lotGrid();
    // Rows whose PRIORIDADE is 1 get a colour; the others get an invalid QColor, which the export
    // writes as #000000 in the added Cor column.
    grid->setTextColorFunction([&](int row, int) {
        return grid->dataSetModel()->value(row, QStringLiteral("prioridade")).toString() == QLatin1String("1")
            ? QColor(0x80, 0x00, 0x80)
            : QColor();
    });
    // Shown order differs from the model's: the exporter follows what the user sees.
    grid->bandedHeader()->moveSection(1, 0);
    const QStringList lines = CsvExporter::toCsv(grid.get()).split(QStringLiteral("\r\n"));
    QCOMPARE(lines.value(0), QStringLiteral("Descrição,Código,Qtde,Cor"));
    // 10.5 is written as "10,5" and quoted because of its comma; arruela's null quantity is
    // written as an empty field.
    QCOMPARE(lines.value(1), QStringLiteral("parafuso,1,\"10,5\",#800080"));
    QCOMPARE(lines.value(2), QStringLiteral("\"porca, sextavada\",2,2,#000000"));
    QCOMPARE(lines.value(3), QStringLiteral("arruela,3,,#000000"));
    // Lines end in CRLF, so splitting the text leaves an empty element after the last row.
    QCOMPARE(lines.size(), 6);  // header, four rows, and the empty text after the last line end
    QCOMPARE(lines.last(), QString());
}

void tst_Grid::exportActionWritesTheChosenFile()
{
    QTemporaryDir dir;
    const QString chosen = dir.filePath(QStringLiteral("lotes"));
    QList<FileDialogRequest> asked;
    // The hook stands in for the file dialog: the first request returns a path without an
    // extension, and the second returns an empty string, which is treated as a cancel and writes
    // nothing.
    DesktopServices::setFileDialogHook([&](const FileDialogRequest &request) {
        asked << request;
        return asked.size() == 1 ? chosen : QString();  // the second time the user cancels
    });
    MessageRecorder messages;
    auto grid = lotGrid();
    QCOMPARE(grid->exportAction()->text(), QStringLiteral("Exportar..."));
    grid->exportAction()->trigger();
    grid->exportAction()->trigger();
    // Hooks are cleared right after use because they capture locals of this test.
    DesktopServices::setFileDialogHook({});

    QCOMPARE(asked.size(), 2);
    QCOMPARE(asked.first().mode, FileDialogRequest::Save);
    // The exporter added ".csv" to the chosen name.
    QFile file(chosen + QStringLiteral(".csv"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString written = QString::fromUtf8(file.readAll());
    QCOMPARE(written, CsvExporter::toCsv(grid.get()));
    // This grid's sections were not moved, so the header follows model order.
    QVERIFY(written.startsWith(QStringLiteral("Código,Descrição,Qtde,Cor\r\n")));
    QVERIFY(messages.shown().isEmpty());

    // A file that cannot be written is reported, not silently lost.
    DesktopServices::setFileDialogHook([&](const FileDialogRequest &) { return dir.filePath("no/such/dir/x.csv"); });
    grid->exportAction()->trigger();
    DesktopServices::setFileDialogHook({});
    QCOMPARE(messages.shown().size(), 1);
    QCOMPARE(messages.shown().first().kind, MessageKind::Error);
}

void tst_Grid::columnCaptionsAreTranslatable()
{
    auto grid = lotGrid();
    auto *column = grid->findChild<GridColumn *>(QStringLiteral("QUANTIDADE"));
    auto *band = grid->findChild<GridBand *>(QStringLiteral("bandQuantidades"));
    QVERIFY(column && band);
    // QObject::setProperty returns true only for a declared property, so caption is a declared
    // property on both columns and bands, and the header text and band caption follow the new
    // values.
    QVERIFY(column->setProperty("caption", QStringLiteral("Cantidad")));
    QVERIFY(band->setProperty("caption", QStringLiteral("Solicitudes")));
    const int quantity = grid->dataSetModel()->columnOf(QStringLiteral("quantidade"));
    QCOMPARE(grid->model()->headerData(quantity, Qt::Horizontal).toString(), QStringLiteral("Cantidad"));
    QCOMPARE(grid->bandedHeader()->bands().at(1)->caption(), QStringLiteral("Solicitudes"));
}

// A list stored with an item a line (the materials of a lot, each item ended by a carriage return
// as the server's aggregate writes them) shows one item a line, in a row as tall as the list up to
// a few lines; the whole list is in the cell's tooltip. A grid without a multi-line column keeps
// one line a row whatever its texts hold.
void tst_Grid::multiLineListsMakeTallerRows()
{
    kovar::db::Query lists(QStringLiteral("Data_Base"));
    // Four rows: one item, three items, nine items built with string_agg over generate_series, and
    // a null; every item ends with chr(13).
    lists.setSql(QStringList{
        QStringLiteral("select codigo, lista from (values"),
        QStringLiteral(" (1, 'A-UM;' || chr(13)),"),
        QStringLiteral(" (2, 'A-UM;' || chr(13) || 'B-DOIS;' || chr(13) || 'C-TRES;' || chr(13)),"),
        QStringLiteral(" (3, (select string_agg('M' || n || '-ITEM;' || chr(13), '' order by n) from generate_series(1, 9) n)),"),
        QStringLiteral(" (4, null)) as t(codigo, lista) order by codigo")});
    lists.open();
    kovar::db::DataSource source(&lists);
    // Two grids share the same source and differ only in whether the LISTA column is multi-line.
    const auto grid = [&source](bool multiLine) {
        auto g = std::make_unique<Grid>();
        g->addColumn(QStringLiteral("CODIGO"), QStringLiteral("Código"), QStringLiteral("CODIGO"), 56);
        g->addColumn(QStringLiteral("LISTA"), QStringLiteral("Material"), QStringLiteral("LISTA"), 200)
            ->setMultiLine(multiLine);
        g->setDataSource(&source);
        g->resize(400, 400);
        g->show();
        return g;
    };
    auto materials = grid(true);
    auto plain = grid(false);
    const QFontMetrics cells(materials->font());
    const int oneLine = materials->verticalHeader()->defaultSectionSize();
    // A single-line row is the font height plus MultiLineCell::Padding.
    QCOMPARE(oneLine, cells.height() + MultiLineCell::Padding);

    const QModelIndex three = materials->model()->index(1, 1);
    // The display text turns each carriage return into a line break and drops the trailing one.
    QCOMPARE(three.data().toString(), QStringLiteral("A-UM;\nB-DOIS;\nC-TRES;"));
    QCOMPARE(materials->rowHeight(0), oneLine);
    // Three lines take the font height plus two further line spacings plus padding, for example
    // with height 16, spacing 17 and padding P: 16 + 34 + P.
    QCOMPARE(materials->rowHeight(1), cells.height() + 2 * cells.lineSpacing() + MultiLineCell::Padding);
    // Nine items exceed the limit, so the row is sized for MultiLineCell::MaxLines lines instead;
    // the one-item and null rows stay at one line.
    QCOMPARE(materials->rowHeight(2), cells.height() + (MultiLineCell::MaxLines - 1) * cells.lineSpacing()
                                          + MultiLineCell::Padding);
    QCOMPARE(materials->rowHeight(3), oneLine);

    // Each of the three items is drawn on its own line: the second and third line bands of the
    // cell hold ink.
    QImage image(materials->viewport()->size(), QImage::Format_ARGB32);
    materials->viewport()->render(&image);
    const QRect cell = materials->visualRect(three);
    // The three-line block is centred vertically in the cell, so its top is the cell top plus half
    // the leftover height.
    const int textTop = cell.top() + (cell.height() - 3 * cells.lineSpacing()) / 2;
    const auto inkIn = [&](int line) {
        int dark = 0;
        // Counts pixels with lightness below 128 inside one line-spacing band of the cell.
        for (int y = textTop + line * cells.lineSpacing(); y < textTop + (line + 1) * cells.lineSpacing(); ++y) {
            for (int x = cell.left(); x <= cell.right(); ++x)
                dark += image.pixelColor(x, y).lightness() < 128 ? 1 : 0;
        }
        return dark;
    };
    QVERIFY(inkIn(1) > 0);
    QVERIFY(inkIn(2) > 0);

    // The list taller than a row shows whole in its tooltip.
    const QModelIndex nine = materials->model()->index(2, 1);
    const QPoint at = materials->visualRect(nine).center();
    // The help event is sent directly to the viewport at the centre of the nine-item cell, which
    // asks the view for its tooltip.
    QHelpEvent help(QEvent::ToolTip, at, materials->viewport()->mapToGlobal(at));
    QApplication::sendEvent(materials->viewport(), &help);
    // The tooltip holds all nine items with no trailing empty line, even though the row shows
    // fewer.
    QCOMPARE(QToolTip::text().split(QLatin1Char('\n')).size(), 9);
    QVERIFY(QToolTip::text().startsWith(QStringLiteral("M1-ITEM;\nM2-ITEM;")));
    QToolTip::hideText();

    for (int row = 0; row < 4; ++row)
        QCOMPARE(plain->rowHeight(row), oneLine);

    // Without a multi-line column shown, the rows go back to one line.
    materials->columnByName(QStringLiteral("LISTA"))->setVisible(false);
    for (int row = 0; row < 4; ++row)
        QCOMPARE(materials->rowHeight(row), oneLine);
}

QTEST_MAIN(tst_Grid)
#include "tst_grid.moc"
