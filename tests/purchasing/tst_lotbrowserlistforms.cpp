// The browser's list, which counts only the lots its situation boxes let through, must return what
// the list that counts every lot of the period first returns: the same columns, the same rows with
// the same values, in the same order, for every filter of the screen and for the sorts of its
// column titles.

#include "lotfixture.h"
#include "statementrunner.h"

#include <framework/statementmarkers.h>
#include <purchasing/lots/lotbrowserstatements.h>
#include <purchasing/records/situationfilter.h>

#include <tests/support/testdatabase.h>

#include <QTest>

#include <libpq-fe.h>

#include <algorithm>
#include <memory>

using namespace kovar::purchasing;
using namespace kovar::purchasing::test;
using kovar::framework::StatementMarkers;
using kovar::test::TestDatabase;

namespace {

struct ConnCloser
{
    void operator()(PGconn *c) const { PQfinish(c); }
};

using Rows = QList<StatementRunner::Row>;

struct Filter
{
    int empresa;
    const char *from;
    const char *to;
    int utilizaBaixa;
    const char *boxes; // aguardando, aprovada, nao_aprovada, em_compra, comprada, incompleta as "S"/"N"
};

QMap<QString, QVariant> params(const Filter &f)
{
    const QString boxes = QString::fromLatin1(f.boxes);
    const char *names[] = {"aguardando", "aprovada", "nao_aprovada", "em_compra", "comprada", "incompleta"};
    QMap<QString, QVariant> values{{QStringLiteral("codigo_empresa"), f.empresa},
                                   {QStringLiteral("data_inicial"), QString::fromLatin1(f.from)},
                                   {QStringLiteral("data_final"), QString::fromLatin1(f.to)},
                                   {QStringLiteral("utiliza_baixa"), f.utilizaBaixa}};
    for (int i = 0; i < 6; ++i)
        values.insert(QString::fromLatin1(names[i]), QString(boxes.at(i)));
    return values;
}

QString rowText(const StatementRunner::Row &row, const QStringList &columns)
{
    QStringList values;
    for (const QString &column : columns) {
        const QVariant value = row.value(column);
        values << (value.isNull() ? QStringLiteral("<null>") : value.toString());
    }
    return values.join(QLatin1Char('|'));
}

// The rows as text in the order given. Rows that the sort leaves tied (the same value of the sort
// column) may come in any order from either statement, so each run of tied rows is put in one
// fixed order; the runs themselves stay where the sort put them.
QStringList comparable(const Rows &rows, const QStringList &columns, const QString &sortColumn)
{
    QStringList texts;
    qsizetype runStart = 0;
    for (qsizetype i = 0; i <= rows.size(); ++i) {
        const bool runEnds = i == rows.size()
                             || (i > runStart && rows[i].value(sortColumn) != rows[runStart].value(sortColumn));
        if (!runEnds)
            continue;
        QStringList run;
        for (qsizetype j = runStart; j < i; ++j)
            run << rowText(rows[j], columns);
        std::sort(run.begin(), run.end());
        texts << run;
        runStart = i;
    }
    return texts;
}

} // namespace

Q_DECLARE_METATYPE(Filter)

class tst_LotBrowserListForms : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void sameRowsAsCountedPerLot_data();
    void sameRowsAsCountedPerLot();
    void sameRowsSortedByTitle_data();
    void sameRowsSortedByTitle();
    void statementKeepsItsMarkers();

private:
    void compare(const QStringList &list, const QStringList &perLot, const Filter &filter,
                 const QString &sortColumn);

    std::unique_ptr<PGconn, ConnCloser> m_admin;
    std::unique_ptr<PGconn, ConnCloser> m_app;
};

void tst_LotBrowserListForms::initTestCase()
{
    TestDatabase &db = TestDatabase::instance();
    m_admin.reset(PQconnectdb(db.adminConninfo().toUtf8().constData()));
    QCOMPARE(PQstatus(m_admin.get()), CONNECTION_OK);
    LotFixture::create(m_admin.get(), db.appUser());
    // A lot of the fixture's period whose requests were made on other days, one of them outside
    // the period: a lot's counters take every request of the lot, whatever its date.
    kovar::test::exec(m_admin.get(), QStringLiteral(
        "update kovar_mat.solicitacao_compra set data = data - interval '40 days'"
        " where id_solicitacao_lote = %1 and numero_solicitacao % 2 = 0").arg(LotFixture::BigLot));

    m_app.reset(db.connect());
    const QString error = kovar::test::enableSuiteRole(m_app.get());
    QVERIFY2(error.isEmpty(), qPrintable(error));
}

void tst_LotBrowserListForms::cleanupTestCase()
{
    m_app.reset();
    m_admin.reset();
}

void tst_LotBrowserListForms::compare(const QStringList &list, const QStringList &perLot,
                                            const Filter &filter, const QString &sortColumn)
{
    StatementRunner listRunner(m_app.get());
    StatementRunner perLotRunner(m_app.get());
    const Rows listRows = listRunner.run(list, params(filter));
    const Rows perLotRows = perLotRunner.run(perLot, params(filter));

    const QStringList columns = perLotRunner.lastColumns();
    QCOMPARE(listRunner.lastColumns(), columns);
    QCOMPARE(listRows.size(), perLotRows.size());
    QCOMPARE(comparable(listRows, columns, sortColumn), comparable(perLotRows, columns, sortColumn));
}

void tst_LotBrowserListForms::sameRowsAsCountedPerLot_data()
{
    QTest::addColumn<Filter>("filter");
    QTest::addColumn<int>("atLeastRows");

    const int fixture = LotFixture::Company;
    // The fixture's month holds lots of every situation, the empty lot and the lot of many
    // requests; the wide period takes the demo data as well.
    QTest::newRow("fixture, screen defaults, switch on") << Filter{fixture, "2001-03-01", "2001-03-31", 1, "SSNSNN"} << 1;
    QTest::newRow("fixture, screen defaults, switch off") << Filter{fixture, "2001-03-01", "2001-03-31", 0, "SSNSNN"} << 1;
    QTest::newRow("fixture, every box, switch on") << Filter{fixture, "2001-03-01", "2001-03-31", 1, "SSSSSS"} << 1;
    QTest::newRow("fixture, every box, switch off") << Filter{fixture, "2001-03-01", "2001-03-31", 0, "SSSSSS"} << 1;
    QTest::newRow("fixture, Incompletas alone") << Filter{fixture, "2001-03-01", "2001-03-31", 1, "NNNNNS"} << 1;
    QTest::newRow("fixture, Compradas alone") << Filter{fixture, "2001-03-01", "2001-03-31", 1, "NNNNSN"} << 1;
    QTest::newRow("fixture, Nao Aprovadas alone") << Filter{fixture, "2001-03-01", "2001-03-31", 0, "NNSNNN"} << 1;
    QTest::newRow("fixture, no box") << Filter{fixture, "2001-03-01", "2001-03-31", 1, "NNNNNN"} << 0;
    QTest::newRow("fixture, one day") << Filter{fixture, "2001-03-10", "2001-03-10", 1, "SSSSSS"} << 0;
    QTest::newRow("other company of the fixture") << Filter{LotFixture::OtherCompany, "2001-01-01", "2001-12-31", 1, "SSSSSS"} << 0;
    QTest::newRow("hidden company") << Filter{LotFixture::HiddenCompany, "2001-01-01", "2001-12-31", 1, "SSSSSS"} << 0;
    QTest::newRow("every company, wide period, every box") << Filter{0, "1990-01-01", "2100-12-31", 1, "SSSSSS"} << 1;
    QTest::newRow("every company, wide period, defaults") << Filter{0, "1990-01-01", "2100-12-31", 0, "SSNSNN"} << 1;
    QTest::newRow("company 1, wide period, every box") << Filter{1, "1990-01-01", "2100-12-31", 1, "SSSSSS"} << 1;
    QTest::newRow("company 2, wide period, every box") << Filter{2, "1990-01-01", "2100-12-31", 0, "SSSSSS"} << 0;
    QTest::newRow("period with nothing") << Filter{0, "1970-01-01", "1970-12-31", 1, "SSSSSS"} << 0;
}

void tst_LotBrowserListForms::sameRowsAsCountedPerLot()
{
    QFETCH(Filter, filter);
    QFETCH(int, atLeastRows);

    compare(LotBrowserStatements::mainTable(), LotBrowserStatements::mainTableCountedPerLot(), filter,
            QStringLiteral("numero_solicitacao"));

    // A filter meant to list rows must list some, or the comparison would prove nothing.
    StatementRunner runner(m_app.get());
    QVERIFY(runner.run(LotBrowserStatements::mainTableCountedPerLot(), params(filter)).size() >= atLeastRows);
}

void tst_LotBrowserListForms::sameRowsSortedByTitle_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("direction");

    // A click on a column title sorts the list by the column's field, as the server names it.
    for (const char *field : {"data_solicitacao", "materiais", "quantidade_solicitacao", "aguardando_aprovacao",
                              "aprovado", "data_aprovacao", "descricao"}) {
        QTest::addRow("%s ascending", field) << QString::fromLatin1(field) << QStringLiteral("ASC");
        QTest::addRow("%s descending", field) << QString::fromLatin1(field) << QStringLiteral("DESC");
    }
}

void tst_LotBrowserListForms::sameRowsSortedByTitle()
{
    QFETCH(QString, field);
    QFETCH(QString, direction);

    for (const Filter &filter : {Filter{LotFixture::Company, "2001-03-01", "2001-03-31", 1, "SSSSSS"},
                                 Filter{0, "1990-01-01", "2100-12-31", 0, "SSNSNN"}}) {
        compare(StatementMarkers::sortedForList(LotBrowserStatements::mainTable(), field, direction),
                StatementMarkers::sortedForList(LotBrowserStatements::mainTableCountedPerLot(), field, direction),
                filter, field);
        if (QTest::currentTestFailed())
            return;
    }
}

// The list keeps its head, its sort and the markers at the end that the title sorts edit.
void tst_LotBrowserListForms::statementKeepsItsMarkers()
{
    for (const QStringList &sql : {LotBrowserStatements::mainTableCountedPerLot(), LotBrowserStatements::mainTable()}) {
        QCOMPARE(sql.first(), QStringLiteral("/*prg# 2073*/"));
        QCOMPARE(sql.mid(sql.size() - 3), (QStringList{StatementMarkers::whereMarker(), StatementMarkers::orderByMarker(),
                                                       QStringLiteral("ORDER BY 5 desc")}));
        QCOMPARE(sql.count(StatementMarkers::whereMarker()), 1);
        QCOMPARE(sql.count(StatementMarkers::orderByMarker()), 1);
    }
}

QTEST_GUILESS_MAIN(tst_LotBrowserListForms)
#include "tst_lotbrowserlistforms.moc"
