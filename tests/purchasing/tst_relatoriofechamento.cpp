// The closing report as printed: the numbers of its rows in the session's format, its figures
// clear of their captions, and values longer than their column ending at its edge.

#include <purchasing/closing/relatoriofechamento.h>

#include <platform/db/database.h>
#include <platform/db/query.h>
#include <tests/support/pdfwords.h>
#include <tests/support/testdatabase.h>

#include <QMap>
#include <QTemporaryDir>
#include <QTest>

#include <libpq-fe.h>

#include <memory>

using kovar::purchasing::RelatorioFechamento;
using kovar::test::PdfWords;

// Each test builds a one-row query in the test database, prints it through RelatorioFechamento to
// a PDF, and checks the text and positions of the printed words.
class tst_RelatorioFechamento : public QObject
{
    Q_OBJECT

private slots:
    // Connects to the test database and hands the handle to a Database named "Data_Base"; print()
    // builds its Query by that same name.
    void initTestCase();
    // Resets the Database before finishing the connection it adopted, so the wrapper goes while
    // the handle is still open; m_conn stays null if connecting never ran.
    void cleanupTestCase();

    void numbersFollowTheSessionsSeparator_data();
    void numbersFollowTheSessionsSeparator();
    void figuresKeepClearOfTheirCaptions();
    void longValuesEndAtTheirColumn_data();
    void longValuesEndAtTheirColumn();

private:
    // Prints one request whose columns are the defaults below with `values` over them, and
    // returns the words of its first page.
    PdfWords print(const QMap<QString, QString> &values);

    PGconn *m_conn = nullptr;
    std::unique_ptr<kovar::db::Database> m_database;
    // Holds one PDF per data tag and is removed with the test object.
    QTemporaryDir m_dir;
};

namespace {

// The x of a report position, in points from the page's left edge (the report's margins are
// 6.35 mm).
double pageX(double millimetres)
{
    // Adds the margin so that a position measured from the band's left edge becomes a page
    // position before conversion to points.
    return PdfWords::points(RelatorioFechamento::MarginMillimetres + millimetres);
}

// Each value is an SQL expression, quoted or cast where needed, and is selected under its key as
// the column name; overrides passed to print() must be SQL expressions too.
const QMap<QString, QString> Defaults{
    {QStringLiteral("chave_lote"), QStringLiteral("8199001")},
    {QStringLiteral("numero"), QStringLiteral("'2001/8199001'")},
    {QStringLiteral("tipo"), QStringLiteral("1")},
    {QStringLiteral("prioridade_compra"), QStringLiteral("0")},
    {QStringLiteral("chave_solicitacao"), QStringLiteral("77")},
    {QStringLiteral("solicitacao"), QStringLiteral("'2001/81'")},
    {QStringLiteral("codigo_material"), QStringLiteral("919001")},
    {QStringLiteral("descricao_material"), QStringLiteral("'PARAFUSO'")},
    {QStringLiteral("classificacao"), QStringLiteral("'X'")},
    {QStringLiteral("marca"), QStringLiteral("'ACME'")},
    {QStringLiteral("quantidade"), QStringLiteral("3::numeric")},
    {QStringLiteral("unidade_medida"), QStringLiteral("'UN'")},
    {QStringLiteral("custo_medio"), QStringLiteral("2.5::numeric(8,2)")},
    {QStringLiteral("preco_ultima_compra"), QStringLiteral("0::numeric(8,2)")},
    {QStringLiteral("estoque_atual"), QStringLiteral("9::numeric")},
    {QStringLiteral("estoque_minimo"), QStringLiteral("5::numeric")},
    {QStringLiteral("estoque_maximo"), QStringLiteral("50::numeric")},
    {QStringLiteral("consumo_mes_atual"), QStringLiteral("0::numeric")},
    {QStringLiteral("consumo_mes_anterior"), QStringLiteral("0::numeric")},
    {QStringLiteral("qtde_solicitacao_pendente"), QStringLiteral("0::numeric")},
};

} // namespace

void tst_RelatorioFechamento::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_conn = kovar::test::TestDatabase::instance().connect();
    m_database = std::make_unique<kovar::db::Database>(QStringLiteral("Data_Base"));
    m_database->adoptHandle(m_conn);
}

void tst_RelatorioFechamento::cleanupTestCase()
{
    m_database.reset();
    if (m_conn)
        PQfinish(m_conn);
}

PdfWords tst_RelatorioFechamento::print(const QMap<QString, QString> &values)
{
    // Copying Defaults and overwriting only the given keys leaves every other column at its
    // default.
    QMap<QString, QString> columns = Defaults;
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        columns[it.key()] = it.value();
    QStringList selected;
    for (auto it = columns.cbegin(); it != columns.cend(); ++it)
        selected << it.value() + QStringLiteral(" as ") + it.key();
    kovar::db::Query data(QStringLiteral("Data_Base"));
    data.setSql(QStringLiteral("select ") + selected.join(QStringLiteral(", ")));
    data.open();
    RelatorioFechamento report;
    report.BeforePrint = nullptr; // the lot screen's handler needs a whole session
    report.setDataSet(&data);
    // Naming the file after the data tag gives each row its own PDF; a test without data rows has
    // an empty tag.
    const QString file = m_dir.filePath(QStringLiteral("%1.pdf").arg(QTest::currentDataTag()));
    report.writePdf(file);
    return PdfWords(file);
}

void tst_RelatorioFechamento::numbersFollowTheSessionsSeparator_data()
{
    // column names the field to override, value is its SQL expression, and printed is the text
    // expected on the page.
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("printed");
    QTest::newRow("pending requests 13.5 print as 13,5") << "qtde_solicitacao_pendente" << "13.5::numeric" << "13,5";
    QTest::newRow("quantity 2.25 prints as 2,25") << "quantidade" << "2.25::numeric" << "2,25";
    QTest::newRow("current stock of a float prints as 0,75") << "estoque_atual" << "0.75::float8" << "0,75";
    QTest::newRow("whole figure prints without decimals") << "consumo_mes_atual" << "12::numeric" << "12";
    // 1234.5 as numeric(8,2) prints with a dot between thousands and two decimals, as 1.234,50.
    QTest::newRow("average cost keeps its format") << "custo_medio" << "1234.5::numeric(8,2)" << "1.234,50";
}

void tst_RelatorioFechamento::numbersFollowTheSessionsSeparator()
{
    QFETCH(QString, column);
    QFETCH(QString, value);
    QFETCH(QString, printed);
    const PdfWords words = print({{column, value}});
    // The expected text must appear as a word of the page.
    QVERIFY2(!words.named(printed).isEmpty(), qPrintable(printed));
    QString pointed = printed;
    // Removing dots and turning the comma into a dot gives the C-locale form, so 1.234,50 becomes
    // 1234.50 and 13,5 becomes 13.5; that form must not be printed. For 12 both forms are equal,
    // so the second check is skipped.
    pointed.remove(QLatin1Char('.')).replace(QLatin1Char(','), QLatin1Char('.'));
    if (pointed != printed)
        QVERIFY2(words.named(pointed).isEmpty(), qPrintable(pointed));
}

// Each figure of the stock box stands on the line of its caption, to its right, with room
// between them, the longest caption and figures of several digits included.
void tst_RelatorioFechamento::figuresKeepClearOfTheirCaptions()
{
    // The figures are all different, so each printed one can be found by its text alone.
    const QMap<QString, QString> figures{
        {QStringLiteral("estoque_atual"), QStringLiteral("1111.5")},
        {QStringLiteral("estoque_minimo"), QStringLiteral("2222.5")},
        {QStringLiteral("estoque_maximo"), QStringLiteral("3333.5")},
        {QStringLiteral("consumo_mes_atual"), QStringLiteral("4444.5")},
        {QStringLiteral("consumo_mes_anterior"), QStringLiteral("5555.5")},
        {QStringLiteral("qtde_solicitacao_pendente"), QStringLiteral("6666.5")},
    };
    const PdfWords words = print(figures);
    // Keys are the figures as printed with a decimal comma; values are the last word of the
    // caption each should follow, and two figures both follow Atual.
    const QMap<QString, QString> captionEnds{{QStringLiteral("1111,5"), QStringLiteral("Atual")},
                                             {QStringLiteral("2222,5"), QStringLiteral("Mínimo")},
                                             {QStringLiteral("3333,5"), QStringLiteral("Máximo")},
                                             {QStringLiteral("4444,5"), QStringLiteral("Atual")},
                                             {QStringLiteral("5555,5"), QStringLiteral("Anterior")},
                                             {QStringLiteral("6666,5"), QStringLiteral("Pendentes")}};
    for (auto it = captionEnds.cbegin(); it != captionEnds.cend(); ++it) {
        const QList<PdfWords::Word> figure = words.named(it.key());
        // Exactly one match is required; none means the figure was not printed, more means it
        // cannot be told apart.
        QVERIFY2(figure.size() == 1, qPrintable(it.key()));
        const PdfWords::Word caption = words.leftNeighbour(figure.first());
        QCOMPARE(caption.text, it.value());
        // Left edge of the figure minus right edge of its caption; it must be at least
        // points(1.0), one millimetre, so they neither touch nor overlap.
        const double gap = figure.first().box.left() - caption.box.right();
        QVERIFY2(gap >= PdfWords::points(1.0), qPrintable(QStringLiteral("%1 %2 pt after %3").arg(it.key()).arg(gap).arg(caption.text)));
    }
}

void tst_RelatorioFechamento::longValuesEndAtTheirColumn_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("beginning");
    QTest::addColumn<double>("columnEnd"); // millimetres from the band's left edge
    // Each value is too long for its column, so it must be cut; beginning is a prefix that
    // identifies the cut word on the page.
    QTest::newRow("brand ends before the quantity") << "marca" << "'MARCAMUITOLONGADEMAIS'" << "MARC" << 108.0;
    QTest::newRow("request number ends before the material code") << "solicitacao" << "'7777/81991019999'"
                                                                   << "7777" << 31.2;
    QTest::newRow("pending requests end inside the box")
        << "qtde_solicitacao_pendente" << "123456789.125::numeric" << "123" << 82.5;
    QTest::newRow("current stock ends before the consumption captions")
        << "estoque_atual" << "98765432109.5::numeric" << "987" << 40.5;
}

void tst_RelatorioFechamento::longValuesEndAtTheirColumn()
{
    QFETCH(QString, column);
    QFETCH(QString, value);
    QFETCH(QString, beginning);
    QFETCH(double, columnEnd);
    const PdfWords words = print({{column, value}});
    bool found = false;
    // Every word starting with the prefix is checked, in case the value was split over several
    // words.
    for (const PdfWords::Word &word : words.words()) {
        if (!word.text.startsWith(beginning))
            continue;
        found = true;
        // U+2026 is the ellipsis that marks a cut value.
        QVERIFY2(word.text.endsWith(QChar(0x2026)), qPrintable(word.text));
        // Half a point of slack allows for rounding in the glyph boxes read back from the PDF.
        QVERIFY2(word.box.right() <= pageX(columnEnd) + 0.5,
                 qPrintable(QStringLiteral("%1 ends at %2 pt, its column at %3 pt")
                                .arg(word.text).arg(word.box.right()).arg(pageX(columnEnd))));
    }
    // Without this, a value that was not printed at all would pass, since the loop would check
    // nothing.
    QVERIFY2(found, qPrintable(beginning));
}

// Unlike the quantity test, this one uses QTEST_MAIN, which creates the fuller application object
// that the build's Qt modules provide.
QTEST_MAIN(tst_RelatorioFechamento)
#include "tst_relatoriofechamento.moc"
