/*
 * Checks TF_Listagem5 in three areas: the alignment chosen for each data type and grid kind, how
 * CriaColuna places columns and turns the page landscape once they stop fitting, and the PDF it
 * writes, read back as text with the pdftotext tool. The layout tests only inspect report items by
 * name. The PDF tests write into temporary directories. The last test also opens a query on the
 * "Data_Base" connection, which connect makes once and cleanupTestCase closes.
 */
#include <framework/tf_listagem5.h>
#include <platform/db/database.h>
#include <platform/db/field.h>
#include <platform/db/query.h>
#include <tests/support/testdatabase.h>

#include <QApplication>
#include <QDate>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <libpq-fe.h>

#include <memory>
#include <stdexcept>

using kovar::db::DataType;
using kovar::framework::ReportItem;
using kovar::framework::TF_Listagem5;
using Kind = TF_Listagem5::GridKind;

// m_conn and m_database are created only by connect, which only the value-width test calls; the
// other slots never touch the database.
class tst_Listagem5 : public QObject
{
    Q_OBJECT

private slots:
    void alignment_data();
    void alignment();
    void columnsThatFitStayPortrait();
    void widerGridTurnsLandscapeAndMovesFooter();
    void columnTooWideForLandscapeIsLeftOut();
    void emptyReportStillPrintsHeaderAndFooter_data();
    void emptyReportStillPrintsHeaderAndFooter();
    void valuesWiderThanTheirColumnKeepTheirBeginning_data();
    void valuesWiderThanTheirColumnKeepTheirBeginning();
    void cleanupTestCase();

private:
    // The "Data_Base" connection of this program's test database, made on first use.
    void connect();

    // Raw libpq handle, finished in cleanupTestCase after the Database that adopted it is
    // released.
    PGconn *m_conn = nullptr;
    std::unique_ptr<kovar::db::Database> m_database;
};

namespace {
// Extracts the PDF's text keeping its layout, with "-" sending it to standard output.
QString pdfText(const QString &fileName)
{
    QProcess pdftotext;
    pdftotext.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), fileName, QStringLiteral("-")});
    // A failure or a run past 30 seconds stops the whole test program through qFatal.
    if (!pdftotext.waitForFinished(30000) || pdftotext.exitCode() != 0)
        qFatal("pdftotext failed on %s", qPrintable(fileName));
    return QString::fromUtf8(pdftotext.readAllStandardOutput());
}
} // namespace

void tst_Listagem5::alignment_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("expected");
    // Alignments are compared as ints, since the data columns hold ints.
    const int left = Qt::AlignLeft;
    const int right = Qt::AlignRight;
    // Numbers align right in every kind; text and date-times align right only in the kinds these
    // rows name, and an unknown type aligns left.
    QTest::newRow("integer in a plain grid") << int(DataType::Integer) << int(Kind::Plain) << right;
    QTest::newRow("numeric in a plain grid") << int(DataType::Numeric) << int(Kind::Plain) << right;
    QTest::newRow("float in a banded view") << int(DataType::Float) << int(Kind::Banded) << right;
    QTest::newRow("text in a plain grid") << int(DataType::String) << int(Kind::Plain) << left;
    QTest::newRow("text in a table view") << int(DataType::String) << int(Kind::Table) << right;
    QTest::newRow("date-time in a plain grid") << int(DataType::DateTime) << int(Kind::Plain) << left;
    QTest::newRow("date-time in a banded view") << int(DataType::DateTime) << int(Kind::Banded) << right;
    QTest::newRow("date in a table view") << int(DataType::Date) << int(Kind::Table) << left;
    QTest::newRow("missing field") << int(DataType::Unknown) << int(Kind::Table) << left;
}

void tst_Listagem5::alignment()
{
    QFETCH(int, type);
    QFETCH(int, kind);
    QFETCH(int, expected);
    QCOMPARE(int(TF_Listagem5::alignmentFor(DataType(type), Kind(kind))), expected);
}

void tst_Listagem5::columnsThatFitStayPortrait()
{
    TF_Listagem5 report;
    // QRLabel6 is taken before any column exists, so a later move would show.
    const int footerPage = report.item(QStringLiteral("QRLabel6"))->left();
    report.CriaColuna(QStringLiteral("Código"), QStringLiteral("codigo"), 100, DataType::Integer, Kind::Plain);
    report.CriaColuna(QStringLiteral("Nome"), QStringLiteral("nome"), 300, DataType::String, Kind::Plain);
    // Two columns of 100 and 300 still fit: the page stays portrait and the footer doesn't move.
    QCOMPARE(report.orientation(), QPageLayout::Portrait);
    QCOMPARE(report.item(QStringLiteral("QRLabel6"))->left(), footerPage);
    const ReportItem *label = report.item(QStringLiteral("Label_nome"));
    const ReportItem *text = report.item(QStringLiteral("Text_nome"));
    // The first column starts at 1 with width 100, so the second starts at 1 + 100 + 10, a gap of
    // 10 between columns.
    QCOMPARE(label->left(), 1 + 100 + 10);
    // Caption and value share the left edge, and the value takes the column's width.
    QCOMPARE(text->left(), label->left());
    QCOMPARE(text->width(), 300);
    // Column captions are bold and show the title passed to CriaColuna.
    QVERIFY(label->bold());
    QCOMPARE(label->caption(), QStringLiteral("Nome"));
}

void tst_Listagem5::widerGridTurnsLandscapeAndMovesFooter()
{
    TF_Listagem5 report;
    // Left edges of five footer items before any column exists.
    QMap<QString, int> before;
    for (const QString &name : {QStringLiteral("QRLabel5"), QStringLiteral("QRSysData1"), QStringLiteral("QRLabel6"),
                                QStringLiteral("QRSysData2"), QStringLiteral("QRLabel4")})
        before[name] = report.item(name)->left();
    report.CriaColuna(QStringLiteral("A"), QStringLiteral("a"), 400, DataType::String, Kind::Plain);
    report.CriaColuna(QStringLiteral("B"), QStringLiteral("b"), 400, DataType::String, Kind::Plain);
    // Two columns of 400 no longer fit portrait: the page turns landscape, the band becomes 1047
    // wide, four footer items shift right by 328 and QRLabel4 stays put.
    QCOMPARE(report.orientation(), QPageLayout::Landscape);
    QCOMPARE(report.bandWidth(), 1047);
    for (const QString &name : {QStringLiteral("QRLabel5"), QStringLiteral("QRSysData1"), QStringLiteral("QRLabel6"),
                                QStringLiteral("QRSysData2")})
        QCOMPARE(report.item(name)->left(), before[name] + 328);
    QCOMPARE(report.item(QStringLiteral("QRLabel4"))->left(), before[QStringLiteral("QRLabel4")]);
    QVERIFY(report.item(QStringLiteral("Text_b")));
    // The switch happens once: a third column that fits keeps the footer where it is.
    report.CriaColuna(QStringLiteral("C"), QStringLiteral("c"), 50, DataType::String, Kind::Plain);
    // Still shifted by 328, not twice that.
    QCOMPARE(report.item(QStringLiteral("QRLabel6"))->left(), before[QStringLiteral("QRLabel6")] + 328);
}

void tst_Listagem5::columnTooWideForLandscapeIsLeftOut()
{
    TF_Listagem5 report;
    // Column b doesn't fit beside a even in landscape, so neither its caption nor its value is
    // created.
    report.CriaColuna(QStringLiteral("A"), QStringLiteral("a"), 600, DataType::String, Kind::Plain);
    report.CriaColuna(QStringLiteral("B"), QStringLiteral("b"), 500, DataType::String, Kind::Plain);
    QVERIFY(!report.item(QStringLiteral("Label_b")));
    QVERIFY(!report.item(QStringLiteral("Text_b")));
    // The next column goes where the missing one would have been, and a narrow one still fits.
    report.CriaColuna(QStringLiteral("C"), QStringLiteral("c"), 200, DataType::Integer, Kind::Plain);
    // c starts right after a, at 1 + 600 + 10, as if b had never been added.
    QCOMPARE(report.item(QStringLiteral("Text_c"))->left(), 1 + 600 + 10);
    // Each band holds exactly two items, those of a and c.
    QCOMPARE(report.ColumnHeaderBand1()->items().size(), 2);
    QCOMPARE(report.DetailBand1()->items().size(), 2);
}

void tst_Listagem5::emptyReportStillPrintsHeaderAndFooter_data()
{
    QTest::addColumn<int>("logo");
    // 0 returns a null image, 1 throws, 2 returns a 40 by 20 blue image.
    QTest::newRow("company without a logo") << 0;
    QTest::newRow("logo that fails to load") << 1;
    QTest::newRow("company with a logo") << 2;
}

void tst_Listagem5::emptyReportStillPrintsHeaderAndFooter()
{
    QFETCH(int, logo);
    TF_Listagem5 report;
    int loads = 0;
    // The loader counts its calls to prove the logo is fetched once per report.
    report.setLogoSource([&]() -> QImage {
        ++loads;
        if (logo == 1)
            throw std::runtime_error("broken image");
        QImage image;
        if (logo == 2) {
            image = QImage(40, 20, QImage::Format_RGB32);
            image.fill(Qt::blue);
        }
        return image;
    });
    report.item(QStringLiteral("QRLabel1"))->setCaption(QStringLiteral("Listagem Teste"));
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("listagem.pdf"));
    // The issue date is the workstation's day when the page is printed: read on both sides.
    const QString dayBefore = QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"));
    // Written twice: the loader must run once in total, and the exception of case 1 must not stop
    // either write.
    report.writePdf(file);
    report.writePdf(file);
    const QString dayAfter = QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"));
    QCOMPARE(loads, 1); // never loaded twice for one report
    // One page for a report with no data set.
    QCOMPARE(report.lastPageCount(), 1);
    const QString text = pdfText(file);
    QVERIFY2(text.contains(QStringLiteral("Listagem Teste")), qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("KOVAR - Sistemas Corporativos")));
    QVERIFY(text.contains(QStringLiteral("Emissão:")));
    QVERIFY(text.contains(QStringLiteral("Página:")));
    QVERIFY2(text.contains(dayBefore) || text.contains(dayAfter), qPrintable(text));
}

void tst_Listagem5::connect()
{
    // Later calls return at once, so every slot that needs data shares the one connection.
    if (m_database)
        return;
    m_conn = kovar::test::TestDatabase::instance().connect();
    // Queries reach this database by the name "Data_Base"; the raw handle is adopted rather than a
    // new one opened.
    m_database = std::make_unique<kovar::db::Database>(QStringLiteral("Data_Base"));
    m_database->adoptHandle(m_conn);
}

void tst_Listagem5::cleanupTestCase()
{
    // The Database is released before PQfinish, so it never holds a finished handle.
    m_database.reset();
    // m_conn is null when no slot called connect.
    if (m_conn)
        PQfinish(m_conn);
}

void tst_Listagem5::valuesWiderThanTheirColumnKeepTheirBeginning_data()
{
    QTest::addColumn<QString>("expression");
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("beginning");
    // The end of the value, printed only when the whole value fits.
    QTest::addColumn<QString>("end");
    QTest::addColumn<bool>("whole");
    // Each row pairs a type with a kind in which it aligns right and a column width; a value too
    // wide must keep its beginning, lose its end and carry an ellipsis.
    QTest::newRow("text of a table view, cut at its end")
        << QStringLiteral("cast('Aplicação Direta no Processo' as varchar(60))") << int(Kind::Table) << 70
        << QStringLiteral("Aplic") << QStringLiteral("Processo") << false;
    QTest::newRow("date-time of a banded view, cut at its end")
        << QStringLiteral("timestamp '2026-12-15 15:00:00'") << int(Kind::Banded) << 50 << QStringLiteral("15/1")
        << QStringLiteral("15:00:00") << false;
    QTest::newRow("description of a table view, cut at its end")
        << QStringLiteral("cast('ALMOXARIFADO ELÉTRICO - OBRA DO GALPÃO' as varchar(60))") << int(Kind::Table) << 80
        << QStringLiteral("ALMOX") << QStringLiteral("GALPÃO") << false;
    // A number keeps its first digits, not its last ones.
    QTest::newRow("number of a plain grid, cut at its end")
        << QStringLiteral("cast(1234567890.125 as numeric(15,3))") << int(Kind::Plain) << 30 << QStringLiteral("12")
        << QStringLiteral("125") << false;
    QTest::newRow("text that fits prints whole")
        << QStringLiteral("cast('Aplicação Direta' as varchar(60))") << int(Kind::Table) << 200
        << QStringLiteral("Aplicação Direta") << QStringLiteral("Direta") << true;
}

void tst_Listagem5::valuesWiderThanTheirColumnKeepTheirBeginning()
{
    QFETCH(QString, expression);
    QFETCH(int, kind);
    QFETCH(int, width);
    QFETCH(QString, beginning);
    QFETCH(QString, end);
    QFETCH(bool, whole);
    connect();
    kovar::db::Query data(QStringLiteral("Data_Base"));
    // The expression becomes the single column valor of a one-row statement.
    data.setSql({QStringLiteral("select ") + expression + QStringLiteral(" as valor")});
    data.open();
    TF_Listagem5 report;
    // The loader returns a null image, so no logo goes on the page.
    report.setLogoSource([] { return QImage(); });
    report.setDataSet(&data);
    // The column stands at the band's left edge: a value running past its left side would leave the page.
    const DataType type = data.findField(QStringLiteral("valor"))->dataType();
    report.CriaColuna(QStringLiteral("Valor"), QStringLiteral("valor"), width, type, Kind(kind));
    // Every data row relies on this: its type and kind align right, the case where a cut on the
    // left would lose the beginning.
    QVERIFY(TF_Listagem5::alignmentFor(type, Kind(kind)) & Qt::AlignRight);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("listagem.pdf"));
    report.writePdf(file);
    const QString text = pdfText(file);
    QVERIFY2(text.contains(beginning), qPrintable(text));
    QCOMPARE(text.contains(end), whole);
    // U+2026, the ellipsis, appears exactly when the value was cut.
    QCOMPARE(text.contains(QChar(0x2026)), !whole);
}

QTEST_MAIN(tst_Listagem5)
#include "tst_listagem5.moc"
