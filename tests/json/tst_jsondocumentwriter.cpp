// A row rendered as the bank-slip service's JSON document through the mapping lists.

#include <json/bankslipvocabulary.h>
#include <json/jsondocumentwriter.h>
#include <json/queryrowsource.h>
#include <platform/db/database.h>
#include <platform/db/query.h>
#include <tests/support/testdatabase.h>

#include <QJsonDocument>
#include <QtTest>

#include <libpq-fe.h>

using namespace kovar::json;

namespace {

// A row held in memory, for the conversion cases.
class MapRow : public RowSource
{
public:
    explicit MapRow(QVariantMap values) : m_values(std::move(values)) {}
    // A column that exists with a null value still counts as present; the writer then gets a null
    // QVariant, as for BAIRRO below.
    bool hasColumn(const QString &name) const override { return m_values.contains(name); }
    QVariant value(const QString &name) const override { return m_values.value(name); }

private:
    QVariantMap m_values;
};

} // namespace

// The writer reads the global mapping lists, so these tests need them built.
class tst_JsonDocumentWriter : public QObject
{
    Q_OBJECT

private slots:
    // Built once for the whole test case, since no test here changes the lists.
    void initTestCase() { BankSlipVocabulary::build(); }
    void cleanupTestCase() { BankSlipVocabulary::release(); }
    void convertsEachType_data();
    void convertsEachType();
    void refusesValuesThatDoNotFit_data();
    void refusesValuesThatDoNotFit();
    void leavesOutWhatNoColumnSupplies();
    void documentFromDemoRow();
};

void tst_JsonDocumentWriter::convertsEachType_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<int>("type");
    QTest::addColumn<QByteArray>("json");
    // Quotes in a string are escaped in the JSON.
    QTest::newRow("string") << QVariant(QStringLiteral("Rua \"A\"")) << int(tpString) << QByteArray(R"(["Rua \"A\""])");
    // A date sent as a string is written day first, 05/12/2026, unlike tpDate's 2026-12-05 below.
    QTest::newRow("date as string") << QVariant(QDate(2026, 12, 5)) << int(tpString) << QByteArray(R"(["05/12/2026"])");
    QTest::newRow("number as string") << QVariant(2.5) << int(tpString) << QByteArray(R"(["2.5"])");
    QTest::newRow("numeric") << QVariant(1234.5) << int(tpNumeric) << QByteArray("[1234.5]");
    // A decimal comma is accepted: "10,25" becomes 10.25.
    QTest::newRow("numeric from text") << QVariant(QStringLiteral("10,25")) << int(tpNumeric) << QByteArray("[10.25]");
    QTest::newRow("integer") << QVariant(qint64(2)) << int(tpInteger) << QByteArray("[2]");
    // A whole number held as a double becomes an integer, while 2.5 is refused below.
    QTest::newRow("integer from whole numeric") << QVariant(3.0) << int(tpInteger) << QByteArray("[3]");
    QTest::newRow("Boolean") << QVariant(true) << int(tpBoolean) << QByteArray("[true]");
    // "S" counts as true and 0 as false; a word such as "talvez" is refused below.
    QTest::newRow("Boolean from S") << QVariant(QStringLiteral("S")) << int(tpBoolean) << QByteArray("[true]");
    QTest::newRow("Boolean from 0") << QVariant(qint64(0)) << int(tpBoolean) << QByteArray("[false]");
    QTest::newRow("date") << QVariant(QDate(2026, 12, 5)) << int(tpDate) << QByteArray(R"(["2026-12-05"])");
    // The time of day is dropped, so 23:59 still gives the same date.
    QTest::newRow("date of a date-time") << QVariant(QDateTime(QDate(2026, 12, 5), QTime(23, 59))) << int(tpDate)
                                         << QByteArray(R"(["2026-12-05"])");
    QTest::newRow("date-time") << QVariant(QDateTime(QDate(2026, 12, 5), QTime(8, 30, 15))) << int(tpDateTime)
                               << QByteArray(R"(["2026-12-05T08:30:15"])");
    // Money rounds to two decimals with halves away from zero: 1.005 gives 1.01 and -2.345 gives
    // -2.35, while a whole 150 stays 150.
    QTest::newRow("money rounds half up on decimals") << QVariant(1.005) << int(tpMoney) << QByteArray("[1.01]");
    QTest::newRow("money whole") << QVariant(qint64(150)) << int(tpMoney) << QByteArray("[150]");
    QTest::newRow("money negative") << QVariant(QStringLiteral("-2.345")) << int(tpMoney) << QByteArray("[-2.35]");
}

void tst_JsonDocumentWriter::convertsEachType()
{
    QFETCH(QVariant, value);
    QFETCH(int, type);
    QFETCH(QByteArray, json);
    // The value is wrapped in an array because toJson needs a document; the compact form leaves no
    // spaces to compare.
    const QJsonArray array{JsonDocumentWriter::convert(value, TJSONTipoCampo(type))};
    QCOMPARE(QJsonDocument(array).toJson(QJsonDocument::Compact), json);
}

void tst_JsonDocumentWriter::refusesValuesThatDoNotFit_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<int>("type");
    QTest::newRow("text as number") << QVariant(QStringLiteral("abc")) << int(tpNumeric);
    QTest::newRow("fraction as integer") << QVariant(2.5) << int(tpInteger);
    QTest::newRow("word as Boolean") << QVariant(QStringLiteral("talvez")) << int(tpBoolean);
    QTest::newRow("text as date") << QVariant(QStringLiteral("ontem")) << int(tpDate);
    QTest::newRow("text as money") << QVariant(QStringLiteral("R$ 10")) << int(tpMoney);
}

void tst_JsonDocumentWriter::refusesValuesThatDoNotFit()
{
    QFETCH(QVariant, value);
    QFETCH(int, type);
    QVERIFY_THROWS_EXCEPTION(JsonConversionError, JsonDocumentWriter::convert(value, TJSONTipoCampo(type)));
    // In a document the error names the column and the field.
    MapRow row({{QStringLiteral("VALOR"), QStringLiteral("R$ 10")}});
    try {
        // render takes several lists and fills one object from the same row.
        JsonDocumentWriter::render(row, {MapeamentoTitulo.get()});
        QFAIL("no error");
    } catch (const JsonConversionError &error) {
        // The message names both sides of the mapping, for example "Column VALOR, field
        // TituloValor".
        QVERIFY2(QString::fromUtf8(error.what()).contains(QLatin1String("Column VALOR, field TituloValor")), error.what());
    }
}

void tst_JsonDocumentWriter::leavesOutWhatNoColumnSupplies()
{
    MapRow row({{QStringLiteral("UF"), QStringLiteral("SP")},
                {QStringLiteral("BAIRRO"), QVariant()},
                {QStringLiteral("ContaAgencia"), QStringLiteral("0001")},
                {QStringLiteral("ContaValidacaoAtiva"), QStringLiteral("N")}});
    // UF fills SacadoEnderecoUf, the null BAIRRO is left out, and Titulo columns missing from the
    // row add nothing.
    const QJsonObject document = JsonDocumentWriter::render(row, {MapeamentoTitulo.get(), MapeamentoConta.get()});
    // QJsonObject keeps its keys sorted, so this order is alphabetical and not the order of the
    // lists.
    QCOMPARE(document.keys(), QStringList({"ContaAgencia", "ContaValidacaoAtiva", "SacadoEnderecoUf"}));
    // Passing true as the default means a false result can only come from a stored false, which
    // "N" became.
    QCOMPARE(document.value(QStringLiteral("ContaValidacaoAtiva")).toBool(true), false);
}

void tst_JsonDocumentWriter::documentFromDemoRow()
{
    // The suite's owner reads the demo tables directly; the application login would need its role.
    PGconn *conn = PQconnectdb(kovar::test::TestDatabase::instance().adminConninfo().toUtf8().constData());
    // The connection is finished when the test ends, whatever way it leaves.
    const std::unique_ptr<PGconn, void (*)(PGconn *)> closer(conn, PQfinish);
    QVERIFY2(PQstatus(conn) == CONNECTION_OK, PQerrorMessage(conn));
    {
        kovar::db::Database database(QStringLiteral("Data_Base"));
        database.adoptHandle(conn);
        kovar::db::Query query(QStringLiteral("Data_Base"));
        // The quoted aliases keep the upper-case names of the dataset columns; hibrido, unquoted,
        // stays in lower case and matches Titulo's last key.
        query.setSql(QStringLiteral(
            "select e.razao_social as \"NOME_CLIENTE\", e.cnpj as \"CNPJ_CLIENTE\", e.cidade as \"CIDADE\", e.uf as \"UF\",\n"
            "       null::text as \"BAIRRO\", 1234.565::numeric(15,3) as \"VALOR\", date '2026-12-31' as \"DATA_VENCIMENTO\",\n"
            "       false as hibrido, 2 as \"TIPO_IMPRESSAO_PLUGBOLETO\"\n"
            "  from kovar_fis.empresa e\n"
            " where e.codigo_empresa = :empresa"));
        // Company 3 is the demo row whose values the checks below expect.
        query.paramByName(QStringLiteral("empresa")).setValue(3);
        query.open();
        QVERIFY(!query.isEmpty());
        const QByteArray json = JsonDocumentWriter::document(QueryRowSource(query),
                                                             {MapeamentoTitulo.get(), MapeamentoImpressao.get()});
        const QJsonObject document = QJsonDocument::fromJson(json).object();
        QCOMPARE(document.value(QStringLiteral("SacadoNome")).toString(), QStringLiteral("Transportadora Rio Verde S.A."));
        QCOMPARE(document.value(QStringLiteral("SacadoCPFCNPJ")).toString(), QStringLiteral("98.765.432/0001-10"));
        QCOMPARE(document.value(QStringLiteral("SacadoEnderecoCidade")).toString(), QStringLiteral("Goiânia"));
        QCOMPARE(document.value(QStringLiteral("SacadoEnderecoUf")).toString(), QStringLiteral("GO"));
        // 1234.565 from numeric(15,3) is rounded as money to 1234.57.
        QCOMPARE(document.value(QStringLiteral("TituloValor")).toDouble(), 1234.57);
        // The due date is written day first, 31/12/2026, the form a date takes as a string.
        QCOMPARE(document.value(QStringLiteral("TituloDataVencimento")).toString(), QStringLiteral("31/12/2026"));
        QCOMPARE(document.value(QStringLiteral("hibrido")), QJsonValue(false));
        QCOMPARE(document.value(QStringLiteral("TipoImpressao")), QJsonValue(2));
        QVERIFY(!document.contains(QStringLiteral("SacadoEnderecoBairro"))); // NULL
        // The nine selected columns give eight fields, since the null BAIRRO is left out.
        QCOMPARE(document.size(), 8);
    }
}

QTEST_GUILESS_MAIN(tst_JsonDocumentWriter)
#include "tst_jsondocumentwriter.moc"
