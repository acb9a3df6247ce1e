// Hostile inputs through the bulk import: an import file holding the same inputs in its text,
// number, date and code columns is refused line by line in words, or stored as it stands.

#include "hostileinputs.h"
#include "hostilewatch.h"

#include <tests/purchasing/appsession.h>
#include <tests/purchasing/saverulesfixture.h>
#include <tests/support/testdatabase.h>
#include <tools/import/bulkimport.h>
#include <tools/import/importfile.h>

#include <platform/db/dberror.h>

#include <QTest>

#include <libpq-fe.h>

#include <memory>

using namespace kovar::reliability::test;
using kovar::purchasing::test::AppSession;
using kovar::tools::BulkImport;
using kovar::tools::ImportFile;
using kovar::tools::ImportOptions;
using kovar::tools::LineRefusal;
using Fx = kovar::purchasing::test::SaveRulesFixture;

namespace {

// Each row imports into this lot and then looks up or deletes requests by it; cleanup() empties it
// after every row, so the count of zero after a refusal only sees that row's import.
constexpr int ImportLot = 9930001; // an open, empty stock lot of company 1

// Deleter for the unique_ptr holding the admin connection, so resetting it closes the connection
// with PQfinish.
struct ConnCloser
{
    void operator()(PGconn *c) const { PQfinish(c); }
};

// One field of a CSV file: quoted, inner quotation marks doubled.
QString csvField(const QString &text)
{
    // The whole field is quoted, so a semicolon or line break in a hostile text stays inside one
    // field. For example, ab"c becomes "ab""c". The copy is needed because replace changes the
    // string it is called on.
    return QLatin1Char('"') + QString(text).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

// Picks which field of an otherwise good line a row's input replaces.
enum class Column { Observacao, Marca, Quantidade, PrevisaoEntrega, Material };

} // namespace

// Lets Column travel through QTest::addColumn and QFETCH.
Q_DECLARE_METATYPE(Column)

class tst_HostileInputImport : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void importFileColumns_data();
    void importFileColumns();

private:
    // Admin connection that sets up the lot and settings and deletes the rows the test stored. It
    // is reset after the session in cleanupTestCase.
    std::unique_ptr<PGconn, ConnCloser> m_admin;
    std::unique_ptr<AppSession> m_session;
    // Made anew for each row in init(), so its problem() and scalar() belong to one row.
    std::unique_ptr<HostileWatch> m_watch;
};

void tst_HostileInputImport::initTestCase()
{
    auto &db = kovar::test::TestDatabase::instance();
    m_admin.reset(PQconnectdb(db.adminConninfo().toUtf8().constData()));
    QCOMPARE(PQstatus(m_admin.get()), CONNECTION_OK);
    // Keeps PostgreSQL notices below warning off the admin connection during setup.
    kovar::test::exec(m_admin.get(), QStringLiteral("set client_min_messages = warning"));
    Fx::create(m_admin.get(), db.appUser());
    HostileWatch::createCanary(m_admin.get());
    kovar::test::exec(m_admin.get(), QStringLiteral(
        "insert into kovar_mat.solicitacao_lote (id_solicitacao_lote, codigo_empresa, data_solicitacao, descricao, tipo,"
        " codigo_almoxarifado, codigo_funcionario, prioridade, origem) values"
        " (%1, 1, '2026-03-10', 'LOTE DA IMPORTACAO HOSTIL', 1, 1, 1, 0, 'L')").arg(ImportLot));
    // Approval rules off and the groups' own stock accounts, as the import's own tests run; this
    // program's database is its own, and no row changes the settings.
    kovar::test::exec(m_admin.get(), QStringLiteral(
        "update kovar_mat.parametro_materiais set ativar_alcadas_compras = 0 where codigo_empresa = 1;"
        "update kovar.config_kovar set plano_contas_unificado = 1, utiliza_grupo_contas = 0,"
        " utiliza_baixa_solicit_compra = 0"));
    // The session is opened only after the lot and the settings rows are in place.
    m_session = std::make_unique<AppSession>(Fx::Company);
}

void tst_HostileInputImport::cleanupTestCase()
{
    m_session.reset();
    m_admin.reset();
}

void tst_HostileInputImport::init()
{
    m_watch = std::make_unique<HostileWatch>(m_admin.get());
}

void tst_HostileInputImport::cleanup()
{
    // The watch goes first, then every request under the lot is deleted, so whatever a row stored
    // is gone before the next row.
    m_watch.reset();
    kovar::test::exec(m_admin.get(),
                      QStringLiteral("delete from kovar_mat.solicitacao_compra where id_solicitacao_lote = %1").arg(ImportLot));
}

void tst_HostileInputImport::importFileColumns_data()
{
    QTest::addColumn<Column>("column");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("refusal"); // the message line 2 is refused with; empty: stored
    // Each entry gives the column, the name used in the row label and in the refusal place
    // ("import quantidade"), and the input kinds that apply. For example, previsao_entrega gets
    // the Date and Number inputs.
    const QList<std::tuple<Column, QString, HostileInput::Kinds>> columns{
        {Column::Observacao, QStringLiteral("observacao"), HostileInput::Text},
        {Column::Marca, QStringLiteral("marca"), HostileInput::Text},
        {Column::Quantidade, QStringLiteral("quantidade"), HostileInput::Number | HostileInput::Text},
        {Column::PrevisaoEntrega, QStringLiteral("previsao_entrega"), HostileInput::Date | HostileInput::Number},
        {Column::Material, QStringLiteral("material"), HostileInput::Number | HostileInput::Text}};
    for (const auto &[column, name, kinds] : columns) {
        // refusalAt gives the message this input is expected to be refused with at that place, or
        // an empty string when it should be stored.
        for (const HostileInput &input : HostileInputs::of(kinds))
            QTest::addRow("%s: %s", qPrintable(name), qPrintable(input.name))
                << column << input.text << input.refusalAt(QStringLiteral("import ") + name);
    }
}

// Each input in one column of an otherwise good line: the file reader or the import refuses the
// line with its number and a reason, or the request is stored holding the text as it stands.
void tst_HostileInputImport::importFileColumns()
{
    QFETCH(Column, column);
    QFETCH(QString, text);
    QFETCH(QString, refusal);
    // These defaults make a line the import stores: a known material, a decimal-comma quantity and
    // a dd/MM/yyyy date. Only the chosen column is replaced.
    QString material = QString::number(Fx::MatLevelsA), quantidade = QStringLiteral("2,5"),
            previsao = QStringLiteral("20/03/2026"), observacao = QStringLiteral("importado"), marca = QStringLiteral("ACME");
    switch (column) {
    case Column::Observacao: observacao = text; break;
    case Column::Marca: marca = text; break;
    case Column::Quantidade: quantidade = text; break;
    case Column::PrevisaoEntrega: previsao = text; break;
    case Column::Material: material = text; break;
    }
    const QString csv = QStringLiteral("material;quantidade;previsao_entrega;observacao;marca\n")
        + QStringList{csvField(material), csvField(quantidade), csvField(previsao), csvField(observacao), csvField(marca)}
              .join(QLatin1Char(';'))
        + QLatin1Char('\n');
    // The reader can refuse lines itself. In that case the import never runs and the reader's
    // refusals are the ones compared.
    const ImportFile file = ImportFile::read(csv.toUtf8());
    QList<LineRefusal> refusals = file.refusals();
    BulkImport::Summary summary;
    if (file.ok()) {
        ImportOptions options;
        options.lot = ImportLot;
        BulkImport bulk(options);
        try {
            // A DbError escaping the import fails the row outright instead of counting as a
            // refusal.
            summary = bulk.run(file.lines());
        } catch (const kovar::db::DbError &error) {
            QFAIL(qPrintable(QStringLiteral("the database refused the line: ") + QString::fromUtf8(error.what()).left(300)));
        }
        // Once the import has run, its refusals replace the reader's.
        refusals = bulk.refusals();
    }
    // No refusal may carry the database server's own error wording.
    for (const LineRefusal &refusal : refusals)
        QVERIFY2(HostileInputs::databaseErrorIn(refusal.text()).isEmpty(), qPrintable(refusal.text()));
    const QString where = QStringLiteral(" from kovar_mat.solicitacao_compra where id_solicitacao_lote = %1").arg(ImportLot);
    QStringList said;
    for (const LineRefusal &lineRefusal : refusals)
        said << QStringLiteral("%1: %2").arg(lineRefusal.line).arg(lineRefusal.message);
    const QStringList expectedRefusals = refusal.isEmpty() ? QStringList() : QStringList{QStringLiteral("2: ") + refusal};
    QVERIFY2(said == expectedRefusals, qPrintable(QStringLiteral("refused: [%1]").arg(said.join(QStringLiteral(" | ")))));
    if (!refusal.isEmpty()) {
        QCOMPARE(summary.stored, 0);
        // A refused line leaves no request under the lot.
        QCOMPARE(m_watch->scalar(QStringLiteral("select count(*)") + where), QStringLiteral("0"));
    } else {
        QCOMPARE(summary.stored, 1);
        // Stored as it stands, only the blanks around it trimmed (nothing left: null).
        const auto expected = [](const QString &value) {
            // For example, " ACME " is expected as ACME, and an all-blank value is expected as the
            // text <null>.
            return value.trimmed().isEmpty() ? QStringLiteral("<null>") : value.trimmed();
        };
        QCOMPARE(m_watch->scalar(QStringLiteral("select observacao") + where), expected(observacao));
        QCOMPARE(m_watch->scalar(QStringLiteral("select marca") + where), expected(marca));
        QCOMPARE(m_watch->scalar(QStringLiteral("select codigo_material::text") + where), material.trimmed());
        // Quantities are compared as numbers. For example, "2,5" becomes 2.5 once the comma is
        // turned into a point, and trim_scale drops the stored trailing zeros.
        QCOMPARE(m_watch->scalar(QStringLiteral("select trim_scale(quantidade)::text") + where).toDouble(),
                 QString(quantidade).trimmed().replace(QLatin1Char(','), QLatin1Char('.')).toDouble());
        // The stored date is formatted back as DD/MM/YYYY to match the trimmed text that was
        // typed.
        QCOMPARE(m_watch->scalar(QStringLiteral("select to_char(previsao_entrega, 'DD/MM/YYYY')") + where), previsao.trimmed());
        // The stored request is removed before the watch check below.
        kovar::test::exec(m_admin.get(), QStringLiteral("delete") + where);
    }
    // Runs for refused and stored lines alike.
    QVERIFY2(m_watch->problem().isEmpty(), qPrintable(m_watch->problem()));
}

QTEST_MAIN(tst_HostileInputImport)
#include "tst_hostileinputimport.moc"
